#include "physics/dynamics/contacts/contact_manager.h"

#include <string>

#include "platform/base/errors.h"

namespace Ostrel::Physics2D::Dynamics {

using Collision::Shapes::ShapeType;
using Contacts::Contact;
using Contacts::ContactFlag;
using Contacts::ContactKind;

namespace {

struct ContactRegister {
    ContactKind Kind = ContactKind::Count;  // Count: empty cell
    bool Primary = false;
};

struct RegisterTable {
    ContactRegister Cells[4][4];
    RegisterTable() {
        Add(ContactKind::Circle, ShapeType::Circle, ShapeType::Circle);
        Add(ContactKind::PolygonAndCircle, ShapeType::Polygon, ShapeType::Circle);
        Add(ContactKind::Polygon, ShapeType::Polygon, ShapeType::Polygon);
        Add(ContactKind::EdgeAndCircle, ShapeType::Edge, ShapeType::Circle);
        Add(ContactKind::EdgeAndPolygon, ShapeType::Edge, ShapeType::Polygon);
        Add(ContactKind::ChainAndCircle, ShapeType::Chain, ShapeType::Circle);
        Add(ContactKind::ChainAndPolygon, ShapeType::Chain, ShapeType::Polygon);
    }
    void Add(ContactKind kind, ShapeType t1, ShapeType t2) {
        Cells[static_cast<int>(t1)][static_cast<int>(t2)] = {kind, true};
        if (t1 != t2) Cells[static_cast<int>(t2)][static_cast<int>(t1)] = {kind, false};
    }
};

// Immutable after construction, so sharing it between worlds shares no state.
const RegisterTable& Registers() {
    static const RegisterTable table;
    return table;
}

const char* ShapeTypeName(ShapeType t) {
    switch (t) {
        case ShapeType::Circle: return "Circle";
        case ShapeType::Edge: return "Edge";
        case ShapeType::Polygon: return "Polygon";
        case ShapeType::Chain: return "Chain";
        default: return "TypeCount";
    }
}

std::unique_ptr<Contact> MakeContact(ContactKind kind) {
    switch (kind) {
        case ContactKind::Circle: return std::make_unique<Contacts::CircleContact>();
        case ContactKind::PolygonAndCircle: return std::make_unique<Contacts::PolygonAndCircleContact>();
        case ContactKind::Polygon: return std::make_unique<Contacts::PolygonContact>();
        case ContactKind::EdgeAndCircle: return std::make_unique<Contacts::EdgeAndCircleContact>();
        case ContactKind::EdgeAndPolygon: return std::make_unique<Contacts::EdgeAndPolygonContact>();
        case ContactKind::ChainAndCircle: return std::make_unique<Contacts::ChainAndCircleContact>();
        case ContactKind::ChainAndPolygon: return std::make_unique<Contacts::ChainAndPolygonContact>();
        default: throw Corvane::Platform::ArgumentOutOfRangeException("Specified argument was out of the range of valid values.", "kind");
    }
}

constexpr size_t kPoolCapacity = 256;

}  // namespace

DefaultContactFilter& ContactManager::SharedDefaultContactFilter() {
    static DefaultContactFilter filter;
    return filter;
}

ContactManager::ContactManager()
    : BroadPhase(std::make_unique<Collision::BroadPhase>()), ContactFilter(&SharedDefaultContactFilter()) {
    (void)Registers();
    for (auto& pool : _pools) {
        pool.Owned.reserve(kPoolCapacity);
        pool.Free.reserve(kPoolCapacity);
    }
}

ContactManager::~ContactManager() { Dispose(); }

Contact* ContactManager::Get(ContactKind kind) {
    Pool& pool = _pools[static_cast<size_t>(kind)];
    if (!pool.Free.empty()) {
        Contact* c = pool.Free.back();
        pool.Free.pop_back();
        return c;
    }
    pool.Owned.push_back(MakeContact(kind));
    return pool.Owned.back().get();
}

void ContactManager::Return(Contact* contact) {
    contact->Reset();
    Pool& pool = _pools[static_cast<size_t>(contact->Kind())];
    pool.Free.push_back(contact);
}

void ContactManager::AddPairCallback(void* proxyUserDataA, void* proxyUserDataB) {
    auto* proxyA = static_cast<FixtureProxy*>(proxyUserDataA);
    auto* proxyB = static_cast<FixtureProxy*>(proxyUserDataB);
    if (proxyA == nullptr || proxyB == nullptr) throw Corvane::Platform::InvalidCastException();

    Fixture* fixtureA = proxyA->Fixture;
    Fixture* fixtureB = proxyB->Fixture;
    const int indexA = proxyA->ChildIndex;
    const int indexB = proxyB->ChildIndex;
    Body* bodyA = fixtureA->Body;
    Body* bodyB = fixtureB->Body;

    if (bodyA == bodyB) return;
    const std::shared_ptr<Body> parentA = bodyA->ParentBody.lock();
    const std::shared_ptr<Body> parentB = bodyB->ParentBody.lock();
    const Body* rootA = parentA ? parentA.get() : bodyA;
    const Body* rootB = parentB ? parentB.get() : bodyB;
    if (rootA == rootB) return;

    for (ContactEdge* edge = bodyB->ContactEdges.First; edge != nullptr; edge = edge->Next) {
        const Contact* c = edge->Contact;
        const Fixture* fA = c->FixtureA;
        const Fixture* fB = c->FixtureB;
        const int iA = c->ChildIndexA;
        const int iB = c->ChildIndexB;
        if (fA == fixtureA && fB == fixtureB && iA == indexA && iB == indexB) return;
        if (fA == fixtureB && fB == fixtureA && iA == indexB && iB == indexA) return;
    }

    if (!bodyB->ShouldCollide(bodyA)) return;
    if (ContactFilter != nullptr && !ContactFilter->ShouldCollide(fixtureA, fixtureB)) return;

    Contact* c = CreateContact(fixtureA, indexA, fixtureB, indexB);

    c->Prev = nullptr;
    c->Next = ContactList;
    if (ContactList != nullptr) ContactList->Prev = c;
    ContactList = c;
    ++_contactCount;

    Body* ownerA = c->FixtureA->Body;
    Body* ownerB = c->FixtureB->Body;
    c->NodeA.Contact = c;
    c->NodeA.Other = ownerB;
    ownerA->ContactEdges.PushFront(&c->NodeA);
    c->NodeB.Contact = c;
    c->NodeB.Other = ownerA;
    ownerB->ContactEdges.PushFront(&c->NodeB);
}

void ContactManager::FindNewContacts() { BroadPhase->UpdatePairs(*this); }

void ContactManager::Destroy(Contact* c) {
    Fixture* fixtureA = c->FixtureA;
    Fixture* fixtureB = c->FixtureB;
    Body* bodyA = fixtureA->Body;
    Body* bodyB = fixtureB->Body;
    if (c->IsTouching() && ContactListener != nullptr) ContactListener->EndContact(c);

    if (c->Prev != nullptr) c->Prev->Next = c->Next; else ContactList = c->Next;
    if (c->Next != nullptr) c->Next->Prev = c->Prev;
    c->Prev = c->Next = nullptr;
    --_contactCount;

    bodyA->ContactEdges.Remove(&c->NodeA);
    bodyB->ContactEdges.Remove(&c->NodeB);
    DestroyContact(c);
}

Contact* ContactManager::CreateContact(Fixture* fixtureA, int indexA, Fixture* fixtureB, int indexB) {
    const ShapeType typeA = fixtureA->ShapeType();
    const ShapeType typeB = fixtureB->ShapeType();
    const ContactRegister& reg = Registers().Cells[static_cast<int>(typeA)][static_cast<int>(typeB)];
    if (reg.Kind == ContactKind::Count) {
        throw Corvane::Platform::NullReferenceException(std::string(ShapeTypeName(typeA)) + " can not contact to " +
                                                        ShapeTypeName(typeB));
    }
    Contact* c = Get(reg.Kind);
    if (reg.Primary) c->Initialize(fixtureA, indexA, fixtureB, indexB);
    else c->Initialize(fixtureB, indexB, fixtureA, indexA);
    return c;
}

void ContactManager::DestroyContact(Contact* contact) {
    if (contact->Manifold.PointCount > 0 && !contact->FixtureA->IsSensor() && !contact->FixtureB->IsSensor()) {
        contact->FixtureA->Body->SetIsAwake(true);
        contact->FixtureB->Body->SetIsAwake(true);
    }
    Return(contact);
}

void ContactManager::Collide() {
    Contact* c = ContactList;
    while (c != nullptr) {
        Contact* next = c->Next;
        Fixture* fixtureA = c->FixtureA;
        Fixture* fixtureB = c->FixtureB;
        const int indexA = c->ChildIndexA;
        const int indexB = c->ChildIndexB;
        Body* bodyA = fixtureA->Body;
        Body* bodyB = fixtureB->Body;

        if (c->HasFlag(ContactFlag::FilterFlag)) {
            if (!bodyB->ShouldCollide(bodyA) ||
                (ContactFilter != nullptr && !ContactFilter->ShouldCollide(fixtureA, fixtureB))) {
                Destroy(c);
                c = next;
                continue;
            }
            c->UnsetFlag(ContactFlag::FilterFlag);
        }

        const bool activeA = bodyA->IsAwake() && bodyA->BodyType() != BodyType::Static;
        const bool activeB = bodyB->IsAwake() && bodyB->BodyType() != BodyType::Static;
        if (!activeA && !activeB) {
            c = next;
            continue;
        }

        const int proxyIdA = fixtureA->Proxies[static_cast<size_t>(indexA)].ProxyId;
        const int proxyIdB = fixtureB->Proxies[static_cast<size_t>(indexB)].ProxyId;
        if (!BroadPhase->TestOverlap(proxyIdA, proxyIdB)) {
            Destroy(c);
            c = next;
            continue;
        }
        c->Update(ContactListener, Profile);
        c = next;
    }
}

void ContactManager::Dispose() {
    int expected = 0;
    if (_disposed != expected) return;
    _disposed = 1;
    if (BroadPhase) BroadPhase->Dispose();
    BroadPhase.reset();
    ContactList = nullptr;
    _contactCount = 0;
    ContactFilter = nullptr;
    ContactListener = nullptr;
}

}  // namespace Ostrel::Physics2D::Dynamics
