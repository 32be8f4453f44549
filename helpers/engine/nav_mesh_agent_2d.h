// NavMeshAgent2D moves its 2D object along the navigation mesh by driving a
// hidden 3D agent (an invisible object "NAVIGATION2D_AGENT" at (x, 0.5, y));
// NavMeshObstacle2D keeps a hidden 3D obstacle ("NAVIGATION2D_OBSTACLE") in
// step with its 2D object.
//
//   auto agent = go->AddComponent<NavMeshAgent2D>();
//   agent->SetDestination({3, 4});     // the object walks there, z stays 0
//
// The stored settings (_speed ...) are copied to the hidden agent once, when
// the component is created; the properties read and write the hidden agent
// and leave the stored settings alone. An object with a dynamic 2D body is
// moved by the body in the fixed step; otherwise its transform follows the
// agent every frame. When 2D physics pushes the object further from its
// agent than twice the larger half-extent of its collider (2 without one),
// the agent's path is reset, the agent jumps back under the object and
// "stopped agent because of collision in 2D plane" is logged.
//
// Main thread only. The hidden objects live in the same scene, unparented,
// and go with their component.
#pragma once

#include <vector>

#include "helpers/engine/nav_mesh_utils_2d.h"
#include "platform/nav/nav_agent.h"
#include "platform/scene/colliders2d.h"
#include "platform/scene/rigidbody2d.h"
#include "platform/scene/scene_object.h"

class NavMeshAgent2D : public Corvane::Platform::Component {
public:
    using Vector2 = Corvane::Platform::Vector2;
    using ObstacleAvoidanceType = Corvane::Platform::ObstacleAvoidanceType;
    using NavMeshPathStatus = Corvane::Platform::NavMeshPathStatus;

    // Stored settings, applied when the component is created.
    float _speed = 3.5f;
    float _angularSpeed = 120;
    float _acceleration = 8;
    float _stoppingDistance = 0;
    bool _autoBraking = true;
    float _radius = 0.5f;
    ObstacleAvoidanceType _quality = ObstacleAvoidanceType::NoObstacleAvoidance;
    int _priority = 50;
    bool _autoRepath = true;

    Corvane::Platform::Ref<Corvane::Platform::NavMeshAgent> agent;
    Corvane::Platform::Ref<Corvane::Platform::Rigidbody2D> rigidbody2D;
    Corvane::Platform::Ref<Corvane::Platform::Collider2D> collider2D;

    static constexpr const char* kHiddenName = "NAVIGATION2D_AGENT";
    static constexpr const char* kStuckMessage = "stopped agent because of collision in 2D plane";

    float speed() const;
    void Setspeed(float v);
    float angularSpeed() const;
    void SetangularSpeed(float v);
    float acceleration() const;
    void Setacceleration(float v);
    float stoppingDistance() const;
    void SetstoppingDistance(float v);
    bool autoBraking() const;
    void SetautoBraking(bool v);
    float radius() const;
    void Setradius(float v);
    ObstacleAvoidanceType obstacleAvoidanceType() const;
    void SetobstacleAvoidanceType(ObstacleAvoidanceType v);
    int avoidancePriority() const;
    void SetavoidancePriority(int v);
    bool autoRepath() const;
    void SetautoRepath(bool v);
    bool isStopped() const;
    void SetisStopped(bool v);

    bool hasPath() const;
    bool isOnNavMesh() const;
    bool isPathStale() const;
    bool pathPending() const;
    NavMeshPathStatus pathStatus() const;
    float remainingDistance() const;

    Vector2 destination() const;
    void Setdestination(Vector2 v) { SetDestination(v); }
    bool SetDestination(Vector2 v);
    Vector2 velocity() const;
    void Setvelocity(Vector2 v);
    Vector2 truePosition() const;
    // A new path with the agent's current corners.
    std::shared_ptr<NavMeshPath2D> path() const;
    // On success path gets the corners and status; otherwise it is untouched.
    bool CalculatePath(Vector2 targetPosition, NavMeshPath2D& path) const;
    void ResetPath();
    bool Warp(Vector2 v);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;

private:
    Corvane::Platform::NavMeshAgent& Hidden() const;
    void FollowAgent();
    bool IsStuck() const;
};

class NavMeshObstacle2D : public Corvane::Platform::Component {
public:
    using Vector2 = Corvane::Platform::Vector2;

    int shape = 1;  // box; not passed on
    Vector2 center{0, 0};
    Vector2 size{1, 1};
    bool carve = false;
    Corvane::Platform::Ref<Corvane::Platform::NavMeshObstacle> obstacle;

    static constexpr const char* kHiddenName = "NAVIGATION2D_OBSTACLE";

    Vector2 velocity() const;
    // The editor's reaction to a changed setting: the shape goes back to a box.
    void OnValidate() { shape = 1; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;
};
