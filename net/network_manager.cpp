/*
 * Keeps numbered connections on one I/O service, made on first use, and passes their events on to
 * the manager's own. Creating a channel hooks the manager's forwarders to it, and destroying it
 * unhooks them before the connection is disposed. OnUpdate drives the connections, and their
 * events come back through the OnNetwork methods to outside subscribers. On release the channels
 * go first, then the service thread, then the subscribers.
 */
#include "net/network_manager.h"

#include <string>

#include "net/package_coder.h"
#include "net/protocol.h"
#include "platform/base/errors.h"

namespace Wirefold::Tcp {

using Corvane::Platform::Exception;

NetworkManager::NetworkManager() {
    Protocol::Instance();
    // Bound once and kept, because DestroyNetworkChannel must hand -= the same delegates that +=
    // received.
    m_connectedForwarder = decltype(m_connectedForwarder)::Bind(this, &NetworkManager::OnNetworkConnected);
    m_closedForwarder = decltype(m_closedForwarder)::Bind(this, &NetworkManager::OnNetworkClosed);
    m_errorForwarder = decltype(m_errorForwarder)::Bind(this, &NetworkManager::OnNetworkError);
    m_messageForwarder = decltype(m_messageForwarder)::Bind(this, &NetworkManager::OnNetworkMessage);
    m_missForwarder = decltype(m_missForwarder)::Bind(this, &NetworkManager::OnMissHeartBeat);
}

NetworkManager::~NetworkManager() {
    // The thread check below matters because Stop throws on the I/O thread, and an exception
    // leaving a destructor ends the program.
    DestroyAll();
    // The disposed channels' last completions run before the thread is joined.
    if (m_service && !m_service->IsIoThread()) m_service->Stop();
}

const std::shared_ptr<NetService>& NetworkManager::Service() {
    if (!m_service) m_service = NetService::Create();
    return m_service;
}

std::shared_ptr<TcpConnection> NetworkManager::CreateNetworkChannel(int channel) {
    return CreateNetworkChannel(channel, std::make_shared<Corvane::Runtime::PackageCoder>());
}

std::shared_ptr<TcpConnection> NetworkManager::CreateNetworkChannel(int channel, std::shared_ptr<IPackage> package) {
    // Checked before the connection is built, so a duplicate number leaves the existing channel
    // untouched.
    if (_networkChannels.ContainsKey(channel)) throw Exception("包含重复channel");
    auto connection = std::make_shared<TcpConnection>(std::move(package), channel, Service());
    connection->NetworkConnected += m_connectedForwarder;
    connection->NetworkClosed += m_closedForwarder;
    connection->NetworkError += m_errorForwarder;
    connection->ReceiveMessage += m_messageForwarder;
    _networkChannels.Add(channel, connection);
    return connection;
}

bool NetworkManager::DestroyNetworkChannel(int channel) {
    auto* found = _networkChannels.Find(channel);
    if (!found) return false;
    std::shared_ptr<TcpConnection> connection = *found;
    // Unhooked first, so events raised while the connection is torn down no longer reach the
    // manager's subscribers.
    connection->NetworkConnected -= m_connectedForwarder;
    connection->NetworkClosed -= m_closedForwarder;
    connection->NetworkError -= m_errorForwarder;
    connection->ReceiveMessage -= m_messageForwarder;
    if (auto heartBeat = connection->HeartBeatState()) {
        heartBeat->MissHeartBeat() -= m_missForwarder;
        heartBeat->Dispose();
        connection->SetHeartBeatState(nullptr);
    }
    connection->Dispose();
    _networkChannels.Remove(channel);
    return true;
}

std::shared_ptr<TcpConnection> NetworkManager::GetNetworkChannel(int channel) const {
    const auto* found = _networkChannels.Find(channel);
    return found ? *found : nullptr;
}

void NetworkManager::Connect(const std::string& ip, int port, int channel) {
    // A channel already using the number is replaced and its heartbeat goes with it, so
    // AddHeartBeatState has to be called again after Connect.
    DestroyNetworkChannel(channel);
    CreateNetworkChannel(channel)->Connect(ip, port);
}

void NetworkManager::Connect(const std::string& ip, int port, std::shared_ptr<IPackage> package, int channel) {
    DestroyNetworkChannel(channel);
    CreateNetworkChannel(channel, std::move(package))->Connect(ip, port);
}

void NetworkManager::Send(Sproto::SprotoTypeBase& data, RpcRspHandler rpcRspHandler, int channel) {
    // With no such channel the message is dropped without an error and the response handler is
    // never called.
    if (auto connection = GetNetworkChannel(channel)) connection->Send(data, std::move(rpcRspHandler));
}

void NetworkManager::Send(std::span<const std::uint8_t> data, int channel) {
    if (auto connection = GetNetworkChannel(channel)) connection->Send(data);
}

bool NetworkManager::IsConnected(int channel) const {
    auto connection = GetNetworkChannel(channel);
    return connection && connection->IsConnected();
}

bool NetworkManager::IsReliableConnected(int channel) const {
    auto connection = GetNetworkChannel(channel);
    return connection && connection->IsReliableConnected();
}

std::shared_ptr<HeartBeatState> NetworkManager::AddHeartBeatState(int channel) {
    auto connection = GetNetworkChannel(channel);
    if (!connection) throw Exception("不存在 channel = " + std::to_string(channel));
    // A repeated call returns the state already there without adding the forwarder again, which
    // would report each miss twice. The cast gives null when the connection carries another kind
    // of IHeartBeat.
    if (auto existing = connection->HeartBeatState()) return std::dynamic_pointer_cast<HeartBeatState>(existing);
    auto state = HeartBeatState::Create(connection);
    state->MissHeartBeat() += m_missForwarder;
    return state;
}

void NetworkManager::DestroyAll() {
    for (int channel : _networkChannels.Keys()) DestroyNetworkChannel(channel);
    _networkChannels.Clear();
}

void NetworkManager::StopAll() { DestroyAll(); }

void NetworkManager::OnRelease() {
    DestroyAll();
    if (m_service && !m_service->IsIoThread()) {
        m_service->Stop();
        // A stopped service runs no new work, so it is dropped and Service() makes another if a
        // channel is created later.
        m_service.reset();
    }
    NetworkConnected.Clear();
    NetworkClosed.Clear();
    NetworkError.Clear();
    NetworkMessage.Clear();
    LuaNetworkMessage.Clear();
    MissHeartBeat.Clear();
}

void NetworkManager::OnUpdate() {
    std::vector<std::shared_ptr<TcpConnection>> list;
    // A nested OnUpdate, started from a handler, finds the outer call's list taken and uses
    // another, so the pool grows with the nesting depth.
    if (!m_listPool.empty()) {
        list = std::move(m_listPool.back());
        m_listPool.pop_back();
    }
    list.clear();
    // Handlers may create or destroy channels during the loop, so it walks a copy. A channel
    // created there waits for the next update; one destroyed there stays alive until the list is
    // cleared, and its Update may still be called.
    for (auto& entry : _networkChannels) list.push_back(entry.second);
    struct GiveBack {
        NetworkManager* self;
        std::vector<std::shared_ptr<TcpConnection>>& list;
        ~GiveBack() {
            // Runs even if an Update throws. Clearing releases the connections, while the moved
            // vector keeps its capacity for the next frame.
            list.clear();
            self->m_listPool.push_back(std::move(list));
        }
    } giveBack{this, list};
    for (auto& connection : list) connection->Update();
}

void NetworkManager::OnNetworkConnected(TcpConnection* c) {
    if (!NetworkConnected.Empty()) NetworkConnected(c);
}
void NetworkManager::OnNetworkClosed(TcpConnection* c) {
    if (!NetworkClosed.Empty()) NetworkClosed(c);
}
void NetworkManager::OnNetworkError(TcpConnection* c, std::exception_ptr e) {
    if (!NetworkError.Empty()) NetworkError(c, e);
}
// The connection is not passed on, so the arguments do not tell subscribers which channel a
// message came from.
void NetworkManager::OnNetworkMessage(TcpConnection*, Sproto::SprotoTypeBase* m, ByteArraySpan raw) {
    if (!NetworkMessage.Empty()) NetworkMessage(m, raw);
    if (!LuaNetworkMessage.Empty()) LuaNetworkMessage(raw);
}
void NetworkManager::OnMissHeartBeat(TcpConnection* c, int count) {
    if (!MissHeartBeat.Empty()) MissHeartBeat(c, count);
}

}  // namespace Wirefold::Tcp
