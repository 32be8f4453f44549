// The game logic's entry to the network: numbered TCP channels, connect, send
// and test them, and once per frame let every channel deliver its queued
// messages and connection events to the manager-wide events.
//
//   Game::AddSingleton<NetworkManager>();                  // registered third by the host
//   auto* net = NetworkManager::Instance();
//   net->NetworkMessage += [](Sproto::SprotoTypeBase* m, ByteArraySpan raw) { ... };
//   net->Connect("127.0.0.1", 7000);  net->Send(request, handler);
//
// Main thread only; socket work runs on the manager's own I/O thread.
// Throws "包含重复channel" (CreateNetworkChannel on a number in use) and
// "不存在 channel = {0}" (AddHeartBeatState on a missing number).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/singleton.h"
#include "net/heart_beat_state.h"
#include "net/i_package.h"
#include "net/net_service.h"
#include "net/tcp_connection.h"
#include "platform/base/delegate.h"
#include "platform/base/ordered_dict.h"

namespace Wirefold::Tcp {

class NetworkManager : public Corvane::Runtime::TSingleton<NetworkManager>, public Corvane::Runtime::ISingletonUpdate {
public:
    NetworkManager();
    ~NetworkManager() override;

    std::shared_ptr<TcpConnection> CreateNetworkChannel(int channel);
    std::shared_ptr<TcpConnection> CreateNetworkChannel(int channel, std::shared_ptr<IPackage> package);
    bool DestroyNetworkChannel(int channel = 0);
    std::shared_ptr<TcpConnection> GetNetworkChannel(int channel) const;

    void Connect(const std::string& ip, int port, int channel = 0);
    void Connect(const std::string& ip, int port, std::shared_ptr<IPackage> package, int channel = 0);

    void Send(Sproto::SprotoTypeBase& data, RpcRspHandler rpcRspHandler = nullptr, int channel = 0);
    void Send(std::span<const std::uint8_t> data, int channel = 0);

    bool IsConnected(int channel = 0) const;
    bool IsReliableConnected(int channel = 0) const;

    std::shared_ptr<HeartBeatState> AddHeartBeatState(int channel);
    void StopAll();
    void OnUpdate() override;

    Corvane::Platform::MulticastDelegate<void(TcpConnection*)> NetworkConnected;
    Corvane::Platform::MulticastDelegate<void(TcpConnection*)> NetworkClosed;
    Corvane::Platform::MulticastDelegate<void(TcpConnection*, std::exception_ptr)> NetworkError;
    Corvane::Platform::MulticastDelegate<void(Sproto::SprotoTypeBase*, ByteArraySpan)> NetworkMessage;
    Corvane::Platform::MulticastDelegate<void(ByteArraySpan)> LuaNetworkMessage;
    Corvane::Platform::MulticastDelegate<void(TcpConnection*, int)> MissHeartBeat;

    // The I/O service the manager's channels run on.
    const std::shared_ptr<NetService>& Service();

    // Release hook of the singleton: destroys every channel, drops every callback.
    void OnRelease() override;

private:
    void DestroyAll();
    void OnNetworkConnected(TcpConnection* c);
    void OnNetworkClosed(TcpConnection* c);
    void OnNetworkError(TcpConnection* c, std::exception_ptr e);
    void OnNetworkMessage(TcpConnection* c, Sproto::SprotoTypeBase* m, ByteArraySpan raw);
    void OnMissHeartBeat(TcpConnection* c, int count);

    Corvane::Platform::OrderedDict<int, std::shared_ptr<TcpConnection>> _networkChannels;
    std::shared_ptr<NetService> m_service;
    // Reused per-frame channel lists (one per nested update).
    std::vector<std::vector<std::shared_ptr<TcpConnection>>> m_listPool;
    AtomicEvent<void(TcpConnection*)>::DelegateType m_connectedForwarder;
    AtomicEvent<void(TcpConnection*)>::DelegateType m_closedForwarder;
    AtomicEvent<void(TcpConnection*, std::exception_ptr)>::DelegateType m_errorForwarder;
    AtomicEvent<void(TcpConnection*, Sproto::SprotoTypeBase*, ByteArraySpan)>::DelegateType m_messageForwarder;
    AtomicEvent<void(TcpConnection*, int)>::DelegateType m_missForwarder;
};

}  // namespace Wirefold::Tcp
