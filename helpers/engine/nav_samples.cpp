/*
 * Turns input, a followed transform or a list of points into destinations for the agent component
 * on the same object, which then does the path-finding. The two patrols run as loops: the agent's
 * reached and invalid events call back into the behaviour, which picks the next point. Those
 * handlers are added in OnEnable and removed in OnDisable through the stored delegate, so the two
 * must stay paired. The remaining behaviours install a map, or turn position and movement
 * direction into speed, scale and console text.
 */
#include "helpers/engine/nav_samples.h"

#include <algorithm>
#include <cmath>

#include "platform/app/application.h"
#include "platform/console/console.h"
#include "platform/input/input.h"
#include "platform/loop/clock.h"
#include "platform/random/random.h"

using namespace Corvane::Platform;

namespace {

// The main camera's world point under the mouse; false without a camera.
bool MouseWorldPoint(Vector2& out) {
    auto cam = Camera::Main();
    if (!cam) return false;
    const Vector3 w = cam->ScreenToWorldPoint(Input::MousePosition());
    out = {w.x, w.y};
    return true;
}

PolygonMapAgent* OwnAgent(const Component& c) { return c.GetComponent<PolygonMapAgent>().Get(); }

}  // namespace

// Finds the first key at or after t and interpolates from the key before it; no keys give 0. With
// keys (0, 0) and (1, 1), t = 0.25 gives 0 + 1 * 0.25 / 1 = 0.25.
float LinearCurve::Evaluate(float t) const {
    if (keys.empty()) return 0;
    if (t <= keys.front().x) return keys.front().y;
    for (std::size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].x) {
            const Vector2 a = keys[i - 1], b = keys[i];
            return b.x == a.x ? b.y : a.y + (b.y - a.y) * (t - a.x) / (b.x - a.x);
        }
    }
    // Reached when t lies past the last key, or is NaN, which fails both comparisons.
    return keys.back().y;
}

void Move::Update() {
    Vector2 p;
    if (!Input::GetMouseButton(0) || !MouseWorldPoint(p)) return;
    if (auto* agent = GetComponent<NavMeshAgent2D>().Get()) agent->Setdestination(p);
}

// Looks the agent up again while the reference is empty, so an agent added later is still found.
PolygonMapAgent* ClickToMove::Agent() {
    if (!_agent) _agent = GetComponent<PolygonMapAgent>();
    return _agent.Get();
}

void ClickToMove::Update() {
    Vector2 p;
    if (!Input::GetMouseButton(0) || !MouseWorldPoint(p)) return;
    if (auto* a = Agent()) a->SetDestination(p);
}

void ClickToMove::OnEnable() {
    if (auto* a = Agent()) {
        // Stored in a member because OnDisable needs the same delegate for its removal.
        m_onReached = Delegate<void()>([] { Console::Log(kReached); });
        a->OnDestinationReached += m_onReached;
    }
}

void ClickToMove::OnDisable() {
    if (auto* a = _agent.Get()) a->OnDestinationReached -= m_onReached;
}

void CustomMapProvider::OnEnable() {
    // The outline runs counter-clockwise and the hole clockwise.
    PolygonMap::SetCurrent(PolygonMap({{-10, -10}, {10, -10}, {10, 10}, {-10, 10}}, {{{-5, -5}, {-5, 5}, {5, 5}, {5, -5}}}));
}

// Reverses the velocity after each wait while Update applies it: with the defaults the object
// climbs about 1.5 units, then comes back down.
Routine MoveUpDown::Start() {
    while (true) {
        co_await WaitForSeconds(interval);
        ChangeDir();
    }
}

void MoveUpDown::Update() {
    auto t = GetTransform();
    const float dt = Clock::DeltaTime();
    t->SetPosition(t->Position() + Vector3{velocity.x * dt, velocity.y * dt, 0});
}

// With the defaults, y = 2.5 gives t = 0.5 and a speed of 5 + (1 - 5) * 0.5 = 3. Equal depths
// would divide by zero, so they count as t = 0.
void ChangeSpeedOnDepth::Update() {
    auto* agent = OwnAgent(*this);
    if (!agent) return;
    const float y = GetTransform()->Position().y;
    const float t = maxY == minY ? 0.0f : std::clamp((y - minY) / (maxY - minY), 0.0f, 1.0f);
    agent->maxSpeed = minYSpeed + (maxYSpeed - minYSpeed) * std::clamp(interpolation.Evaluate(t), 0.0f, 1.0f);
}

// The facing is set from this first scale, not toggled: an x scale of 2 gives 2 facing right and
// -2 facing left.
void DirectionChecker::Awake() { m_scaleX = GetTransform()->LocalScale().x; }

void DirectionChecker::Update() {
    auto* agent = OwnAgent(*this);
    if (!agent) return;
    const Vector2 d = agent->movingDirection();
    // Halves round to even, as the engine's rounding does.
    Vector2 r{std::nearbyint(d.x), std::nearbyint(d.y)};
    // A diagonal counts as horizontal: (0.7, 0.7) rounds to (1, 1) and becomes (1, 0).
    if (std::fabs(r.x) == std::fabs(r.y)) r.y = 0;
    if (r == m_last) return;
    m_last = r;
    auto t = GetTransform();
    if (r.x == 0 && r.y == 0) {
        Console::Log("IDLE");
    } else if (r.x != 0) {
        Console::Log(r.x > 0 ? "RIGHT" : "LEFT");
        if (doFlip) {
            Vector3 s = t->LocalScale();
            s.x = r.x > 0 ? m_scaleX : -m_scaleX;
            t->SetLocalScale(s);
        }
    } else {
        Console::Log(r.y > 0 ? "UP" : "DOWN");
    }
}

void FollowTarget::Update() {
    auto* tr = target.Get();
    auto* agent = OwnAgent(*this);
    if (!tr || !agent) return;
    agent->SetDestination({tr->Position().x, tr->Position().y});
}

Routine PatrolWaypoints::Start() {
    if (!WPoints.empty()) MoveNext();
    co_return;
}

// Starting from -1, three points give 0, 1, 2, 0. The modulo also brings the index back into range
// if the list has shrunk.
void PatrolWaypoints::MoveNext() {
    auto* agent = OwnAgent(*this);
    if (!agent || WPoints.empty()) return;
    m_index = (m_index + 1) % static_cast<int>(WPoints.size());
    agent->SetDestination(WPoints[static_cast<std::size_t>(m_index)]);
}

void PatrolWaypoints::OnEnable() {
    auto* agent = OwnAgent(*this);
    if (!agent) return;
    m_onReached = Delegate<void()>([this] { MoveNext(); });
    m_onInvalid = Delegate<void()>([this] { m_pending = true; });
    agent->OnDestinationReached += m_onReached;
    agent->OnDestinationInvalid += m_onInvalid;
}

void PatrolWaypoints::OnDisable() {
    if (auto* agent = OwnAgent(*this)) {
        agent->OnDestinationReached -= m_onReached;
        agent->OnDestinationInvalid -= m_onInvalid;
    }
}

void PatrolWaypoints::Update() {
    if (!m_pending) return;
    // Cleared before the move, because SetDestination may raise the invalid event again and set
    // the flag for the next frame.
    m_pending = false;
    MoveNext();
}

Routine PatrolRandomWaypoints::Start() {
    if (!WPoints.empty()) StartRoutine(GoNext());
    co_return;
}

Routine PatrolRandomWaypoints::GoNext() {
    // The wait also keeps an unreachable point from recursing into the next one.
    if (delayBetweenPoints > 0) {
        co_await WaitForSeconds(delayBetweenPoints);
    } else {
        co_await NextFrame();
    }
    // Looked up after the wait, since the agent or the list may have changed meanwhile.
    auto* agent = OwnAgent(*this);
    if (!agent || WPoints.empty()) co_return;
    // The index relies on Range leaving out its upper bound. Draws are independent, so a point can
    // follow itself.
    agent->SetDestination(WPoints[static_cast<std::size_t>(Random::Range(0, static_cast<int>(WPoints.size())))]);
}

void PatrolRandomWaypoints::OnEnable() {
    auto* agent = OwnAgent(*this);
    if (!agent) return;
    // Arrival and failure share one handler, so both lead to a new wait and a new draw.
    m_onDone = Delegate<void()>([this] { StartRoutine(GoNext()); });
    agent->OnDestinationReached += m_onDone;
    agent->OnDestinationInvalid += m_onDone;
}

void PatrolRandomWaypoints::OnDisable() {
    if (auto* agent = OwnAgent(*this)) {
        agent->OnDestinationReached -= m_onDone;
        agent->OnDestinationInvalid -= m_onDone;
    }
}
