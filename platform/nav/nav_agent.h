// The engine's navigation agent and obstacle components, moved by Detour's
// crowd in the navigation stage of the frame loop (between Update and
// LateUpdate) on the active mesh of NavMesh.
//
//   auto agent = go->AddComponent<NavMeshAgent>();
//   agent->SetSpeed(2);  agent->SetDestination({3, 0, 4});
//   FrameLoop::Step(1.0f / 60);   // the object's transform follows the agent
//
// An agent joins the crowd when enabled and leaves it when disabled or
// destroyed. Its object's transform is written after each crowd step; moving
// the transform from outside moves the agent there at the next step.
//
// What Detour has no counterpart for is approximated:
// - angular speed: only turns the object (about y) towards its velocity,
//   at most angularSpeed degrees per second; movement is not held back;
// - priority: stored and reported; the crowd weighs every agent alike;
// - braking: the crowd always slows an agent within two radii of the end of
//   its path, whatever autoBraking says;
// - stopping distance: once the distance left is at most stoppingDistance
//   the agent's desired speed drops to zero and it brakes at its acceleration;
// - isPathStale is always false: the crowd replans invalid paths itself.
//
// A non-carving obstacle is a zero-speed crowd member (a circle of half its
// larger side); a carving one removes its box from the mesh by rebuilding
// the tiles it touches when it appears, moves more than 0.1 or goes.
//
// Main thread only.
#pragma once

#include "platform/nav/nav_mesh.h"
#include "platform/scene/scene_object.h"

namespace Corvane::Platform {

enum class ObstacleAvoidanceType : int {
    NoObstacleAvoidance = 0,
    LowQualityObstacleAvoidance = 1,
    MedQualityObstacleAvoidance = 2,
    GoodQualityObstacleAvoidance = 3,
    HighQualityObstacleAvoidance = 4,
};

class NavMeshAgent : public Component {
public:
    float Speed() const { return m_speed; }
    void SetSpeed(float v);
    float AngularSpeed() const { return m_angularSpeed; }
    void SetAngularSpeed(float v) { m_angularSpeed = v; }
    float Acceleration() const { return m_acceleration; }
    void SetAcceleration(float v);
    float StoppingDistance() const { return m_stoppingDistance; }
    void SetStoppingDistance(float v) { m_stoppingDistance = v; }
    bool AutoBraking() const { return m_autoBraking; }
    void SetAutoBraking(bool v) { m_autoBraking = v; }
    float Radius() const { return m_radius; }
    void SetRadius(float v);
    ObstacleAvoidanceType GetObstacleAvoidanceType() const { return m_quality; }
    void SetObstacleAvoidanceType(ObstacleAvoidanceType v);
    int AvoidancePriority() const { return m_priority; }
    void SetAvoidancePriority(int v) { m_priority = v; }
    bool AutoRepath() const { return m_autoRepath; }
    void SetAutoRepath(bool v) { m_autoRepath = v; }
    bool IsStopped() const { return m_stopped; }
    void SetIsStopped(bool v);

    bool HasPath() const;
    bool IsOnNavMesh() const;
    bool IsPathStale() const { return false; }
    bool PathPending() const;
    NavMeshPathStatus PathStatus() const;
    // Along the path to its end; infinity while unknown, 0 without a path.
    float RemainingDistance() const;

    Vector3 Destination() const;
    // False when the agent or the point is off the mesh.
    bool SetDestination(Vector3 target);
    Vector3 Velocity() const;
    // Sets the current velocity; the crowd steers from it at the next step.
    void SetVelocity(Vector3 v);
    // The agent's current path from its position.
    void GetPath(NavMeshPath& path) const;
    // A path from the agent's position to target; false, path untouched, when none.
    bool CalculatePath(Vector3 target, NavMeshPath& path) const;
    void ResetPath();
    // Moves the agent to the mesh point at position (dropping its path);
    // false when there is none there.
    bool Warp(Vector3 position);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    bool WantsFrameCalls() const override { return false; }

    // Service only.
    struct Slot {
        int crowdIndex = -1;
        Vector3 written{};  // the position last written to the transform
        bool hasTarget = false;
        Vector3 target{};
        bool arrived = false;
    };
    Slot& ServiceSlot() { return m_slot; }
    float DesiredSpeed() const;

private:
    void PushParams();
    float m_speed = 3.5f;
    float m_angularSpeed = 120;
    float m_acceleration = 8;
    float m_stoppingDistance = 0;
    bool m_autoBraking = true;
    float m_radius = 0.5f;
    ObstacleAvoidanceType m_quality = ObstacleAvoidanceType::HighQualityObstacleAvoidance;
    int m_priority = 50;
    bool m_autoRepath = true;
    bool m_stopped = false;
    Slot m_slot;
};

class NavMeshObstacle : public Component {
public:
    bool Carving() const { return m_carving; }
    void SetCarving(bool v) { m_carving = v; }
    Vector3 Center() const { return m_center; }
    void SetCenter(Vector3 v) { m_center = v; }
    Vector3 Size() const { return m_size; }
    void SetSize(Vector3 v) { m_size = v; }
    // Of the object, measured over the last navigation stage.
    Vector3 Velocity() const { return m_velocity; }

    // The box's footprint in world x-z through the object's transform.
    NavMeshCarve Footprint() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    bool WantsFrameCalls() const override { return false; }

    // Service only.
    struct Slot {
        int crowdIndex = -1;
        bool carved = false;
        NavMeshCarve carve{};
        bool seen = false;
        Vector3 lastPosition{};
    };
    Slot& ServiceSlot() { return m_slot; }
    void SetMeasuredVelocity(Vector3 v) { m_velocity = v; }

private:
    bool m_carving = false;
    Vector3 m_center{};
    Vector3 m_size = Vector3::One();
    Vector3 m_velocity{};
    Slot m_slot;
};

}  // namespace Corvane::Platform
