// World: owns the bodies, joints and contacts of one simulation and advances
// them by one fixed step per Step call; answers area and ray queries.
// Each world has its own contact pools and solver buffers: worlds share no
// state and may be stepped interleaved on one thread.
//
//   World world(FixedVector2(Fixed(0), Fixed(-10)));
//   auto body = world.CreateBody(def);
//   world.Step(Fixed(1) / Fixed(60), 8, 3);
//
// While Step runs the world is locked: CreateBody, CreateJoint, DestroyBody,
// DestroyJoint, ShiftOrigin and the structural body and fixture operations
// do nothing or return none. Enabling or disabling a body inside a step is
// applied when the step ends, in call order. An exception from a listener or
// a constraint leaves the world unlocked. Listeners and the drawer are not
// owned.
#pragma once

#include <atomic>
#include <chrono>
#include <list>
#include <memory>
#include <vector>

#include "physics/collision/distance.h"
#include "physics/collision/time_of_impact.h"
#include "physics/common/drawer.h"
#include "physics/dynamics/body.h"
#include "physics/dynamics/contacts/contact_manager.h"
#include "physics/dynamics/island.h"
#include "physics/dynamics/joints/joint.h"

namespace Ostrel::Physics2D::Dynamics {

class World {
public:
    World();
    explicit World(FixedVector2 gravity);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    std::vector<std::shared_ptr<IBodyConstraint>> bodyConstraints;
    bool HasNewContacts = false;
    IDestructionListener* DestructionListener = nullptr;
    Common::IDrawer* Drawer = nullptr;
    bool ContinuousPhysics = true;
    FixedVector2 Gravity;
    bool IsAutoClearForces = true;
    bool SubStepping = false;
    bool WarmStarting = true;
    Dynamics::Profile Profile;
    Collision::ToiProfile ToiProfile;
    Collision::GJkProfile GJkProfile;
    std::unique_ptr<Dynamics::ContactManager> ContactManager;
    std::list<std::shared_ptr<Body>> BodyList;
    std::list<std::shared_ptr<Joints::Joint>> JointList;

    bool IsLocked() const { return _isLocked; }
    bool AllowSleep() const { return _allowSleep; }
    void SetAllowSleep(bool value);

    // Null while locked.
    std::shared_ptr<Body> CreateBody(const BodyDef& def);
    void DestroyBody(const std::shared_ptr<Body>& body);
    // Null while locked; ArgumentOutOfRangeException("JointType") for an unsupported definition.
    std::shared_ptr<Joints::Joint> CreateJoint(const Joints::JointDef& def);
    void DestroyJoint(const std::shared_ptr<Joints::Joint>& joint);

    void Step(Fixed dt, int32_t velocityIterations, int32_t positionIterations);
    void UpdateBodyConstraint();
    void ClearForces();

    void QueryAABB(IQueryCallback* callback, const AABB& aabb);
    void RayCast(IRayCastCallback* callback, FixedVector2 point1, FixedVector2 point2);
    void ShiftOrigin(FixedVector2 newOrigin);

    void SetContactFilter(IContactFilter* filter) { ContactManager->ContactFilter = filter; }
    void SetContactListener(IContactListener* listener) { ContactManager->ContactListener = listener; }

    int ProxyCount() const;
    int BodyCount() const { return static_cast<int>(BodyList.size()); }
    int JointCount() const { return static_cast<int>(JointList.size()); }
    int ContactCount() const { return ContactManager->ContactCount(); }
    int TreeHeight() const;
    int TreeBalance() const;
    Fixed TreeQuality() const;

    void Dispose();
    void Dump();
    void SetDebugDrawer(Common::IDrawer* drawer) { Drawer = drawer; }
    void DebugDraw();
    void DrawShape(Fixture& fixture, const Common::Transform& xf, Common::Color color);

    // Called by Body::SetIsEnabled while the world is locked.
    void DeferEnable(std::shared_ptr<Body> body, bool value);
    // Called when a body's bullet flag or a fixture's sensor flag changes: the
    // continuous-collision candidates are gathered again.
    void NoteToiFilterChange() { ++_toiFilterChanges; }

private:
    friend class Body;
    void Solve(const TimeStep& step);
    void SolveTOI(const TimeStep& step);
    // Pieces of SolveTOI.
    void GatherToiCandidates(bool newStep);
    bool ContactToi(Contacts::Contact* c, Fixed& alpha);
    Contacts::Contact* FindMinToiContact(Fixed& minAlpha);
    void AddToiNeighbours(Island& island, Body* body, Fixed minAlpha);
    void FinishToiSubStep(Island& island);
    void ApplyDeferred();

    Fixed _invDt0;
    bool _stepComplete = true;
    bool _isLocked = false;
    bool _allowSleep = true;
    std::vector<std::shared_ptr<IBodyConstraint>> _rmList;
    std::atomic<int> _disposed{0};
    // Dispose called from a listener or constraint inside Step: done when the step ends.
    bool _disposeRequested = false;
    std::vector<Body*> _solveStack;
    Island _solveIsland;
    Island _solveToiIsland;
    // Contacts that may take part in continuous collision, in contact-list order.
    std::vector<Contacts::Contact*> _toiCandidates;
    uint64_t _toiFilterChanges = 0;
    uint64_t _toiCandidateFilterChanges = 0;  // _toiFilterChanges when the candidates were gathered
    struct DeferredEnable {
        std::shared_ptr<Dynamics::Body> Target;
        bool Value;
    };
    std::vector<DeferredEnable> _deferred;
};

}  // namespace Ostrel::Physics2D::Dynamics
