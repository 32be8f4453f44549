// ContactManager: a world's broad phase, contact list and contact pools.
// Creates contacts from new broad-phase pairs, updates them once per step,
// destroys them when their boxes separate or filtering fails, and reports
// touching to the listener. Each world has its own manager, so two worlds
// never share contacts.
//
//   manager.FindNewContacts();   // new pairs -> contacts
//   manager.Collide();           // update every contact
//
// A shape pair without a factory (edge-edge, edge-chain, chain-chain) throws
// NullReferenceException("Edge can not contact to Edge").
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "physics/collision/broad_phase.h"
#include "physics/dynamics/contacts/contact.h"
#include "physics/dynamics/world_callbacks.h"

namespace Ostrel::Physics2D::Dynamics {

class ContactManager final : public Internal::IAddPairCallback {
public:
    ContactManager();
    ~ContactManager() override;
    ContactManager(const ContactManager&) = delete;
    ContactManager& operator=(const ContactManager&) = delete;

    // The shared stateless default filter.
    static DefaultContactFilter& SharedDefaultContactFilter();

    std::unique_ptr<Collision::BroadPhase> BroadPhase;
    IContactFilter* ContactFilter;
    // Newest first.
    Contacts::Contact* ContactList = nullptr;
    IContactListener* ContactListener = nullptr;
    Collision::GJkProfile* Profile = nullptr;

    int ContactCount() const { return _contactCount; }

    // Broad-phase pair callback; both arguments are fixture proxies.
    void AddPairCallback(void* proxyUserDataA, void* proxyUserDataB) override;
    void FindNewContacts();
    void Collide();
    void Destroy(Contacts::Contact* contact);
    Contacts::Contact* CreateContact(Fixture* fixtureA, int indexA, Fixture* fixtureB, int indexB);
    void DestroyContact(Contacts::Contact* contact);
    void Dispose();

private:
    struct PoolBlock {
        virtual ~PoolBlock() = default;
    };
    // Contacts live in blocks of one kind (each new block doubles the pool),
    // so that a step walks neighbouring memory.
    struct Pool {
        std::vector<std::unique_ptr<PoolBlock>> Blocks;
        std::vector<Contacts::Contact*> Free;
        size_t Total = 0;
    };
    template <class T>
    struct TypedBlock;
    void Grow(Contacts::ContactKind kind);
    Contacts::Contact* Get(Contacts::ContactKind kind);
    void Return(Contacts::Contact* contact);

    std::array<Pool, static_cast<size_t>(Contacts::ContactKind::Count)> _pools;
    int _contactCount = 0;
    int _disposed = 0;
};

}  // namespace Ostrel::Physics2D::Dynamics
