/*
 * Measures silence on one connection as seconds into the current interval and a count of intervals
 * gone by. A received message zeroes both through a subscribed delegate, while Update adds frame
 * time and turns each full interval into a count. Create ties the state to its connection and
 * Dispose removes the subscription.
 */
#include "net/heart_beat_state.h"

#include "platform/base/statics.h"
#include "platform/loop/clock.h"

namespace Wirefold::Tcp {

namespace {
const bool s_reset = Corvane::Platform::RegisterResetHook([] { HeartBeatState::DefaultHeartBeatInterval = 5; });
}  // namespace

HeartBeatState::HeartBeatState(Token, const std::shared_ptr<TcpConnection>& connection)
    : m_HeartBeatInterval(DefaultHeartBeatInterval), _connection(connection) {
    (void)s_reset;
}

std::shared_ptr<HeartBeatState> HeartBeatState::Create(const std::shared_ptr<TcpConnection>& connection) {
    auto state = std::make_shared<HeartBeatState>(Token{}, connection);
    if (connection) {
        connection->SetHeartBeatState(state);
        // The state stores the delegate itself, so capturing a shared pointer would make it own
        // itself and never be freed.
        std::weak_ptr<HeartBeatState> weak = state;
        state->m_resetOnMessage = [weak](TcpConnection*, Sproto::SprotoTypeBase*, ByteArraySpan) {
            if (auto s = weak.lock()) {
                s->m_HeartBeatElapseSeconds = 0;
                s->m_MissHeartBeatCount = 0;
            }
        };
        connection->ReceiveMessage += state->m_resetOnMessage;
    }
    return state;
}

void HeartBeatState::Reset(bool resetHeartBeatElapseSeconds) {
    m_MissHeartBeatCount = 0;
    if (resetHeartBeatElapseSeconds) m_HeartBeatElapseSeconds = 0;
}

void HeartBeatState::Update() {
    if (m_HeartBeatInterval <= 0) return;
    auto connection = _connection.lock();
    if (!connection || !connection->IsConnected()) return;
    m_HeartBeatElapseSeconds += Corvane::Platform::Clock::UnscaledDeltaTime();
    if (m_HeartBeatElapseSeconds < m_HeartBeatInterval) return;
    int old = m_MissHeartBeatCount;
    m_HeartBeatElapseSeconds = 0;
    m_MissHeartBeatCount = old + 1;
    // The first silent interval only counts. With 5 seconds, the count becomes 1 after 5 s without
    // an event, then 2 after 10 s, and handlers get 1.
    if (old >= 1) m_MissHeartBeat.Invoke(connection.get(), old);
}

void HeartBeatState::Dispose() {
    if (auto connection = _connection.lock()) connection->ReceiveMessage -= m_resetOnMessage;
}

}  // namespace Wirefold::Tcp
