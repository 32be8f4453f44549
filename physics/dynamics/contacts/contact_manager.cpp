/*
 * Keeps the contact set in step with the broad phase. FindNewContacts hands the manager to the
 * broad phase, whose pairs arrive in AddPairCallback; that rejects pairs that must not meet,
 * builds a contact through CreateContact and links it into the contact list and both bodies' edge
 * lists. Collide then walks the list and updates each contact, skips it or passes it to Destroy,
 * which unlinks it and returns it to its pool. Contact objects are reused by kind, so a pointer
 * must not be used after Destroy.
 */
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

// Both axes are indexed by the numeric ShapeType, so the four shape types must stay within 0 to 3.
// A cell without an Add call keeps ContactKind::Count, which CreateContact turns into an
// exception.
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
    // Fills a cell and its mirror. PolygonAndCircle is primary at [Polygon][Circle] but not at
    // [Circle][Polygon], which tells CreateContact to swap the fixtures. Equal types share one
    // cell, where a mirror write would turn true into false.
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

constexpr size_t kFirstBlock = 256;

}  // namespace

DefaultContactFilter& ContactManager::SharedDefaultContactFilter() {
    static DefaultContactFilter filter;
    return filter;
}

template <class T>
struct ContactManager::TypedBlock final : ContactManager::PoolBlock {
    // Sized once and not resized afterwards, because the free list, the contact list and the body
    // edges all point into these elements.
    explicit TypedBlock(size_t n) : Items(n) {}
    std::vector<T> Items;
};

// Touches the register table here so that it is built before the first contact is needed.
ContactManager::ContactManager()
    : BroadPhase(std::make_unique<Collision::BroadPhase>()), ContactFilter(&SharedDefaultContactFilter()) {
    (void)Registers();
}

// Called by Get when the free list is empty. The first block holds 256 contacts and each later one
// as many as the pool already has, so Total runs 256, 512, 1024.
void ContactManager::Grow(ContactKind kind) {
    Pool& pool = _pools[static_cast<size_t>(kind)];
    const size_t n = pool.Total == 0 ? kFirstBlock : pool.Total;
    auto add = [&](auto block) {
        pool.Free.reserve(pool.Total + n);
        // Reversed, so that contacts are handed out in memory order.
        for (size_t i = n; i-- > 0;) pool.Free.push_back(&block->Items[i]);
        pool.Blocks.push_back(std::move(block));
    };
    // The class chosen for a kind must report that same Kind(), because Return uses it to find the
    // pool again.
    switch (kind) {
        case ContactKind::Circle: add(std::make_unique<TypedBlock<Contacts::CircleContact>>(n)); break;
        case ContactKind::PolygonAndCircle: add(std::make_unique<TypedBlock<Contacts::PolygonAndCircleContact>>(n)); break;
        case ContactKind::Polygon: add(std::make_unique<TypedBlock<Contacts::PolygonContact>>(n)); break;
        case ContactKind::EdgeAndCircle: add(std::make_unique<TypedBlock<Contacts::EdgeAndCircleContact>>(n)); break;
        case ContactKind::EdgeAndPolygon: add(std::make_unique<TypedBlock<Contacts::EdgeAndPolygonContact>>(n)); break;
        case ContactKind::ChainAndCircle: add(std::make_unique<TypedBlock<Contacts::ChainAndCircleContact>>(n)); break;
        case ContactKind::ChainAndPolygon: add(std::make_unique<TypedBlock<Contacts::ChainAndPolygonContact>>(n)); break;
        default: throw Corvane::Platform::ArgumentOutOfRangeException("Specified argument was out of the range of valid values.", "kind");
    }
    pool.Total += n;
}

ContactManager::~ContactManager() { Dispose(); }

Contact* ContactManager::Get(ContactKind kind) {
    Pool& pool = _pools[static_cast<size_t>(kind)];
    if (pool.Free.empty()) Grow(kind);
    Contact* c = pool.Free.back();
    pool.Free.pop_back();
    return c;
}

// The contact must already be out of every list, as the next Get of its kind hands it out again.
// Kind() is read after Reset, so Reset must leave it intact.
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
    // A body with a parent counts as that parent, so a child meets neither its parent nor a
    // sibling: for two children of P both roots are P. Only one level is followed.
    const std::shared_ptr<Body> parentA = bodyA->ParentBody.lock();
    const std::shared_ptr<Body> parentB = bodyB->ParentBody.lock();
    const Body* rootA = parentA ? parentA.get() : bodyA;
    const Body* rootB = parentB ? parentB.get() : bodyB;
    if (rootA == rootB) return;

    // Looks for an existing contact of this child pair. Both orders are compared, since
    // CreateContact may have stored the fixtures swapped.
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

    // This throws for a shape pair without a contact kind, at a point where no list has been
    // changed.
    Contact* c = CreateContact(fixtureA, indexA, fixtureB, indexB);

    c->Prev = nullptr;
    c->Next = ContactList;
    if (ContactList != nullptr) ContactList->Prev = c;
    ContactList = c;
    ++_contactCount;

    // The owners are read back from the contact because its FixtureA may be the callback's
    // fixtureB. NodeA has to sit on the list of FixtureA's body, where Destroy removes it.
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

// The listener gets EndContact while the contact is still linked and filled in. DestroyContact
// comes last, because it resets the contact and frees it for reuse.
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
    // Checked before Get, so a refused pair takes nothing from a pool.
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
    // Bodies that were pressing on each other are woken, since the support between them is gone.
    // This has to read the manifold before Return resets the contact.
    if (contact->Manifold.PointCount > 0 && !contact->IsSensor()) {
        contact->FixtureA->Body->SetIsAwake(true);
        contact->FixtureB->Body->SetIsAwake(true);
    }
    Return(contact);
}

void ContactManager::Collide() {
    Contact* c = ContactList;
    while (c != nullptr) {
        // Saved first, because Destroy clears c->Next and puts the contact up for reuse.
        Contact* next = c->Next;
        if (next != nullptr) {
            // The list is walked in creation order, not memory order (no effect on results).
            __builtin_prefetch(next, 1);
            __builtin_prefetch(&next->Manifold, 1);
        }
        Fixture* fixtureA = c->FixtureA;
        Fixture* fixtureB = c->FixtureB;
        const int indexA = c->ChildIndexA;
        const int indexB = c->ChildIndexB;
        Body* bodyA = fixtureA->Body;
        Body* bodyB = fixtureB->Body;

        // Flagged contacts are filtered again even when both bodies sleep. The flag is cleared
        // only once the pair has passed.
        if (c->HasFlag(ContactFlag::FilterFlag)) {
            if (!bodyB->ShouldCollide(bodyA) ||
                (ContactFilter != nullptr && !ContactFilter->ShouldCollide(fixtureA, fixtureB))) {
                Destroy(c);
                c = next;
                continue;
            }
            c->UnsetFlag(ContactFlag::FilterFlag);
        }

        // A static body never counts as active, so a sleeping box on static ground is skipped and
        // keeps its last manifold.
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

// A second call returns at once, so the destructor may follow an explicit Dispose. No EndContact
// is sent here, and the contact memory stays until the pools go with the manager.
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
