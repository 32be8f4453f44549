/*
 * Runs navigation for 2D components by keeping a hidden 3D counterpart for each. Awake creates the
 * hidden object, and later calls reach it through the reference stored there. For an agent,
 * movement flows from the hidden agent to the 2D object, through the transform in Update and
 * LateUpdate or through a dynamic body in FixedUpdate; it turns round when the two have drifted
 * too far apart. For an obstacle, Update copies the 2D state onto the hidden one. In both, 2D y
 * corresponds to 3D z.
 */
#include "helpers/engine/nav_mesh_agent_2d.h"

#include <algorithm>
#include <cmath>

#include "platform/base/errors.h"
#include "platform/console/console.h"

using namespace Corvane::Platform;

namespace {

// The stand-in of the engine's primitive cylinder: it has no collider or
// renderer to strip, so a plain object of that name at that place.
Ref<SceneObject> HiddenObject(const char* name, Vector3 position) {
    auto go = SceneObject::Create(name);
    go->GetTransform()->SetPosition(position);
    return go;
}

Vector2 Position2D(const Component& c) {
    auto t = c.GetTransform();
    return t ? Vector2{t->Position().x, t->Position().y} : Vector2{};
}

Vector3 AgentPosition(const NavMeshAgent& a) {
    auto t = a.GetTransform();
    return t ? t->Position() : Vector3{};
}

}  // namespace

// Gives the property methods one place to check the reference. It is empty until Awake has run, so
// reading or setting a property before that throws instead of dereferencing null.
NavMeshAgent& NavMeshAgent2D::Hidden() const {
    auto* a = agent.Get();
    if (!a) throw NullReferenceException("Object reference not set to an instance of an object.");
    return *a;
}

void NavMeshAgent2D::Awake() {
    // The hidden object gets its position before the agent component is added, so the agent starts
    // out at its owner's place.
    auto go = HiddenObject(kHiddenName, NavMeshUtils2D::ProjectObjectTo3D(Position2D(*this)));
    agent = go->AddComponent<NavMeshAgent>();
    // Both are looked up once here; a body or collider added to the object later takes no part
    // unless the field is set.
    rigidbody2D = GetComponent<Rigidbody2D>();
    collider2D = GetComponent<Collider2D>();
    NavMeshAgent& a = *agent.Get();
    a.SetSpeed(_speed);
    a.SetAngularSpeed(_angularSpeed);
    a.SetAcceleration(_acceleration);
    a.SetStoppingDistance(_stoppingDistance);
    a.SetAutoBraking(_autoBraking);
    a.SetRadius(_radius);
    a.SetObstacleAvoidanceType(_quality);
    a.SetAvoidancePriority(_priority);
    a.SetAutoRepath(_autoRepath);
}

void NavMeshAgent2D::OnEnable() {
    if (auto* a = agent.Get()) a->SetEnabled(true);
}

void NavMeshAgent2D::OnDisable() {
    if (auto* a = agent.Get()) a->SetEnabled(false);
}

void NavMeshAgent2D::OnDestroy() {
    // The hidden object is not a child of this one, so it has to be destroyed explicitly or it
    // would stay in the scene.
    if (auto* a = agent.Get()) SceneObject::Destroy(a->GetSceneObject());
}

// Copies the agent's place to the transform, with z held at 0. A dynamic body returns early
// because FixedUpdate moves it; writing the transform here as well would compete with the physics
// step.
void NavMeshAgent2D::FollowAgent() {
    auto* body = rigidbody2D.Get();
    if (body && !body->isKinematic()) return;
    auto* a = agent.Get();
    auto t = GetTransform();
    if (!a || !t) return;
    const Vector3 p = AgentPosition(*a);
    t->SetPosition({p.x, p.z, 0});
}

// Compares the distance between object and agent on the 2D plane with a limit taken from the
// collider's world bounds. A box of 1 by 2 at scale 1 has extents (0.5, 1), so the limit is 2: a
// gap of exactly 2 still passes and 2.1 is stuck.
bool NavMeshAgent2D::IsStuck() const {
    float limit = 2;
    if (auto* co = collider2D.Get()) {
        const Vector2 e = NavMeshUtils2D::Bounds(*co).Extents();
        limit = 2 * std::max(e.x, e.y);
    }
    const Vector2 p = Position2D(*this);
    const Vector3 q = AgentPosition(Hidden());
    return std::hypot(p.x - q.x, p.y - q.z) > limit;
}

void NavMeshAgent2D::Update() {
    // Hidden() throws on an empty reference, so a lost agent ends the update here.
    if (!agent) return;
    // Without a dynamic body this closes the gap before IsStuck measures it, so the check below
    // matters mainly for objects moved by physics.
    FollowAgent();
    if (IsStuck()) {
        // The path is dropped before the agent is put back under the object; with the old path
        // kept, it would head for the same obstruction again.
        Hidden().ResetPath();
        Hidden().GetTransform()->SetPosition(NavMeshUtils2D::ProjectObjectTo3D(Position2D(*this)));
        Console::Log(kStuckMessage);
    }
}

void NavMeshAgent2D::FixedUpdate() {
    auto* body = rigidbody2D.Get();
    if (!body || body->isKinematic() || !agent) return;
    const Vector3 p = AgentPosition(Hidden());
    // Moving through the body leaves collisions to 2D physics. Where the body is held back, the
    // agent runs ahead, and that gap is what IsStuck measures.
    body->MovePosition({p.x, p.z});
}

// A second pass in the frame picks up agent movement that happened after Update.
void NavMeshAgent2D::LateUpdate() { FollowAgent(); }

float NavMeshAgent2D::speed() const { return Hidden().Speed(); }
void NavMeshAgent2D::Setspeed(float v) { Hidden().SetSpeed(v); }
float NavMeshAgent2D::angularSpeed() const { return Hidden().AngularSpeed(); }
void NavMeshAgent2D::SetangularSpeed(float v) { Hidden().SetAngularSpeed(v); }
float NavMeshAgent2D::acceleration() const { return Hidden().Acceleration(); }
void NavMeshAgent2D::Setacceleration(float v) { Hidden().SetAcceleration(v); }
float NavMeshAgent2D::stoppingDistance() const { return Hidden().StoppingDistance(); }
void NavMeshAgent2D::SetstoppingDistance(float v) { Hidden().SetStoppingDistance(v); }
bool NavMeshAgent2D::autoBraking() const { return Hidden().AutoBraking(); }
void NavMeshAgent2D::SetautoBraking(bool v) { Hidden().SetAutoBraking(v); }
float NavMeshAgent2D::radius() const { return Hidden().Radius(); }
void NavMeshAgent2D::Setradius(float v) { Hidden().SetRadius(v); }
ObstacleAvoidanceType NavMeshAgent2D::obstacleAvoidanceType() const { return Hidden().GetObstacleAvoidanceType(); }
void NavMeshAgent2D::SetobstacleAvoidanceType(ObstacleAvoidanceType v) { Hidden().SetObstacleAvoidanceType(v); }
int NavMeshAgent2D::avoidancePriority() const { return Hidden().AvoidancePriority(); }
void NavMeshAgent2D::SetavoidancePriority(int v) { Hidden().SetAvoidancePriority(v); }
bool NavMeshAgent2D::autoRepath() const { return Hidden().AutoRepath(); }
void NavMeshAgent2D::SetautoRepath(bool v) { Hidden().SetAutoRepath(v); }
bool NavMeshAgent2D::isStopped() const { return Hidden().IsStopped(); }
void NavMeshAgent2D::SetisStopped(bool v) { Hidden().SetIsStopped(v); }

bool NavMeshAgent2D::hasPath() const { return Hidden().HasPath(); }
bool NavMeshAgent2D::isOnNavMesh() const { return Hidden().IsOnNavMesh(); }
bool NavMeshAgent2D::isPathStale() const { return Hidden().IsPathStale(); }
bool NavMeshAgent2D::pathPending() const { return Hidden().PathPending(); }
NavMeshPathStatus NavMeshAgent2D::pathStatus() const { return Hidden().PathStatus(); }
float NavMeshAgent2D::remainingDistance() const { return Hidden().RemainingDistance(); }

Vector2 NavMeshAgent2D::destination() const { return NavMeshUtils2D::ProjectTo2D(Hidden().Destination()); }

bool NavMeshAgent2D::SetDestination(Vector2 v) { return Hidden().SetDestination(NavMeshUtils2D::ProjectPointTo3D(v)); }

Vector2 NavMeshAgent2D::velocity() const { return NavMeshUtils2D::ProjectTo2D(Hidden().Velocity()); }
// A velocity is a direction on the plane, so its height part is 0: (1, 2) becomes (1, 0, 2).
void NavMeshAgent2D::Setvelocity(Vector2 v) { Hidden().SetVelocity({v.x, 0, v.y}); }

Vector2 NavMeshAgent2D::truePosition() const { return NavMeshUtils2D::ProjectTo2D(AgentPosition(Hidden())); }

namespace {

// Replaces the corners of the target instead of appending, so a path object can be reused between
// calls.
void CopyCorners(const NavMeshPath& from, NavMeshPath2D& to) {
    to.corners.clear();
    to.corners.reserve(from.Corners().size());
    for (const Vector3& c : from.Corners()) to.corners.push_back(NavMeshUtils2D::ProjectTo2D(c));
    to.status = from.Status();
}

}  // namespace

std::shared_ptr<NavMeshPath2D> NavMeshAgent2D::path() const {
    NavMeshPath p;
    Hidden().GetPath(p);
    auto out = std::make_shared<NavMeshPath2D>();
    CopyCorners(p, *out);
    return out;
}

bool NavMeshAgent2D::CalculatePath(Vector2 targetPosition, NavMeshPath2D& path) const {
    NavMeshPath p;
    if (!Hidden().CalculatePath(NavMeshUtils2D::ProjectPointTo3D(targetPosition), p)) return false;
    CopyCorners(p, path);
    return true;
}

void NavMeshAgent2D::ResetPath() { Hidden().ResetPath(); }

// Moves the object in the same call as the agent. If it stayed behind, a long warp of an object
// with a dynamic body could look stuck at the next Update and be undone. A refused warp leaves the
// transform alone.
bool NavMeshAgent2D::Warp(Vector2 v) {
    const bool ok = Hidden().Warp(NavMeshUtils2D::ProjectPointTo3D(v));
    if (ok)
        if (auto t = GetTransform()) t->SetPosition({v.x, v.y, 0});
    return ok;
}

// ---- NavMeshObstacle2D ----

void NavMeshObstacle2D::Awake() {
    auto t = GetTransform();
    auto go = HiddenObject(kHiddenName, NavMeshUtils2D::ProjectObjectTo3D(Position2D(*this)));
    if (t) go->GetTransform()->SetEulerAngles(NavMeshUtils2D::RotationTo3D(t->EulerAngles()));
    // Carving, centre, size and scale are not set here; the hidden obstacle gets them at the first
    // Update.
    obstacle = go->AddComponent<NavMeshObstacle>();
}

void NavMeshObstacle2D::OnEnable() {
    if (auto* o = obstacle.Get()) o->SetEnabled(true);
}

void NavMeshObstacle2D::OnDisable() {
    if (auto* o = obstacle.Get()) o->SetEnabled(false);
}

void NavMeshObstacle2D::OnDestroy() {
    if (auto* o = obstacle.Get()) SceneObject::Destroy(o->GetSceneObject());
}

void NavMeshObstacle2D::Update() {
    auto* o = obstacle.Get();
    auto t = GetTransform();
    if (!o || !t) return;
    o->SetCarving(carve);
    // The flat box gets a height of 1 centred at 0.5, so it spans 0 to 1 in the hidden object's
    // local space. Center (1, 2) with size (3, 4) becomes center (1, 0.5, 2) with size (3, 1, 4).
    o->SetCenter({center.x, 0.5f, center.y});
    o->SetSize({size.x, 1, size.y});
    auto hidden = o->GetTransform();
    const Vector3 s = t->LocalScale();
    // The 2D y scale stretches the 3D z axis; the height keeps a scale of 1.
    hidden->SetLocalScale({s.x, 1, s.y});
    hidden->SetEulerAngles(NavMeshUtils2D::RotationTo3D(t->EulerAngles()));
    hidden->SetPosition(NavMeshUtils2D::ProjectObjectTo3D(Position2D(*this)));
}

Vector2 NavMeshObstacle2D::velocity() const {
    auto* o = obstacle.Get();
    if (!o) throw NullReferenceException("Object reference not set to an instance of an object.");
    return NavMeshUtils2D::ProjectTo2D(o->Velocity());
}
