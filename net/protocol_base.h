// The process-wide protocol table: which message type belongs to which tag,
// and which request and response types a tag has.
//
//   ProtocolBase::Protocol().SetResponse<S2C_versionInfo::response>(104);
//   int tag = ProtocolBase::Protocol().GetTag(msg);          // KeyNotFoundException if unknown
//   auto rsp = ProtocolBase::Protocol().GenResponse(104, body, offset, length);
//
// Safe from any thread. Registration takes a writer lock; once the table is
// frozen (after start-up) it refuses registration and lookups take no lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <shared_mutex>
#include <typeindex>
#include <typeinfo>

#include "core/memory_pool.h"
#include "net/sproto_type_base.h"

namespace Sproto {

class ProtocolFunctionDictionary {
public:
    using Factory = std::shared_ptr<SprotoTypeBase> (*)();

    template <class T>
    void SetProtocol(int tag) {
        std::unique_lock lock(m_lock);
        RefuseWhenFrozen();
        m_tags[std::type_index(typeid(T))] = tag;
        m_meta[tag];
    }
    template <class T>
    void SetRequest(int tag) {
        std::unique_lock lock(m_lock);
        RefuseWhenFrozen();
        m_meta[tag].Request = &Make<T>;
    }
    template <class T>
    void SetResponse(int tag) {
        std::unique_lock lock(m_lock);
        RefuseWhenFrozen();
        m_meta[tag].Response = &Make<T>;
    }

    // Later registrations throw InvalidOperationException.
    void Freeze() { m_frozen.store(true, std::memory_order_release); }
    bool IsFrozen() const { return m_frozen.load(std::memory_order_acquire); }

    int GetTag(const std::type_info& type) const;
    int GetTag(const SprotoTypeBase& message) const { return GetTag(typeid(message)); }
    // A pooled object of the tag's response type decoded from buffer[offset .. length),
    // or null when the tag has none.
    std::shared_ptr<SprotoTypeBase> GenResponse(int tag, const std::uint8_t* buffer, int offset, int length) const;
    std::shared_ptr<SprotoTypeBase> GenRequest(int tag, const std::uint8_t* buffer, int offset, int length) const;

private:
    struct MetaInfo {
        Factory Request = nullptr;
        Factory Response = nullptr;
    };
    template <class T>
    static std::shared_ptr<SprotoTypeBase> Make() {
        return Corvane::Runtime::MemoryPool::Acquire<T>();
    }
    static std::shared_ptr<SprotoTypeBase> Gen(Factory f, const std::uint8_t* buffer, int offset, int length);
    void RefuseWhenFrozen() const;
    // A reader lock until the table is frozen; none afterwards.
    std::shared_lock<std::shared_mutex> ReadLock() const;
    const MetaInfo& Meta(int tag) const;

    mutable std::shared_mutex m_lock;
    std::atomic<bool> m_frozen{false};
    std::map<std::type_index, int> m_tags;
    std::map<int, MetaInfo> m_meta;
};

class ProtocolBase {
public:
    virtual ~ProtocolBase() = default;
    static ProtocolFunctionDictionary& Protocol();
};

}  // namespace Sproto
