// The crowd side of the navigation service: agents and obstacles on Detour's
// crowd, and the navigation stage that moves them.
#include <DetourCommon.h>
#include <DetourNavMesh.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/nav/internal/nav_state.h"
#include "platform/nav/nav_agent.h"

namespace Corvane::Platform {

using namespace NavDetail;

namespace {

constexpr float kAgentHeight = 2.0f;
// A carving obstacle that moves less than this keeps its carve.
constexpr float kCarveMoveThreshold = 0.1f;
// A transform moved by more than this from outside moves its agent.
constexpr float kTeleportTolerance = 1e-4f;

void InitCrowd() {
    auto& s = S();
    s.crowd.reset();
    // Without mesh data the crowd stays null, and Join, Leave and Step test for that before using
    // it.
    if (!s.data) return;
    s.crowd.reset(dtAllocCrowd());
    s.crowd->init(kMaxCrowdAgents, kMaxAgentRadius, s.data->Detour());
    // Avoidance settings of rising quality for the four avoidance types.
    const unsigned char divs[4] = {5, 5, 7, 7}, rings[4] = {2, 2, 2, 3}, depth[4] = {1, 2, 3, 3};
    // Each round copies set 0, which the first round has already changed. That does no harm,
    // because the same four fields are overwritten every time and only the other defaults carry
    // over.
    for (int i = 0; i < 4; ++i) {
        dtObstacleAvoidanceParams p = *s.crowd->getObstacleAvoidanceParams(0);
        p.velBias = 0.5f;
        p.adaptiveDivs = divs[i];
        p.adaptiveRings = rings[i];
        p.adaptiveDepth = depth[i];
        s.crowd->setObstacleAvoidanceParams(i, &p);
    }
}

// Builds the whole parameter block from the component's fields, so every change goes through here
// and nothing is patched in the crowd directly. Stopping works the same way: DesiredSpeed turns
// the maximum speed to 0.
dtCrowdAgentParams ParamsOf(const NavMeshAgent& a) {
    dtCrowdAgentParams p{};
    p.radius = a.Radius();
    p.height = kAgentHeight;
    p.maxAcceleration = a.Acceleration();
    p.maxSpeed = a.DesiredSpeed();
    // Both ranges grow with the agent: a radius of 0.5 gives a query range of 6 and an
    // optimization range of 15.
    p.collisionQueryRange = a.Radius() * 12.0f;
    p.pathOptimizationRange = a.Radius() * 30.0f;
    const int q = static_cast<int>(a.GetObstacleAvoidanceType());
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    if (q > 0) {
        p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
        // The enum starts with "none", so the sets filled by InitCrowd are one lower:
        // HighQualityObstacleAvoidance, 4, uses set 3. With 0 neither avoidance nor separation is
        // switched on.
        p.obstacleAvoidanceType = static_cast<unsigned char>(q - 1);
        p.separationWeight = 2.0f;
    }
    return p;
}

// Turns a slot index into a live crowd agent. Null covers no crowd, an index of -1 and an inactive
// agent, so callers need only one test.
dtCrowdAgent* CrowdAgent(int index) {
    auto& s = S();
    if (!s.crowd || index < 0) return nullptr;
    dtCrowdAgent* ag = s.crowd->getEditableAgent(index);
    return ag && ag->active ? ag : nullptr;
}

float Dist2D(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

Vector3 TransformPosition(const Component& c) {
    auto t = c.GetTransform();
    return t ? t->Position() : Vector3{};
}

void Join(NavMeshAgent& a) {
    auto& s = S();
    auto& slot = a.ServiceSlot();
    // An agent already in the crowd is left alone, which lets callers ask for a join without
    // checking first.
    if (!s.crowd || slot.crowdIndex >= 0) return;
    const Vector3 p = TransformPosition(a);
    float pos[3];
    ToDt(p, pos);
    const dtCrowdAgentParams params = ParamsOf(a);
    // addAgent returns -1 when the crowd has no free place; the agent then stays outside and
    // SyncAgents tries again at each step.
    slot.crowdIndex = s.crowd->addAgent(pos, &params);
    // Remembered so that SyncAgents does not take the agent's own starting place for a move from
    // outside.
    slot.written = p;
    // A target kept from before is requested again, so an agent goes on to its destination after a
    // disable, an outside move or a change of mesh.
    if (slot.crowdIndex >= 0 && slot.hasTarget) {
        float nearest[3];
        if (dtPolyRef ref = Nearest(slot.target, nearest)) s.crowd->requestMoveTarget(slot.crowdIndex, ref, nearest);
    }
}

// Leaves the target in the slot for a later Join. A caller that wants the path dropped must clear
// hasTarget itself, as Warp does.
void Leave(NavMeshAgent& a) {
    auto& s = S();
    auto& slot = a.ServiceSlot();
    if (s.crowd && slot.crowdIndex >= 0) s.crowd->removeAgent(slot.crowdIndex);
    slot.crowdIndex = -1;
}

// The agent of a non-carving obstacle: a circle that does not move.
dtCrowdAgentParams ObstacleParams(const NavMeshCarve& c) {
    // Zeroed, so maximum speed and acceleration stay 0 and no steering flags are set.
    dtCrowdAgentParams p{};
    const float w = Dist2D(c.corners[0], c.corners[1]), h = Dist2D(c.corners[1], c.corners[2]);
    // Half the longer side, capped at the largest radius the crowd was initialised for: a 1 by 3
    // box gives 1.5, a side of 6 gives 2 instead of 3.
    p.radius = std::min(std::max(w, h) * 0.5f, kMaxAgentRadius);
    p.height = kAgentHeight;
    p.collisionQueryRange = p.radius;
    p.pathOptimizationRange = p.radius;
    return p;
}

Vector3 CenterOf(const NavMeshCarve& c) {
    // The midpoint of two opposite corners, which relies on the corner order Footprint produces.
    return {(c.corners[0].x + c.corners[2].x) * 0.5f, 0, (c.corners[0].z + c.corners[2].z) * 0.5f};
}

// Adds the obstacle's circle or moves the existing one to the footprint's centre. The caller must
// have checked that there is a crowd.
void PlaceObstacleAgent(NavMeshObstacle& o, const NavMeshCarve& c) {
    auto& s = S();
    auto& slot = o.ServiceSlot();
    float pos[3];
    ToDt(CenterOf(c), pos);
    const dtCrowdAgentParams params = ObstacleParams(c);
    if (slot.crowdIndex < 0) {
        slot.crowdIndex = s.crowd->addAgent(pos, &params);
        return;
    }
    s.crowd->updateAgentParameters(slot.crowdIndex, &params);
    if (dtCrowdAgent* ag = CrowdAgent(slot.crowdIndex)) {
        float nearest[3];
        if (dtPolyRef ref = Nearest(CenterOf(c), nearest)) {
            // The corridor and the position are set together, since the crowd moves an agent along
            // its corridor and the two must agree. With no polygon near the centre, the circle
            // stays where it was.
            ag->corridor.reset(ref, nearest);
            dtVcopy(ag->npos, nearest);
        }
        // Cleared so that neighbours see a standing obstacle and no push carries over into the
        // next step.
        dtVset(ag->vel, 0, 0, 0);
        dtVset(ag->nvel, 0, 0, 0);
        dtVset(ag->dvel, 0, 0, 0);
    }
}

void DropObstacleAgent(NavMeshObstacle& o) {
    auto& s = S();
    auto& slot = o.ServiceSlot();
    if (s.crowd && slot.crowdIndex >= 0) s.crowd->removeAgent(slot.crowdIndex);
    slot.crowdIndex = -1;
}

// Only widens the box it is given, so callers start with the minima at the largest float and the
// maxima at the lowest; the first corner then sets all four.
void Bounds(const NavMeshCarve& c, float& minX, float& minZ, float& maxX, float& maxZ) {
    for (const Vector3& v : c.corners) {
        minX = std::min(minX, v.x);
        minZ = std::min(minZ, v.z);
        maxX = std::max(maxX, v.x);
        maxZ = std::max(maxZ, v.z);
    }
}

bool Overlaps(const NavMeshCarve& c, float minX, float minZ, float maxX, float maxZ) {
    float a = std::numeric_limits<float>::max(), b = a, c2 = -a, d = -a;
    Bounds(c, a, b, c2, d);
    // Boxes that merely touch count as overlapping.
    return a <= maxX && c2 >= minX && b <= maxZ && d >= minZ;
}

// Rebuilds every tile the changed footprints touch with the current carves.
void RebuildCarvedTiles(const std::vector<NavMeshCarve>& changed) {
    auto& s = S();
    if (changed.empty() || !s.data) return;
    const NavMeshLayout& L = s.data->Layout();
    // Footprints are widened by the agent radius and one cell, so one that ends just short of a
    // tile edge also marks the neighbour. With origin 0, tiles of 16 and a grow of 0.6, a
    // footprint from 15.5 to 15.8 spans 14.9 to 16.4 and marks columns 0 and 1.
    const float size = L.TileSize(), grow = L.agentRadius + L.cellSize;
    // One flag per tile, so a tile touched by several footprints is rebuilt once.
    std::vector<char> dirty(static_cast<std::size_t>(L.tilesX) * L.tilesZ, 0);
    for (const auto& c : changed) {
        float minX = std::numeric_limits<float>::max(), minZ = minX, maxX = -minX, maxZ = -minX;
        Bounds(c, minX, minZ, maxX, maxZ);
        const int x0 = std::max(0, static_cast<int>(std::floor((minX - grow - L.originX) / size)));
        const int z0 = std::max(0, static_cast<int>(std::floor((minZ - grow - L.originZ) / size)));
        // The floor matters left of the grid: -0.3 becomes -1 and the loop below stays empty,
        // whereas a plain cast would give 0 and mark the first column.
        const int x1 = std::min(L.tilesX - 1, static_cast<int>(std::floor((maxX + grow - L.originX) / size)));
        const int z1 = std::min(L.tilesZ - 1, static_cast<int>(std::floor((maxZ + grow - L.originZ) / size)));
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) dirty[static_cast<std::size_t>(z) * L.tilesX + x] = 1;
    }
    // A rebuilt tile needs the cuts of all carved obstacles, not only the changed ones. A
    // footprint that has gone is in the changed list but not here, and so its area is filled
    // again.
    std::vector<NavMeshCarve> carves;
    for (NavMeshObstacle* o : s.obstacles)
        if (o->ServiceSlot().carved) carves.push_back(o->ServiceSlot().carve);
    std::vector<NavMeshCarve> inTile;
    for (int z = 0; z < L.tilesZ; ++z) {
        for (int x = 0; x < L.tilesX; ++x) {
            if (!dirty[static_cast<std::size_t>(z) * L.tilesX + x]) continue;
            // The tile is widened by the same margin as the footprints above, hence the size plus
            // twice the margin below.
            const float minX = L.originX + x * size - grow, minZ = L.originZ + z * size - grow;
            inTile.clear();
            for (const auto& c : carves)
                if (Overlaps(c, minX, minZ, minX + size + 2 * grow, minZ + size + 2 * grow)) inTile.push_back(c);
            // Called with an empty list too, which is how a tile loses its last cut.
            s.data->RebuildTile(x, z, inTile);
        }
    }
}

// The largest shift of a single corner, so turning and resizing count as well as moving: a unit
// box turned by 90 degrees about its centre has a distance of 1, though the centre stays put.
float Moved(const NavMeshCarve& a, const NavMeshCarve& b) {
    float m = 0;
    for (int i = 0; i < 4; ++i) m = std::max(m, Dist2D(a.corners[i], b.corners[i]));
    return m;
}

void StepObstacles(float dt) {
    auto& s = S();
    std::vector<NavMeshCarve> changed;
    // Takes over the footprints left by disabled obstacles and empties the list, so each is
    // handled once.
    changed.swap(s.uncarve);
    for (NavMeshObstacle* o : s.obstacles) {
        auto& slot = o->ServiceSlot();
        const Vector3 p = TransformPosition(*o);
        // Zero on the first sight of an obstacle, which has no earlier position, and when no time
        // passes. Moving 0.5 in a step of 0.25 gives 2 units per second.
        o->SetMeasuredVelocity(slot.seen && dt > 0 ? (p - slot.lastPosition) * (1.0f / dt) : Vector3{});
        slot.seen = true;
        slot.lastPosition = p;
        const NavMeshCarve now = o->Footprint();
        if (o->Carving()) {
            // An obstacle switched to carving gives up its circle; for one without a circle this
            // does nothing.
            if (s.crowd) DropObstacleAgent(*o);
            // Compared with the footprint last cut, not with the last frame, so slow drift adds
            // up: at 0.04 per step the distances are 0.04, 0.08 and 0.12, and the third step cuts
            // anew.
            if (!slot.carved || Moved(now, slot.carve) > kCarveMoveThreshold) {
                // Both footprints are reported: the old one so that its area is filled, the new
                // one so that it is cut.
                if (slot.carved) changed.push_back(slot.carve);
                changed.push_back(now);
                slot.carve = now;
                slot.carved = true;
            }
        } else {
            if (slot.carved) {
                changed.push_back(slot.carve);
                slot.carved = false;
            }
            // Done at every step, so the circle follows the object's transform and size.
            if (s.crowd) PlaceObstacleAgent(*o, now);
        }
    }
    RebuildCarvedTiles(changed);
}

// Agents whose transform was moved from outside follow it; new ones join.
void SyncAgents() {
    auto& s = S();
    for (NavMeshAgent* a : s.agents) {
        auto& slot = a->ServiceSlot();
        if (slot.crowdIndex < 0) {
            // Also picks up agents that an earlier Join could not place.
            Join(*a);
            continue;
        }
        const Vector3 p = TransformPosition(*a);
        // Compared with the position last written, so the crowd's own movement does not count.
        // Height is left out because WriteBack does not change it.
        if (std::fabs(p.x - slot.written.x) > kTeleportTolerance || std::fabs(p.z - slot.written.z) > kTeleportTolerance) {
            // Removed and added again at the new place; Join then requests the kept target from
            // there.
            Leave(*a);
            Join(*a);
        }
    }
}

void StoppingAndSpeed() {
    auto& s = S();
    for (NavMeshAgent* a : s.agents) {
        auto& slot = a->ServiceSlot();
        dtCrowdAgent* ag = CrowdAgent(slot.crowdIndex);
        if (!ag) continue;
        // Needs a valid path and a positive stopping distance. It is worked out afresh at every
        // step, so an agent pushed out of range gets its speed back.
        const bool arrived = slot.hasTarget && a->StoppingDistance() > 0 && ag->targetState == DT_CROWDAGENT_TARGET_VALID &&
                             a->RemainingDistance() <= a->StoppingDistance();
        if (arrived != slot.arrived) {
            // Stored before ParamsOf, which reads it through DesiredSpeed. Parameters are pushed
            // only when the state flips.
            slot.arrived = arrived;
            const dtCrowdAgentParams p = ParamsOf(*a);
            s.crowd->updateAgentParameters(slot.crowdIndex, &p);
        }
    }
}

float TurnTowards(float from, float to, float maxStep) {
    // Wraps the difference into -180 to 180 so the turn takes the shorter way: from 350 to 10
    // gives 200 - 180 = 20, and a limit of 2 then yields 352. The difference must not be below
    // -540, since fmod keeps the sign of its first argument.
    float d = std::fmod(to - from + 540.0f, 360.0f) - 180.0f;
    d = std::clamp(d, -maxStep, maxStep);
    return from + d;
}

void WriteBack(float dt) {
    auto& s = S();
    for (NavMeshAgent* a : s.agents) {
        auto& slot = a->ServiceSlot();
        dtCrowdAgent* ag = CrowdAgent(slot.crowdIndex);
        auto t = a->GetTransform();
        if (!ag || !t) continue;
        Vector3 p = t->Position();
        // Only x and z come from the crowd; the object keeps its own height.
        p.x = ag->npos[0];
        p.z = ag->npos[2];
        t->SetPosition(p);
        slot.written = p;
        // Almost at rest the velocity gives no usable direction, so the object keeps its facing.
        if (std::hypot(ag->vel[0], ag->vel[2]) > 1e-3f) {
            // With x as the first argument, 0 degrees faces +z and 90 faces +x; the factor
            // converts radians to degrees.
            const float want = std::atan2(ag->vel[0], ag->vel[2]) * 57.29578f;
            Vector3 e = t->EulerAngles();
            e.y = TurnTowards(e.y, want, a->AngularSpeed() * dt);
            t->SetEulerAngles(e);
        }
    }
}

}  // namespace

void NavMesh::SetData(std::shared_ptr<NavMeshData> data) {
    auto& s = S();
    // The indices belong to the crowd that InitCrowd is about to discard. Left in place, they
    // would make Join return early and point into the new crowd.
    for (NavMeshAgent* a : s.agents) a->ServiceSlot().crowdIndex = -1;
    for (NavMeshObstacle* o : s.obstacles) {
        o->ServiceSlot().crowdIndex = -1;
        // The new mesh has none of the old cuts, so the next obstacle step must carve again.
        // Waiting uncarve footprints are dropped for the same reason.
        o->ServiceSlot().carved = false;
    }
    s.uncarve.clear();
    s.data = std::move(data);
    InitCrowd();
    // Agents join at once; obstacles get their circles or cuts at the next step.
    for (NavMeshAgent* a : s.agents) Join(*a);
}

void NavMesh::Internal::Step(float dt) {
    auto& s = S();
    // Outside moves and carves come before the crowd update, so agents are steered from their
    // current places on the current mesh. Both also run when dt is 0, so they take effect while
    // time is stopped.
    SyncAgents();
    StepObstacles(dt);
    if (!s.crowd || dt <= 0) return;
    StoppingAndSpeed();
    s.crowd->update(dt, nullptr);
    WriteBack(dt);
    // The crowd's collision pass may push obstacle agents; they stay put.
    for (NavMeshObstacle* o : s.obstacles)
        if (!o->Carving() && o->ServiceSlot().crowdIndex >= 0) PlaceObstacleAgent(*o, o->Footprint());
}

namespace NavDetail {

// Gives 0 unless the agent has a valid path. The buffer must hold three floats per corner, and the
// count is capped because the shared flag and polygon buffers have kMaxPathCorners entries.
int AgentCorners(int crowdIndex, float* out, int maxCorners) {
    auto& s = S();
    dtCrowdAgent* ag = CrowdAgent(crowdIndex);
    if (!ag || !s.data || ag->targetState != DT_CROWDAGENT_TARGET_VALID) return 0;
    return ag->corridor.findCorners(out, s.cornerFlags.data(), s.cornerPolys.data(), std::min(maxCorners, NavMesh::kMaxPathCorners), s.data->Query(), &FilterFor(NavMesh::AllAreas));
}

}  // namespace NavDetail

// ---- NavMeshAgent ----

float NavMeshAgent::DesiredSpeed() const { return m_stopped || m_slot.arrived ? 0.0f : m_speed; }

void NavMeshAgent::PushParams() {
    auto& s = S();
    // Outside the crowd there is nothing to update; the fields keep the new values and Join reads
    // them later.
    if (!s.crowd || m_slot.crowdIndex < 0) return;
    const dtCrowdAgentParams p = ParamsOf(*this);
    s.crowd->updateAgentParameters(m_slot.crowdIndex, &p);
}

void NavMeshAgent::SetSpeed(float v) {
    m_speed = v;
    PushParams();
}
void NavMeshAgent::SetAcceleration(float v) {
    m_acceleration = v;
    PushParams();
}
void NavMeshAgent::SetRadius(float v) {
    m_radius = v;
    PushParams();
}
void NavMeshAgent::SetObstacleAvoidanceType(ObstacleAvoidanceType v) {
    m_quality = v;
    PushParams();
}
void NavMeshAgent::SetIsStopped(bool v) {
    m_stopped = v;
    PushParams();
}

// True as soon as a target is requested, so it can hold together with PathPending.
bool NavMeshAgent::HasPath() const {
    const dtCrowdAgent* ag = CrowdAgent(m_slot.crowdIndex);
    return ag && m_slot.hasTarget && ag->targetState != DT_CROWDAGENT_TARGET_NONE &&
           ag->targetState != DT_CROWDAGENT_TARGET_FAILED;
}

bool NavMeshAgent::IsOnNavMesh() const {
    const dtCrowdAgent* ag = CrowdAgent(m_slot.crowdIndex);
    // Being on an off-mesh connection is a different crowd state and gives false.
    return ag && ag->state == DT_CROWDAGENT_STATE_WALKING;
}

bool NavMeshAgent::PathPending() const {
    const dtCrowdAgent* ag = CrowdAgent(m_slot.crowdIndex);
    return ag && (ag->targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
                  ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
                  ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH);
}

NavMeshPathStatus NavMeshAgent::PathStatus() const {
    const dtCrowdAgent* ag = CrowdAgent(m_slot.crowdIndex);
    if (!ag || ag->targetState == DT_CROWDAGENT_TARGET_FAILED) return NavMeshPathStatus::PathInvalid;
    return ag->partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
}

float NavMeshAgent::RemainingDistance() const {
    const dtCrowdAgent* ag = CrowdAgent(m_slot.crowdIndex);
    if (!ag || !m_slot.hasTarget) return 0;
    if (ag->targetState != DT_CROWDAGENT_TARGET_VALID) return std::numeric_limits<float>::infinity();
    // The corners go into the scratch buffer shared with GetPath, so its contents do not outlive
    // the next query.
    float* buf = S().straight.data();
    const int n = AgentCorners(m_slot.crowdIndex, buf, NavMesh::kMaxPathCorners);
    float d = 0;
    const float* prev = ag->npos;
    // Adds up horizontal lengths from the agent on: from (0, 0) over (3, 0) to (3, 4) in x-z gives
    // 3 + 4 = 7.
    for (int i = 0; i < n; ++i) {
        d += dtVdist2D(prev, &buf[i * 3]);
        prev = &buf[i * 3];
    }
    // A full buffer may mean that the path goes on past the last corner, so the length counts as
    // unknown.
    return n == NavMesh::kMaxPathCorners ? std::numeric_limits<float>::infinity() : d;
}

Vector3 NavMeshAgent::Destination() const {
    const dtCrowdAgent* ag = CrowdAgent(m_slot.crowdIndex);
    // In the crowd this is the mesh point nearest to the requested one. Outside it the requested
    // point is returned, and without a target the object's own position.
    if (ag && m_slot.hasTarget && ag->targetState != DT_CROWDAGENT_TARGET_NONE) return FromDt(ag->targetPos);
    return m_slot.hasTarget ? m_slot.target : TransformPosition(*this);
}

bool NavMeshAgent::SetDestination(Vector3 target) {
    if (m_slot.crowdIndex < 0) Join(*this);
    dtCrowdAgent* ag = CrowdAgent(m_slot.crowdIndex);
    if (!ag || ag->state == DT_CROWDAGENT_STATE_INVALID) return false;
    float nearest[3];
    const dtPolyRef ref = Nearest(target, nearest);
    // Nothing has been changed yet, so the agent keeps its previous target.
    if (!ref) return false;
    m_slot.hasTarget = true;
    m_slot.target = target;
    // Cleared before PushParams, or an agent that had stopped at its last target would be sent a
    // speed of 0.
    m_slot.arrived = false;
    PushParams();
    return S().crowd->requestMoveTarget(m_slot.crowdIndex, ref, nearest);
}

Vector3 NavMeshAgent::Velocity() const {
    const dtCrowdAgent* ag = CrowdAgent(m_slot.crowdIndex);
    return ag ? FromDt(ag->vel) : Vector3{};
}

void NavMeshAgent::SetVelocity(Vector3 v) {
    if (dtCrowdAgent* ag = CrowdAgent(m_slot.crowdIndex)) {
        ToDt(v, ag->vel);
        ToDt(v, ag->nvel);
    }
}

void NavMeshAgent::GetPath(NavMeshPath& path) const {
    path.ClearCorners();
    const dtCrowdAgent* ag = CrowdAgent(m_slot.crowdIndex);
    if (!ag) return;
    float* buf = S().straight.data();
    const int n = AgentCorners(m_slot.crowdIndex, buf, NavMesh::kMaxPathCorners);
    auto& corners = path.MutableCorners();
    if (n > 0) {
        // The agent's position goes first, so a path with two corners ahead is reported as three
        // points.
        corners.push_back(FromDt(ag->npos));
        for (int i = 0; i < n; ++i) corners.push_back(FromDt(&buf[i * 3]));
    }
    path.SetStatus(PathStatus());
}

bool NavMeshAgent::CalculatePath(Vector3 target, NavMeshPath& path) const {
    const dtCrowdAgent* ag = CrowdAgent(m_slot.crowdIndex);
    if (!ag) return false;
    // Filled separately and moved over only on success, which keeps the caller's path as it was
    // otherwise.
    NavMeshPath fresh;
    if (!NavMesh::CalculatePath(FromDt(ag->npos), target, NavMesh::AllAreas, fresh)) return false;
    path = std::move(fresh);
    return true;
}

void NavMeshAgent::ResetPath() {
    m_slot.hasTarget = false;
    m_slot.arrived = false;
    if (CrowdAgent(m_slot.crowdIndex)) S().crowd->resetMoveTarget(m_slot.crowdIndex);
    // Restores the speed of an agent that had arrived; a stopped one stays at 0.
    PushParams();
}

bool NavMeshAgent::Warp(Vector3 position) {
    float nearest[3];
    // Checked before anything changes, so a failure here leaves agent, path and transform as they
    // were.
    if (!S().crowd || !Nearest(position, nearest)) return false;
    Leave(*this);
    // Must precede Join, which would otherwise request the old target again. The transform is
    // moved first as well, since Join reads the position from it.
    m_slot.hasTarget = false;
    m_slot.arrived = false;
    if (auto t = GetTransform()) {
        Vector3 p = t->Position();
        p.x = nearest[0];
        p.z = nearest[2];
        t->SetPosition(p);
    }
    Join(*this);
    return m_slot.crowdIndex >= 0;
}

void NavMeshAgent::OnEnable() {
    auto& s = S();
    EnsureHooked();
    // The search keeps a repeated enable from listing the agent twice and so stepping it twice.
    if (std::find(s.agents.begin(), s.agents.end(), this) == s.agents.end()) s.agents.push_back(this);
    Join(*this);
}

void NavMeshAgent::OnDisable() {
    auto& s = S();
    Leave(*this);
    // The list holds plain pointers, so the agent must be off it before the component dies.
    std::erase(s.agents, this);
}

// May follow an earlier disable: Leave then finds index -1 and the erase finds nothing.
void NavMeshAgent::OnDestroy() { OnDisable(); }

// ---- NavMeshObstacle ----

NavMeshCarve NavMeshObstacle::Footprint() const {
    NavMeshCarve c;
    auto t = GetTransform();
    const float hx = m_size.x * 0.5f, hz = m_size.z * 0.5f;
    // The corners run round the box: 0-1 and 1-2 are neighbouring sides, 0-2 is a diagonal.
    // ObstacleParams and CenterOf depend on this order.
    const Vector3 local[4] = {{m_center.x - hx, m_center.y, m_center.z - hz},
                              {m_center.x + hx, m_center.y, m_center.z - hz},
                              {m_center.x + hx, m_center.y, m_center.z + hz},
                              {m_center.x - hx, m_center.y, m_center.z + hz}};
    for (int i = 0; i < 4; ++i) {
        c.corners[i] = t ? t->TransformPoint(local[i]) : local[i];
        c.corners[i].y = 0;
    }
    return c;
}

void NavMeshObstacle::OnEnable() {
    auto& s = S();
    EnsureHooked();
    // Only registers the obstacle; StepObstacles carves it or adds its circle at the next stage.
    if (std::find(s.obstacles.begin(), s.obstacles.end(), this) == s.obstacles.end()) s.obstacles.push_back(this);
}

void NavMeshObstacle::OnDisable() {
    auto& s = S();
    DropObstacleAgent(*this);
    // Off the list, the obstacle is no longer visited, so its cut is handed over for the next
    // stage to fill. This must come before the slot is reset.
    if (m_slot.carved) s.uncarve.push_back(m_slot.carve);
    // Also clears the last position, so enabling the obstacle elsewhere does not show up as a
    // sudden velocity.
    m_slot = Slot{};
    std::erase(s.obstacles, this);
}

void NavMeshObstacle::OnDestroy() { OnDisable(); }

}  // namespace Corvane::Platform
