// Counts the heartbeat intervals that pass on one connection without any
// received message and reports misses; it sends nothing (the game logic sends
// C2S_heartBeat and reacts to MissHeartBeat).
//
//   auto hb = HeartBeatState::Create(connection);   // becomes connection->HeartBeatState()
//   hb->MissHeartBeat() += [](TcpConnection* c, int missed) { ... };
//
// Main thread. Time comes from the engine clock's unscaled frame time.
#pragma once

#include <memory>

#include "net/tcp_connection.h"

namespace Wirefold::Tcp {

class HeartBeatState final : public IHeartBeat, public std::enable_shared_from_this<HeartBeatState> {
public:
    // Seconds; read when a state is created.
    inline static float DefaultHeartBeatInterval = 5;

    // Makes the state, sets it as the connection's heartbeat and subscribes its
    // reset to the connection's messages.
    static std::shared_ptr<HeartBeatState> Create(const std::shared_ptr<TcpConnection>& connection);

    float HeartBeatElapseSeconds() const { return m_HeartBeatElapseSeconds; }
    void SetHeartBeatElapseSeconds(float s) { m_HeartBeatElapseSeconds = s; }
    int MissHeartBeatCount() const { return m_MissHeartBeatCount; }
    void SetMissHeartBeatCount(int n) { m_MissHeartBeatCount = n; }
    float HeartBeatInterval() const override { return m_HeartBeatInterval; }
    void SetHeartBeatInterval(float seconds) override { m_HeartBeatInterval = seconds; }
    AtomicEvent<void(TcpConnection*, int)>& MissHeartBeat() override { return m_MissHeartBeat; }

    void Reset(bool resetHeartBeatElapseSeconds);
    void Update() override;
    void Dispose() override;

private:
    struct Token {
        explicit Token() = default;
    };

public:
    // Only through Create.
    HeartBeatState(Token, const std::shared_ptr<TcpConnection>& connection);

private:
    float m_HeartBeatElapseSeconds = 0;
    int m_MissHeartBeatCount = 0;
    float m_HeartBeatInterval = 5;
    AtomicEvent<void(TcpConnection*, int)> m_MissHeartBeat;
    std::weak_ptr<TcpConnection> _connection;
    AtomicEvent<void(TcpConnection*, Sproto::SprotoTypeBase*, ByteArraySpan)>::DelegateType m_resetOnMessage;
};

}  // namespace Wirefold::Tcp
