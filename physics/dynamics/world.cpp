/*
 * Advances a 2D rigid-body simulation in fixed-point steps and holds the bodies, joints and
 * constraints that take part. Step is the main path: constraints run, contacts are collided, Solve
 * groups connected bodies into islands and solves them, and SolveTOI then handles impacts that
 * fall inside the step. These phases share the contact list, the island flags and the body sweeps,
 * so their order matters. While they run the world is locked: creating or destroying bodies and
 * joints is refused, and disposal and queued enable changes wait for the unlock.
 */
#include "physics/dynamics/world.h"

#include <utility>

#include <algorithm>
#include <chrono>

#include "physics/collision/shapes/chain_shape.h"
#include "physics/collision/shapes/circle_shape.h"
#include "physics/collision/shapes/edge_shape.h"
#include "physics/collision/shapes/polygon_shape.h"
#include "physics/common/dump_logger.h"
#include "platform/base/errors.h"

namespace Ostrel::Physics2D::Dynamics {

using Contacts::Contact;
using Contacts::ContactFlag;

namespace {

// The value comes from the wall clock and differs from run to run, so the callers store it in
// Profile and nowhere else. Feeding it into solver state would end the repeatability that
// fixed-point arithmetic gives.
Fixed ElapsedMs(std::chrono::steady_clock::time_point since) {
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
    return Fixed::FromDouble(ms);
}

// Maps a proxy id found by the tree back to its fixture and passes the user's bool straight back
// to the tree. The report is per proxy, so a fixture with several child shapes can reach the
// callback more than once in one query. It holds a reference and a raw pointer, and is meant to
// live for a single call.
class QueryAdapter final : public Internal::ITreeQueryCallback {
public:
    QueryAdapter(Collision::BroadPhase& bp, IQueryCallback* cb) : _bp(bp), _cb(cb) {}
    bool QueryCallback(int proxyId) override {
        auto* proxy = static_cast<FixtureProxy*>(_bp.GetUserData(proxyId));
        return _cb->QueryCallback(proxy->Fixture);
    }

private:
    Collision::BroadPhase& _bp;
    IQueryCallback* _cb;
};

// The tree tests boxes, so this adapter runs the exact shape test on the proxy's child and calls
// the user only on a real hit. The user's return value goes back to the tree as the new ray limit.
class RayCastAdapter final : public Internal::ITreeRayCastCallback {
public:
    RayCastAdapter(Collision::BroadPhase& bp, IRayCastCallback* cb) : _bp(bp), _cb(cb) {}
    Fixed RayCastCallback(const Collision::RayCastInput& input, int proxyId) override {
        auto* proxy = static_cast<FixtureProxy*>(_bp.GetUserData(proxyId));
        Fixture* fixture = proxy->Fixture;
        Collision::RayCastOutput output;
        if (fixture->RayCast(output, input, proxy->ChildIndex)) {
            const Fixed fraction = output.Fraction;
            // The fraction runs from P1 to P2, so P1 = (0, 0), P2 = (10, 0) and fraction 1/4 give
            // the point (2.5, 0).
            const FixedVector2 point = (Fixed(1) - fraction) * input.P1 + fraction * input.P2;
            return _cb->RayCastCallback(fixture, point, output.Normal, fraction);
        }
        // A miss hands back the current limit, which leaves the ray at its present length for the
        // proxies still to come.
        return input.MaxFraction;
    }

private:
    Collision::BroadPhase& _bp;
    IRayCastCallback* _cb;
};

}  // namespace

World::World() : World(FixedVector2(Fixed(0), Fixed(-10))) {}

World::World(FixedVector2 gravity) : Gravity(gravity), ContactManager(std::make_unique<Dynamics::ContactManager>()) {
    // The contact manager writes its distance counters into the world's own GJkProfile, the same
    // one that the TOI code passes along.
    ContactManager->Profile = &GJkProfile;
    _solveStack.reserve(256);
    _toiCandidates.reserve(256);
}

World::~World() { Dispose(); }

void World::SetAllowSleep(bool value) {
    if (value == _allowSleep) return;
    _allowSleep = value;
    // Solve starts islands from awake bodies only, so bodies already asleep are woken here;
    // otherwise they would stay at rest although sleeping is now forbidden.
    if (!_allowSleep) {
        for (const auto& b : BodyList) b->SetIsAwake(true);
    }
}

std::shared_ptr<Body> World::CreateBody(const BodyDef& def) {
    // Callers must expect nullptr, both during a step and once the world is disposed.
    if (_isLocked || _disposed.load() != 0) return nullptr;
    auto body = std::make_shared<Body>(def, this);
    // New bodies go to the front, so iteration runs from newest to oldest. That order picks the
    // island seeds in Solve, which makes it part of the simulation result. The stored iterator
    // lets DestroyBody erase the entry without a search.
    BodyList.push_front(body);
    body->Node = BodyList.begin();
    body->HasNode = true;
    return body;
}

void World::DestroyBody(const std::shared_ptr<Body>& bodyRef) {
    // A copy: the caller's reference may be the list entry erased below.
    const std::shared_ptr<Body> body = bodyRef;
    // Ignored during a step, because the islands and the solve stack hold raw body pointers.
    if (!body || _isLocked) return;
    if (body->World() != this) return;

    JointEdge* je = body->JointEdges.First;
    while (je != nullptr) {
        // Read before DestroyJoint, which unlinks and disposes the edge being visited.
        JointEdge* next = je->Next;
        Joints::Joint* joint = je->Joint;
        // The listener hears of the joint while it is still linked to both bodies. Joints
        // destroyed directly through DestroyJoint are not announced.
        if (DestructionListener != nullptr) DestructionListener->SayGoodbye(joint);
        DestroyJoint(*joint->Node);
        je = next;
    }
    body->JointEdges.Clear();

    ContactEdge* ce = body->ContactEdges.First;
    while (ce != nullptr) {
        // As with the joints, the successor is saved first, because destroying the contact takes
        // this edge with it.
        ContactEdge* next = ce->Next;
        ContactManager->Destroy(ce->Contact);
        ce = next;
    }
    body->ContactEdges.Clear();

    for (const auto& f : body->Fixtures) {
        if (DestructionListener != nullptr) DestructionListener->SayGoodbye(f.get());
        // Proxies leave the broad phase before the body is disposed, so later queries cannot reach
        // its fixtures through stale user data.
        f->DestroyProxies(*ContactManager->BroadPhase);
    }

    if (body->HasNode) {
        BodyList.erase(body->Node);
        body->HasNode = false;
    }
    // Comes last: the steps above still need the body's edges, fixtures and list position.
    body->Dispose();
}

std::shared_ptr<Joints::Joint> World::CreateJoint(const Joints::JointDef& def) {
    if (_isLocked) return nullptr;
    std::shared_ptr<Joints::Joint> j = Joints::Joint::Create(def);
    // The check runs before the joint is linked anywhere, so a throw leaves the lists of this
    // world as they were.
    if (j->BodyA->World() != this || j->BodyB->World() != this)
        throw Corvane::Platform::ArgumentException("The joint's bodies do not belong to this world.", "def");
    JointList.push_front(j);
    j->Node = JointList.begin();

    // Each edge sits in one body's list and names the body at the far side. Solve follows these
    // links to pull joined bodies into one island.
    j->EdgeA.Joint = j.get();
    j->EdgeA.Other = j->BodyB.get();
    j->BodyA->JointEdges.PushFront(&j->EdgeA);
    j->EdgeB.Joint = j.get();
    j->EdgeB.Other = j->BodyA.get();
    j->BodyB->JointEdges.PushFront(&j->EdgeB);

    // The joint's own bodies: a gear takes them from its two joints.
    Body* bodyA = j->BodyA.get();
    Body* bodyB = j->BodyB.get();
    if (!j->CollideConnected) {
        // Contacts that already exist between the pair were accepted before the joint forbade
        // collision, so they are flagged to go through filtering again. Walking one body's list is
        // enough, since a contact between the two appears in both.
        for (ContactEdge* edge = bodyB->ContactEdges.First; edge != nullptr; edge = edge->Next) {
            if (edge->Other == bodyA) edge->Contact->FlagForFiltering();
        }
    }
    return j;
}

void World::DestroyJoint(const std::shared_ptr<Joints::Joint>& jointRef) {
    // A copy: the caller's reference may be the list entry erased below.
    const std::shared_ptr<Joints::Joint> joint = jointRef;
    if (!joint || _isLocked) return;
    // The cleared edge marks a joint that has left the list, so a second call returns before it
    // can use the stale Node iterator.
    if (joint->EdgeA.Joint == nullptr) return;  // already destroyed
    const bool collideConnected = joint->CollideConnected;
    JointList.erase(joint->Node);

    Body* bodyA = joint->BodyA.get();
    Body* bodyB = joint->BodyB.get();
    // A sleeping body that the joint was holding up would otherwise hang in place after the joint
    // has gone.
    bodyA->SetIsAwake(true);
    bodyB->SetIsAwake(true);
    bodyA->JointEdges.Remove(&joint->EdgeA);
    joint->EdgeA.Dispose();
    bodyB->JointEdges.Remove(&joint->EdgeB);
    joint->EdgeB.Dispose();

    // The joint may have been what kept these two bodies from colliding, so their contacts are
    // filtered afresh without it.
    if (!collideConnected) {
        for (ContactEdge* edge = bodyB->ContactEdges.First; edge != nullptr; edge = edge->Next) {
            if (edge->Other == bodyA) edge->Contact->FlagForFiltering();
        }
    }
}

// Queues an enable or disable that cannot take effect during a step. The shared pointer keeps the
// body alive until ApplyDeferred gets to it.
void World::DeferEnable(std::shared_ptr<Body> body, bool value) { _deferred.push_back({std::move(body), value}); }

void World::ApplyDeferred() {
    if (_deferred.empty()) return;
    std::vector<DeferredEnable> pending;
    // Swapping first means that a request queued while these are being applied lands in the now
    // empty _deferred and waits for the next call, instead of growing the vector under the loop.
    pending.swap(_deferred);
    for (auto& d : pending) {
        // A body destroyed after its request was queued may no longer belong to this world, and
        // its entry is then dropped.
        if (d.Target->World() == this) d.Target->ApplyEnabled(d.Value);
    }
}

// Runs each constraint's PostStep and drops those that return false. Step calls it twice, before
// the lock and after the unlock, so a constraint may run twice per step and can change the world
// both times.
void World::UpdateBodyConstraint() {
    try {
        // An index and a copied pointer survive PostStep adding to bodyConstraints, which could
        // move the storage. Removal waits in _rmList so that the positions do not shift during the
        // walk.
        for (size_t i = 0; i < bodyConstraints.size(); ++i) {
            const std::shared_ptr<IBodyConstraint> constraint = bodyConstraints[i];
            if (!constraint->PostStep()) _rmList.push_back(constraint);
        }
    } catch (...) {
        // Constraints that had finished before the throw are still removed, so they do not run
        // again in the next step; the exception then goes on to the caller.
        for (const auto& c : _rmList) {
            auto it = std::find(bodyConstraints.begin(), bodyConstraints.end(), c);
            if (it != bodyConstraints.end()) bodyConstraints.erase(it);
        }
        _rmList.clear();
        throw;
    }
    for (const auto& c : _rmList) {
        auto it = std::find(bodyConstraints.begin(), bodyConstraints.end(), c);
        if (it != bodyConstraints.end()) bodyConstraints.erase(it);
    }
    _rmList.clear();
}

void World::ClearForces() {
    for (const auto& b : BodyList) {
        b->Force = FixedVector2();
        b->Torque = Fixed(0);
    }
}

void World::Step(Fixed dt, int32_t velocityIterations, int32_t positionIterations) {
    // A step from inside a step (a listener) would reenter the solver.
    if (_disposed.load() != 0 || _isLocked) return;
    const auto stepStart = std::chrono::steady_clock::now();
    UpdateBodyConstraint();

    // Done before the lock and before Collide, so that fixtures added since the last step can have
    // contacts in this one.
    if (HasNewContacts) {
        ContactManager->FindNewContacts();
        HasNewContacts = false;
    }

    _isLocked = true;
    try {
        TimeStep step;
        step.Dt = dt;
        // With dt of zero the inverse is set to zero, which avoids the division. Such a step still
        // collides, but Solve and SolveTOI are skipped.
        step.InvDt = dt > Fixed(0) ? Fixed(1) / dt : Fixed(0);
        // Compares this step's length with the previous one. After a step of 1/60 a step of 1/30
        // gives 60 * 1/30 = 2.
        step.DtRatio = _invDt0 * dt;
        step.VelocityIterations = velocityIterations;
        step.PositionIterations = positionIterations;
        step.WarmStarting = WarmStarting;

        const auto collideStart = std::chrono::steady_clock::now();
        ContactManager->Collide();
        Profile.Collide = ElapsedMs(collideStart);

        // With SubStepping on, SolveTOI may stop after one impact and leave _stepComplete false.
        // The following calls then skip Solve and go on with the remaining impacts, so velocities
        // are not integrated twice for the same step.
        if (_stepComplete && step.Dt > Fixed(0)) {
            const auto solveStart = std::chrono::steady_clock::now();
            Solve(step);
            Profile.Solve = ElapsedMs(solveStart);
        }
        if (ContinuousPhysics && step.Dt > Fixed(0)) {
            const auto toiStart = std::chrono::steady_clock::now();
            SolveTOI(step);
            Profile.SolveTOI = ElapsedMs(toiStart);
        }
        // A zero-length step keeps the older value, so DtRatio of the next real step still refers
        // to the last step that moved something.
        if (step.Dt > Fixed(0)) _invDt0 = step.InvDt;
        if (IsAutoClearForces) ClearForces();
    } catch (...) {
        // Never leave the world locked; the step's own island state is reset
        // so the next step starts clean.
        _isLocked = false;
        _solveIsland.Reset();
        _solveToiIsland.Reset();
        _solveStack.clear();
        // A second failure here is swallowed so that the caller gets the exception that broke the
        // step.
        try {
            ApplyDeferred();
        } catch (...) {
        }
        // The request is cleared as it is read, and Dispose runs after the unlock; while locked it
        // would just set the request again.
        if (std::exchange(_disposeRequested, false)) Dispose();
        throw;
    }
    _isLocked = false;
    Profile.Step = ElapsedMs(stepStart);
    if (std::exchange(_disposeRequested, false)) {
        // Nothing may follow this: the lists and the deferred queue are now empty.
        Dispose();
        return;
    }
    ApplyDeferred();
    UpdateBodyConstraint();
}

// Builds islands by a depth-first walk over touching contacts and joints, solves them one at a
// time, then moves the proxies of the bodies involved. The Island flag marks what has been taken,
// so a non-static body is solved once per step.
void World::Solve(const TimeStep& step) {
    Profile.SolveInit = Fixed(0);
    Profile.SolveVelocity = Fixed(0);
    Profile.SolvePosition = Fixed(0);

    Island& island = _solveIsland;
    // Sized for the worst case, in which one island takes in the whole world.
    island.Setup(BodyCount(), ContactCount(), JointCount(), ContactManager->ContactListener);

    for (const auto& b : BodyList) b->UnsetFlag(BodyFlags::Island);
    for (Contact* c = ContactManager->ContactList; c != nullptr; c = c->Next) c->UnsetFlag(ContactFlag::IslandFlag);
    for (const auto& j : JointList) j->IslandFlag = false;

    for (const auto& seedPtr : BodyList) {
        Body* seed = seedPtr.get();
        if (seed->HasFlag(BodyFlags::Island)) continue;
        if (!seed->IsAwake() || !seed->IsEnabled()) continue;
        if (seed->BodyType() == BodyType::Static) continue;

        island.Clear();
        _solveStack.clear();
        _solveStack.push_back(seed);
        // The flag is set when a body is pushed, not when it is popped, so a body reachable along
        // several paths enters the stack once.
        seed->SetFlag(BodyFlags::Island);

        while (!_solveStack.empty()) {
            Body* b = _solveStack.back();
            _solveStack.pop_back();
            island.Add(b);
            // Static bodies join the island but the walk stops at them. Otherwise two separate
            // piles on the same ground would merge into one island and could not fall asleep
            // independently.
            if (b->BodyType() == BodyType::Static) continue;
            // A sleeping body reached from an awake one is woken here, since the seed test alone
            // would have passed it over.
            b->SetFlag(BodyFlags::IsAwake);

            for (ContactEdge* ce = b->ContactEdges.First; ce != nullptr; ce = ce->Next) {
                Contact* contact = ce->Contact;
                if (contact->HasFlag(ContactFlag::IslandFlag)) continue;
                if (!contact->IsEnabled() || !contact->IsTouching()) continue;
                if (contact->IsSensor()) continue;
                island.Add(contact);
                contact->SetFlag(ContactFlag::IslandFlag);
                Body* other = ce->Other;
                if (other->HasFlag(BodyFlags::Island)) continue;
                _solveStack.push_back(other);
                other->SetFlag(BodyFlags::Island);
            }

            for (JointEdge* je = b->JointEdges.First; je != nullptr; je = je->Next) {
                if (je->Joint->IslandFlag) continue;
                Body* other = je->Other;
                // A joint to a disabled body stays out of the island and unflagged, so it has no
                // effect in this step.
                if (!other->IsEnabled()) continue;
                island.Add(je->Joint);
                je->Joint->IslandFlag = true;
                if (other->HasFlag(BodyFlags::Island)) continue;
                _solveStack.push_back(other);
                other->SetFlag(BodyFlags::Island);
            }
        }

        island.Solve(Profile, step, Gravity, _allowSleep);

        for (int i = 0; i < island.BodyCount; ++i) {
            Body* b = island.Bodies[static_cast<size_t>(i)];
            // Static bodies give the flag back so that the next island can include them too. With
            // two piles on one ground, the ground takes part in both solves.
            if (b->BodyType() == BodyType::Static) b->UnsetFlag(BodyFlags::Island);
        }
    }

    const auto broadStart = std::chrono::steady_clock::now();
    for (const auto& b : BodyList) {
        // Bodies without the flag were not in an island and did not move, so their proxies are
        // still right.
        if (!b->HasFlag(BodyFlags::Island)) continue;
        if (b->BodyType() == BodyType::Static) continue;
        b->SynchronizeFixtures();
    }
    // Must follow the loop above, so that pairs are sought at the new positions.
    ContactManager->FindNewContacts();
    Profile.Broadphase = ElapsedMs(broadStart);
    island.Reset();
}

namespace {
// Contacts that can have a time of impact: one with a cached one, or one
// without a sensor whose bodies are not both dynamic non-bullets.
bool MayHaveToi(const Contact* c) {
    if (c->HasFlag(ContactFlag::ToiFlag)) return true;
    if (c->IsSensor()) return false;
    // Each body is the other side of the opposite edge: no fixture is read.
    const Body* bA = c->NodeB.Other;
    const Body* bB = c->NodeA.Other;
    return bA->IsBullet() || bA->BodyType() != BodyType::Dynamic || bB->IsBullet() || bB->BodyType() != BodyType::Dynamic;
}
}  // namespace

// Rebuilds the candidate list in contact-list order. With newStep the cached impact times and
// counters are cleared as well; without it they are kept, so a rebuild in mid-step costs no
// recomputation and does not restart the sub-step limit.
void World::GatherToiCandidates(bool newStep) {
    std::vector<Contact*>& candidates = _toiCandidates;
    // Room for every contact, grown by doubling: no allocation per step.
    const size_t contactCount = static_cast<size_t>(ContactManager->ContactCount());
    // With capacity 256 and 300 contacts this reserves 2 * 300 = 600.
    if (candidates.capacity() < contactCount) candidates.reserve(2 * std::max(contactCount, candidates.capacity()));
    candidates.clear();
    for (Contact* c = ContactManager->ContactList; c != nullptr; c = c->Next) {
        if (newStep) {
            c->UnsetFlag(ContactFlag::ToiFlag | ContactFlag::IslandFlag);
            c->ToiCount = 0;
            c->Toi = Fixed(1);
        }
        if (MayHaveToi(c)) candidates.push_back(c);
    }
    // Remembers which state of the filter counter this list reflects; FindMinToiContact gathers
    // again once the two differ.
    _toiCandidateFilterChanges = _toiFilterChanges;
}

// Gives the contact's time of impact as a fraction of the whole step, computing it on first use
// and caching it under ToiFlag. Returns false, leaving alpha untouched, for pairs that need no
// test: sensors, two inactive bodies, or two dynamic non-bullets.
bool World::ContactToi(Contact* c, Fixed& alpha) {
    if (c->HasFlag(ContactFlag::ToiFlag)) {
        alpha = c->Toi;
        return true;
    }
    Fixture* fA = c->FixtureA;
    Fixture* fB = c->FixtureB;
    if (c->IsSensor()) return false;
    Body* bA = fA->Body;
    Body* bB = fB->Body;
    const BodyType typeA = bA->BodyType();
    const BodyType typeB = bB->BodyType();
    const bool activeA = bA->IsAwake() && typeA != BodyType::Static;
    const bool activeB = bB->IsAwake() && typeB != BodyType::Static;
    if (!activeA && !activeB) return false;
    const bool collideA = bA->IsBullet() || typeA != BodyType::Dynamic;
    const bool collideB = bB->IsBullet() || typeB != BodyType::Dynamic;
    if (!collideA && !collideB) return false;

    // Earlier sub-steps may have left the bodies at different times within the step. The one that
    // lags is advanced to the later Alpha0, so that both sweeps start at the same moment.
    Fixed alpha0 = bA->Sweep.Alpha0;
    if (bA->Sweep.Alpha0 < bB->Sweep.Alpha0) {
        alpha0 = bB->Sweep.Alpha0;
        bA->Sweep.Advance(alpha0);
    } else if (bB->Sweep.Alpha0 < bA->Sweep.Alpha0) {
        alpha0 = bA->Sweep.Alpha0;
        bB->Sweep.Advance(alpha0);
    }

    Collision::ToiInput input;
    input.ProxyA.Set(*fA->Shape, c->ChildIndexA);
    input.ProxyB.Set(*fB->Shape, c->ChildIndexB);
    input.SweepA = bA->Sweep;
    input.SweepB = bB->Sweep;
    input.Tmax = Fixed(1);
    Collision::ToiOutput output;
    Collision::TimeOfImpact::ComputeTimeOfImpact(output, input, &ToiProfile, &GJkProfile);

    const Fixed beta = output.Time;
    if (output.State == Collision::ToiState::Touching) {
        // Beta covers just the interval that is left, so it is mapped back to the full step:
        // alpha0 = 0.5 and beta = 0.5 give 0.5 + 0.5 * 0.5 = 0.75.
        alpha = Min(alpha0 + (Fixed(1) - alpha0) * beta, Fixed(1));
    } else {
        // One means no impact before the step ends, and FindMinToiContact does not pick such a
        // contact. The result is cached too, which saves asking again in the next search.
        alpha = Fixed(1);
    }
    c->Toi = alpha;
    c->SetFlag(ContactFlag::ToiFlag);
    return true;
}

Contact* World::FindMinToiContact(Fixed& minAlpha) {
    Contact* minContact = nullptr;
    minAlpha = Fixed(1);
    if (_toiCandidateFilterChanges != _toiFilterChanges) GatherToiCandidates(false);
    for (size_t ci = 0; ci < _toiCandidates.size(); ++ci) {
        Contact* c = _toiCandidates[ci];
        if (!c->IsEnabled()) continue;
        // Stops a pair that keeps colliding from using up the step without end; for the rest of
        // the step it is left out of the search.
        if (c->ToiCount > Settings::MaxSubSteps) continue;
        Fixed alpha = Fixed(1);
        if (!ContactToi(c, alpha)) continue;
        // The strict comparison lets the earlier candidate win a tie, so the choice follows list
        // order. It also means a returned contact has an alpha below one.
        if (alpha < minAlpha) {
            minContact = c;
            minAlpha = alpha;
        }
    }
    return minContact;
}

// Adds to the island the contacts touching this body at minAlpha, along with the bodies at their
// far side. It looks one contact deep and does not go on from the bodies it adds. Pairs of dynamic
// non-bullets are left out, as in the search.
void World::AddToiNeighbours(Island& island, Body* body, Fixed minAlpha) {
    const int bodyCapacity = 2 * Settings::MaxToiContacts;
    const int contactCapacity = Settings::MaxToiContacts;
    for (ContactEdge* ce = body->ContactEdges.First; ce != nullptr; ce = ce->Next) {
        // These limits match the sizes that SolveTOI passed to Setup. Checking both before each
        // contact ensures room for the one contact and one body an iteration can add; neighbours
        // beyond them are left out of this sub-step.
        if (island.BodyCount == bodyCapacity) break;
        if (island.ContactCount == contactCapacity) break;
        Contact* contact = ce->Contact;
        if (contact->HasFlag(ContactFlag::IslandFlag)) continue;
        Body* other = ce->Other;
        if (other->BodyType() == BodyType::Dynamic && !body->IsBullet() && !other->IsBullet()) continue;
        if (contact->IsSensor()) continue;

        const Common::Sweep backup = other->Sweep;
        // A body already in the island has been brought to minAlpha, so it must not be advanced
        // again.
        if (!other->HasFlag(BodyFlags::Island)) other->Advance(minAlpha);
        contact->Update(ContactManager->ContactListener, &GJkProfile);
        if (!contact->IsEnabled() || !contact->IsTouching()) {
            // The trial move is undone when there is no touch. The transform is derived from the
            // sweep, so it has to be synchronized as well.
            other->Sweep = backup;
            other->SynchronizeTransform();
            continue;
        }
        contact->SetFlag(ContactFlag::IslandFlag);
        island.Add(contact);
        if (other->HasFlag(BodyFlags::Island)) continue;
        other->SetFlag(BodyFlags::Island);
        if (other->BodyType() != BodyType::Static) other->SetIsAwake(true);
        island.Add(other);
    }
}

// Frees the island's bodies for the next sub-step, drops impact times that the movement made
// stale, and adds newly found contacts to the candidate list.
void World::FinishToiSubStep(Island& island) {
    for (int i = 0; i < island.BodyCount; ++i) {
        Body* body = island.Bodies[static_cast<size_t>(i)];
        body->UnsetFlag(BodyFlags::Island);
        if (body->BodyType() != BodyType::Dynamic) continue;
        body->SynchronizeFixtures();
        // The cached times belong to the old path of this body. Clearing ToiFlag makes ContactToi
        // compute them again from the new sweep.
        for (ContactEdge* ce = body->ContactEdges.First; ce != nullptr; ce = ce->Next)
            ce->Contact->UnsetFlag(ContactFlag::ToiFlag | ContactFlag::IslandFlag);
    }
    // New contacts join at the list head, as in the contact list.
    Contact* const oldHead = ContactManager->ContactList;
    ContactManager->FindNewContacts();
    if (ContactManager->ContactList == oldHead) return;
    size_t added = 0;
    for (Contact* c = ContactManager->ContactList; c != oldHead; c = c->Next) added += MayHaveToi(c) ? 1 : 0;
    if (added == 0) return;
    std::vector<Contact*>& candidates = _toiCandidates;
    // Opens a gap of empty slots at the front. The next loop applies the same test to the same
    // contacts, so it fills exactly that many: two accepted contacts take slots 0 and 1, and no
    // null is left for the search.
    candidates.insert(candidates.begin(), added, nullptr);
    size_t at = 0;
    for (Contact* c = ContactManager->ContactList; c != oldHead; c = c->Next)
        if (MayHaveToi(c)) candidates[at++] = c;
}

// Repeatedly takes the earliest impact, moves its two bodies to that moment, and solves a small
// island around them for the rest of the step. It ends when no impact is left before the end of
// the step, or after one sub-step when SubStepping is set.
void World::SolveTOI(const TimeStep& step) {
    Island& island = _solveToiIsland;
    island.Setup(2 * Settings::MaxToiContacts, Settings::MaxToiContacts, 0, ContactManager->ContactListener);

    // The search visits only the contacts that can have a time of impact (in
    // contact-list order). Body types cannot change while the world is
    // locked; bullet and sensor changes (from listeners) gather the list again.
    if (_stepComplete) {
        // Skipped when resuming a step that stopped after a sub-step, because the bodies must keep
        // the Alpha0 they had reached.
        for (const auto& b : BodyList) {
            b->UnsetFlag(BodyFlags::Island);
            b->Sweep.Alpha0 = Fixed(0);
        }
    }
    GatherToiCandidates(_stepComplete);

    for (;;) {
        Fixed minAlpha;
        Contact* minContact = FindMinToiContact(minAlpha);
        // An impact within ten epsilons of the end is treated as none, since practically no time
        // would be left to solve.
        if (minContact == nullptr || Fixed(1) - Fixed(10) * Settings::Epsilon < minAlpha) {
            _stepComplete = true;
            break;
        }

        Fixture* fA = minContact->FixtureA;
        Fixture* fB = minContact->FixtureB;
        Body* bA = fA->Body;
        Body* bB = fB->Body;
        // Kept because the impact may turn out not to touch, or a listener may disable the contact
        // during Update; both bodies then return to their old sweeps.
        const Common::Sweep backup1 = bA->Sweep;
        const Common::Sweep backup2 = bB->Sweep;
        bA->Advance(minAlpha);
        bB->Advance(minAlpha);

        minContact->Update(ContactManager->ContactListener, &GJkProfile);
        // The cached time has now been used. ToiCount goes up even if the contact is rejected
        // below, so failed attempts count towards the limit too.
        minContact->UnsetFlag(ContactFlag::ToiFlag);
        ++minContact->ToiCount;

        if (!minContact->IsEnabled() || !minContact->IsTouching()) {
            // The search skips disabled contacts, so the loop moves on to another instead of
            // finding this one again.
            minContact->SetEnabled(false);
            bA->Sweep = backup1;
            bB->Sweep = backup2;
            bA->SynchronizeTransform();
            bB->SynchronizeTransform();
            continue;
        }

        bA->SetIsAwake(true);
        bB->SetIsAwake(true);

        island.Clear();
        island.Add(bA);
        island.Add(bB);
        island.Add(minContact);
        bA->SetFlag(BodyFlags::Island);
        bB->SetFlag(BodyFlags::Island);
        minContact->SetFlag(ContactFlag::IslandFlag);
        for (Body* body : {bA, bB}) {
            if (body->BodyType() == BodyType::Dynamic) AddToiNeighbours(island, body, minAlpha);
        }

        TimeStep subStep;
        // Covers what is left after the impact: with dt = 1/60 and minAlpha = 1/4 it is 3/4 * 1/60
        // = 1/80.
        subStep.Dt = (Fixed(1) - minAlpha) * step.Dt;
        subStep.InvDt = Fixed(1) / subStep.Dt;
        subStep.DtRatio = Fixed(1);
        subStep.PositionIterations = 20;
        subStep.VelocityIterations = step.VelocityIterations;
        subStep.WarmStarting = false;
        // The two indexes tell the island which of its bodies are the pair that collided; Add must
        // have run for both by this point.
        island.SolveTOI(subStep, bA->IslandIndex, bB->IslandIndex);
        FinishToiSubStep(island);

        if (SubStepping) {
            _stepComplete = false;
            break;
        }
    }
    island.Reset();
}

void World::QueryAABB(IQueryCallback* callback, const AABB& aabb) {
    if (callback == nullptr) throw Corvane::Platform::ArgumentNullException("Value cannot be null.", "callback");
    QueryAdapter adapter(*ContactManager->BroadPhase, callback);
    ContactManager->BroadPhase->Query(adapter, aabb);
}

void World::RayCast(IRayCastCallback* callback, FixedVector2 point1, FixedVector2 point2) {
    if (callback == nullptr) throw Corvane::Platform::ArgumentNullException("Value cannot be null.", "callback");
    RayCastAdapter adapter(*ContactManager->BroadPhase, callback);
    Collision::RayCastInput input;
    input.MaxFraction = Fixed(1);
    input.P1 = point1;
    input.P2 = point2;
    ContactManager->BroadPhase->RayCast(adapter, input);
}

void World::ShiftOrigin(FixedVector2 newOrigin) {
    if (_isLocked) return;
    for (const auto& b : BodyList) {
        // The transform and both ends of the sweep shift together, so the motion between C0 and C
        // is unchanged. With newOrigin (100, 0), a body at (105, 0) ends up at (5, 0). Joints and
        // the broad phase must get the same shift or they would disagree with the bodies.
        b->Transform.Position -= newOrigin;
        b->Sweep.C0 -= newOrigin;
        b->Sweep.C -= newOrigin;
    }
    for (const auto& j : JointList) j->ShiftOrigin(newOrigin);
    ContactManager->BroadPhase->ShiftOrigin(newOrigin);
}

int World::ProxyCount() const { return ContactManager->BroadPhase->GetProxyCount(); }
int World::TreeHeight() const { return ContactManager->BroadPhase->GetTreeHeight(); }
int World::TreeBalance() const { return ContactManager->BroadPhase->GetTreeBalance(); }
Fixed World::TreeQuality() const { return ContactManager->BroadPhase->GetTreeQuality(); }

void World::Dispose() {
    // The step still uses its bodies and contacts; free them once it ends.
    if (_isLocked) {
        _disposeRequested = true;
        return;
    }
    int expected = 0;
    // The atomic exchange lets one caller through; later calls, such as the destructor's after an
    // explicit Dispose, return here.
    if (!_disposed.compare_exchange_strong(expected, 1)) return;
    // Bodies are flagged so that holders see them destroyed instead of
    // following a link into a freed world.
    for (const auto& b : BodyList) {
        b->HasNode = false;
        b->Dispose();
    }
    for (const auto& j : JointList) {
        j->EdgeA.Dispose();
        j->EdgeB.Dispose();
    }
    BodyList.clear();
    JointList.clear();
    bodyConstraints.clear();
    _deferred.clear();
    ContactManager->Dispose();
    DestructionListener = nullptr;
    Drawer = nullptr;
}

void World::Dump() {
    using Common::DumpLogger;
    DumpLogger::Log("gravity = (" + Gravity.x.ToString() + ", " + Gravity.y.ToString() + ");");
    DumpLogger::Log("bodies  = " + std::to_string(BodyCount()) + ";");
    DumpLogger::Log("joints  = " + std::to_string(JointCount()) + ";");
    int i = 0;
    // IslandIndex is borrowed to number the bodies for the dump. SolveTOI reads the same field, so
    // keep this call outside a step.
    for (const auto& b : BodyList) b->IslandIndex = i++;
    i = 0;
    for (const auto& j : JointList) j->Index = i++;
    // Gear joints wait for the second pass, because a gear is built from two other joints and
    // those should come first in the output.
    for (const auto& j : JointList) {
        if (j->JointType() == Joints::JointType::GearJoint) continue;
        DumpLogger::Log("{");
        j->Dump();
        DumpLogger::Log("}");
    }
    for (const auto& j : JointList) {
        if (j->JointType() != Joints::JointType::GearJoint) continue;
        DumpLogger::Log("{");
        j->Dump();
        DumpLogger::Log("}");
    }
}

void World::DrawShape(Fixture& fixture, const Common::Transform& xf, Common::Color color) {
    if (Drawer == nullptr) return;
    using namespace Collision::Shapes;
    using Common::MathUtils;
    Shape& shape = *fixture.Shape;
    switch (shape.ShapeType()) {
        case ShapeType::Circle: {
            auto& circle = static_cast<CircleShape&>(shape);
            const FixedVector2 center = MathUtils::Mul(xf, circle.Position);
            // The body's x axis, turned with it, lets the drawn circle show its rotation.
            const FixedVector2 axis = MathUtils::Mul(xf.Rotation, FixedVector2(Fixed(1), Fixed(0)));
            Drawer->DrawSolidCircle(center, circle.Radius(), axis, color);
            break;
        }
        case ShapeType::Edge: {
            auto& edge = static_cast<EdgeShape&>(shape);
            Drawer->DrawSegment(MathUtils::Mul(xf, edge.Vertex1), MathUtils::Mul(xf, edge.Vertex2), color);
            break;
        }
        case ShapeType::Chain: {
            auto& chain = static_cast<ChainShape&>(shape);
            if (chain.Vertices.empty()) break;
            FixedVector2 v1 = MathUtils::Mul(xf, chain.Vertices[0]);
            // Each end point becomes the next start, so a vertex is transformed once; four
            // vertices give three segments.
            for (int i = 1; i < chain.Count; ++i) {
                const FixedVector2 v2 = MathUtils::Mul(xf, chain.Vertices[i]);
                Drawer->DrawSegment(v1, v2, color);
                v1 = v2;
            }
            break;
        }
        case ShapeType::Polygon: {
            auto& poly = static_cast<PolygonShape&>(shape);
            // A fixed stack buffer, which relies on poly.Count not exceeding MaxPolygonVertices.
            FixedVector2 vertices[Settings::MaxPolygonVertices];
            for (int i = 0; i < poly.Count; ++i) vertices[i] = MathUtils::Mul(xf, poly.Vertices[i]);
            Drawer->DrawSolidPolygon(vertices, poly.Count, color);
            break;
        }
        default:
            break;
    }
}

void World::DebugDraw() {
    if (Drawer == nullptr) return;
    using Common::Color;
    using Common::DrawFlag;
    const DrawFlag flags = Drawer->Flags();
    auto has = [&](DrawFlag f) { return (flags & f) == f; };
    if (has(DrawFlag::DrawShape)) {
        for (const auto& b : BodyList) {
            const Common::Transform xf = b->GetTransform();
            for (const auto& f : b->Fixtures) {
                Color color;
                // The first match wins, so a disabled body gets this colour whatever its type, and
                // the sleeping colour is left to dynamic bodies.
                if (!b->IsEnabled()) color = Color::FromArgb(128, 128, 77);
                else if (b->BodyType() == BodyType::Static) color = Color::FromArgb(128, 230, 128);
                else if (b->BodyType() == BodyType::Kinematic) color = Color::FromArgb(128, 128, 230);
                else if (!b->IsAwake()) color = Color::FromArgb(153, 153, 153);
                else color = Color::FromArgb(230, 179, 179);
                DrawShape(*f, xf, color);
            }
        }
    }
    if (has(DrawFlag::DrawJoint)) {
        for (const auto& j : JointList) j->Draw(*Drawer);
    }
    if (has(DrawFlag::DrawPair)) {
        const Color color = Color::FromArgb(77, 230, 230);
        // Walks the whole contact list without testing for touch, so pairs whose shapes are still
        // apart get a line too.
        for (Contact* c = ContactManager->ContactList; c != nullptr; c = c->Next) {
            const AABB a = c->FixtureA->GetAABB(c->ChildIndexA);
            const AABB b = c->FixtureB->GetAABB(c->ChildIndexB);
            Drawer->DrawSegment(a.GetCenter(), b.GetCenter(), color);
        }
    }
    if (has(DrawFlag::DrawAABB)) {
        const Color color = Color::FromArgb(230, 77, 230);
        for (const auto& b : BodyList) {
            if (!b->IsEnabled()) continue;
            for (const auto& f : b->Fixtures) {
                for (int i = 0; i < f->ProxyCount; ++i) {
                    AABB aabb;
                    // This is the box stored in the broad phase, not one computed from the shape,
                    // so the drawing shows what pair finding works with.
                    ContactManager->BroadPhase->GetFatAABB(f->Proxies[static_cast<size_t>(i)].ProxyId, aabb);
                    FixedVector2 vs[4] = {aabb.LowerBound, FixedVector2(aabb.UpperBound.x, aabb.LowerBound.y),
                                          aabb.UpperBound, FixedVector2(aabb.LowerBound.x, aabb.UpperBound.y)};
                    Drawer->DrawPolygon(vs, 4, color);
                }
            }
        }
    }
    if (has(DrawFlag::DrawCenterOfMass)) {
        for (const auto& b : BodyList) {
            Common::Transform xf = b->GetTransform();
            // Keeps the body's rotation but moves the axes to the centre of mass, which can lie
            // away from the body's origin.
            xf.Position = b->GetWorldCenter();
            Drawer->DrawTransform(xf);
        }
    }
}

}  // namespace Ostrel::Physics2D::Dynamics
