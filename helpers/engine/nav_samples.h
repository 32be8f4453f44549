// Sample behaviours kept with the navigation layer: a click-to-move for the
// 2D navigation agent, and behaviours over the polygon-map path-finding
// package (click-to-move, a custom map, depth-dependent speed, facing,
// following and two patrols), plus a plain up-and-down mover.
//
//   go->AddComponent<PolygonMapAgent>();
//   auto patrol = std::make_shared<PatrolWaypoints>();  patrol->WPoints = {{0, 0}, {5, 0}};
//   go->AddComponent(patrol);
//
// Mouse positions become world points through the main camera. Main thread only.
#pragma once

#include <vector>

#include "helpers/engine/nav_mesh_agent_2d.h"
#include "platform/pathfind/polygon_map.h"
#include "platform/scene/scene_object.h"

// A piecewise linear curve over keys (time, value) sorted by time; clamped
// outside them. The samples' default is the line from (0, 0) to (1, 1).
struct LinearCurve {
    std::vector<Corvane::Platform::Vector2> keys{{0, 0}, {1, 1}};
    float Evaluate(float t) const;
};

// Moves this object's 2D navigation agent to the mouse while the primary button is held.
class Move : public Corvane::Platform::Component {
public:
    void Update() override;
};

class ClickToMove : public Corvane::Platform::Component {
public:
    static constexpr const char* kReached = "Click Destination Reached";
    Corvane::Platform::Ref<Corvane::Platform::PolygonMapAgent> _agent;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    Corvane::Platform::PolygonMapAgent* Agent();
    Corvane::Platform::Delegate<void()> m_onReached;
};

// Gives the path-finding package the square [-10, 10]^2 with the obstacle [-5, 5]^2.
class CustomMapProvider : public Corvane::Platform::Component {
public:
    void OnEnable() override;
    bool WantsFrameCalls() const override { return false; }
};

class MoveUpDown : public Corvane::Platform::Component {
public:
    Corvane::Platform::Vector2 velocity{0, 1};
    float interval = 1.5f;
    Corvane::Platform::Routine Start() override;
    void Update() override;
    void ChangeDir() { velocity = velocity * -1.0f; }
};

class ChangeSpeedOnDepth : public Corvane::Platform::Component {
public:
    float maxY = 5, maxYSpeed = 1, minY = 0, minYSpeed = 5;
    LinearCurve interpolation;
    void Update() override;
};

class DirectionChecker : public Corvane::Platform::Component {
public:
    bool doFlip = true;
    void Awake() override;
    void Update() override;

private:
    float m_scaleX = 1;
    Corvane::Platform::Vector2 m_last{};
};

class FollowTarget : public Corvane::Platform::Component {
public:
    Corvane::Platform::Ref<Corvane::Platform::Transform> target;
    void Update() override;
};

// Walks the points in turn, starting over after the last.
class PatrolWaypoints : public Corvane::Platform::Component {
public:
    std::vector<Corvane::Platform::Vector2> WPoints;
    int currentIndex() const { return m_index; }
    Corvane::Platform::Routine Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void MoveNext();
    int m_index = -1;
    // An unreachable point moves on at the next frame, not inside the call
    // that found it unreachable: a list of only unreachable points would
    // otherwise recurse without end.
    bool m_pending = false;
    Corvane::Platform::Delegate<void()> m_onReached, m_onInvalid;
};

// Goes to a point drawn at random from the list, waiting between points.
class PatrolRandomWaypoints : public Corvane::Platform::Component {
public:
    std::vector<Corvane::Platform::Vector2> WPoints;
    float delayBetweenPoints = 0;
    Corvane::Platform::Routine Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    Corvane::Platform::Routine GoNext();
    Corvane::Platform::Delegate<void()> m_onDone;
};
