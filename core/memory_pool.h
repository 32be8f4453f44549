// Per-type pools of reusable objects. Short-lived records (event records,
// event buses, state machines, network message headers) are recycled through
// here instead of being allocated each time.
//
//   auto rec = MemoryPool::Acquire<EventInfo>();   // pooled or new
//   MemoryPool::Release(std::move(rec));           // Clear() runs, object queued
//
// Safe from any thread: one lock for the table of pools, one lock per pool.
// After Release the pool owns the object; the caller must not touch it again.
// Errors are Platform::Exception with the fixed texts below.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <sys/single_threaded.h>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "platform/base/errors.h"
#include "platform/base/ring.h"
#include "platform/base/type_registry.h"

namespace Corvane::Runtime {

class MemoryCollection;

// A poolable object. Clear() returns it to its newly constructed state.
// Non-generic Acquire(type) needs the class registered (with IMemory among its
// bases) and derived from Platform::Object.
class IMemory {
public:
    IMemory() = default;
    IMemory(const IMemory&) noexcept {}
    IMemory& operator=(const IMemory&) noexcept { return *this; }
    virtual ~IMemory() = default;
    virtual void Clear() = 0;

private:
    friend class MemoryPool;
    friend class MemoryCollection;
    // Set while the object sits in a pool queue, so a second release is seen.
    // Read and written under that pool's lock only.
    bool m_InPool = false;
    // The pool that last handed the object out, valid for one table generation.
    MemoryCollection* m_Owner = nullptr;
    std::uint64_t m_OwnerGeneration = 0;
};

// Snapshot of one pool.
class MemoryPoolInfo {
public:
    MemoryPoolInfo() = default;
    MemoryPoolInfo(const Platform::TypeInfo* type, std::int32_t unusedMemoryCount, std::int32_t usingMemoryCount,
                   std::int32_t acquireMemoryCount, std::int32_t releaseMemoryCount, std::int32_t addMemoryCount,
                   std::int32_t removeMemoryCount)
        : m_Type(type),
          m_UnusedMemoryCount(unusedMemoryCount),
          m_UsingMemoryCount(usingMemoryCount),
          m_AcquireMemoryCount(acquireMemoryCount),
          m_ReleaseMemoryCount(releaseMemoryCount),
          m_AddMemoryCount(addMemoryCount),
          m_RemoveMemoryCount(removeMemoryCount) {}

    // Registered type of the pool, or null for a type that was never registered.
    const Platform::TypeInfo* Type() const { return m_Type; }
    std::int32_t UnusedMemoryCount() const { return m_UnusedMemoryCount; }
    std::int32_t UsingMemoryCount() const { return m_UsingMemoryCount; }
    std::int32_t AcquireMemoryCount() const { return m_AcquireMemoryCount; }
    std::int32_t ReleaseMemoryCount() const { return m_ReleaseMemoryCount; }
    std::int32_t AddMemoryCount() const { return m_AddMemoryCount; }
    std::int32_t RemoveMemoryCount() const { return m_RemoveMemoryCount; }

private:
    const Platform::TypeInfo* m_Type = nullptr;
    std::int32_t m_UnusedMemoryCount = 0;
    std::int32_t m_UsingMemoryCount = 0;
    std::int32_t m_AcquireMemoryCount = 0;
    std::int32_t m_ReleaseMemoryCount = 0;
    std::int32_t m_AddMemoryCount = 0;
    std::int32_t m_RemoveMemoryCount = 0;
};

enum class MemoryStrictCheckType : std::uint8_t {
    AlwaysEnable = 0,
    OnlyEnableWhenDevelopment = 1,
    OnlyEnableInEditor = 2,
    AlwaysDisable = 3,
};

using MemoryFactory = std::shared_ptr<IMemory> (*)();

// Short critical sections only: a lock that spins briefly, then yields.
class PoolLock {
public:
    void lock() noexcept {
        // While the process has one thread there is nobody to exclude; the
        // standard library's reference counts skip their atomics the same way.
        if (__libc_single_threaded) {
            m_Flag.store(true, std::memory_order_relaxed);
            return;
        }
        if (!m_Flag.exchange(true, std::memory_order_acquire)) return;
        LockSlow();
    }
    void unlock() noexcept { m_Flag.store(false, std::memory_order_release); }

private:
    void LockSlow() noexcept;
    std::atomic<bool> m_Flag{false};
};

// One pool: a FIFO of idle objects of one concrete type, with counters.
class MemoryCollection {
public:
    MemoryCollection(std::type_index cppType, const Platform::TypeInfo* memoryType, MemoryFactory factory);

    const Platform::TypeInfo* MemoryType() const { return m_MemoryType.load(std::memory_order_acquire); }
    std::type_index CppType() const { return m_CppType; }
    std::int32_t UnusedMemoryCount() const;
    std::int32_t UsingMemoryCount() const { return m_UsingMemoryCount.load(std::memory_order_relaxed); }
    std::int32_t AcquireMemoryCount() const { return m_AcquireMemoryCount.load(std::memory_order_relaxed); }
    std::int32_t ReleaseMemoryCount() const { return m_ReleaseMemoryCount.load(std::memory_order_relaxed); }
    std::int32_t AddMemoryCount() const { return m_AddMemoryCount.load(std::memory_order_relaxed); }
    std::int32_t RemoveMemoryCount() const { return m_RemoveMemoryCount.load(std::memory_order_relaxed); }

    template <class T>
    std::shared_ptr<T> Acquire() {
        if (std::type_index(typeid(T)) != m_CppType) throw Platform::Exception("Type is invalid.");
        return std::static_pointer_cast<T>(Acquire());
    }
    std::shared_ptr<IMemory> Acquire() {
        {
            std::lock_guard<PoolLock> g(m_Lock);
            Bump(m_UsingMemoryCount, 1);
            Bump(m_AcquireMemoryCount, 1);
            if (!m_Memories.Empty()) {
                std::shared_ptr<IMemory> memory = m_Memories.PopFront();
                memory->m_InPool = false;
                memory->m_Owner = this;
                memory->m_OwnerGeneration = m_Generation;
                return memory;
            }
            Bump(m_AddMemoryCount, 1);
        }
        return CreateForAcquire();
    }
    // strict: a second release throws; otherwise it is ignored.
    void Release(std::shared_ptr<IMemory>&& memory, bool strict) {
        if (strict) return ReleaseStrict(std::move(memory));
        // Clearing an idle object again is harmless; queueing it twice would
        // let two acquirers share it, so a second release stops at the lock.
        memory->Clear();
        std::lock_guard<PoolLock> g(m_Lock);
        if (memory->m_InPool) return;
        memory->m_InPool = true;
        m_Memories.PushBack(std::move(memory));
        Bump(m_ReleaseMemoryCount, 1);
        Bump(m_UsingMemoryCount, -1);
    }
    template <class T>
    void Add(std::int32_t count) {
        if (std::type_index(typeid(T)) != m_CppType) throw Platform::Exception("Type is invalid.");
        Add(count);
    }
    void Add(std::int32_t count);
    void Remove(std::int32_t count);
    void RemoveAll();

    MemoryPoolInfo Snapshot() const;
    // A factory may be learned later (a pool first made by Release).
    void LearnFactory(const Platform::TypeInfo* memoryType, MemoryFactory factory);

private:
    std::shared_ptr<IMemory> Create();
    std::shared_ptr<IMemory> CreateForAcquire();
    void ReleaseStrict(std::shared_ptr<IMemory>&& memory);
    static void Bump(std::atomic<std::int32_t>& c, std::int32_t by) {
        c.store(c.load(std::memory_order_relaxed) + by, std::memory_order_relaxed);
    }

    friend class MemoryPool;
    // Idle objects, oldest first: no allocation in steady state.
    Platform::Ring<std::shared_ptr<IMemory>> m_Memories;
    mutable PoolLock m_Lock;
    std::type_index m_CppType;
    // Learned later by a pool first made by Release: written under the lock,
    // read anywhere.
    std::atomic<const Platform::TypeInfo*> m_MemoryType;
    std::atomic<MemoryFactory> m_Factory;
    // Written under the pool's lock only, read anywhere.
    std::atomic<std::int32_t> m_UsingMemoryCount{0};
    std::atomic<std::int32_t> m_AcquireMemoryCount{0};
    std::atomic<std::int32_t> m_ReleaseMemoryCount{0};
    std::atomic<std::int32_t> m_AddMemoryCount{0};
    std::atomic<std::int32_t> m_RemoveMemoryCount{0};
    std::uint64_t m_Generation = 0;  // table generation the pool belongs to
};

class MemoryPool {
public:
    static bool EnableStrictCheck() { return s_EnableStrictCheck.load(std::memory_order_relaxed); }
    static void SetEnableStrictCheck(bool value) { s_EnableStrictCheck.store(value, std::memory_order_relaxed); }

    // Number of type pools.
    static std::int32_t Count();
    static std::vector<MemoryPoolInfo> GetAllMemoryPoolInfos();
    static void ClearAll();

    template <class T>
    static std::shared_ptr<T> Acquire() {
        static_assert(std::is_base_of_v<IMemory, T> && !std::is_abstract_v<T> && std::is_default_constructible_v<T>,
                      "T must be a non-abstract IMemory class with a parameterless constructor");
        std::shared_ptr<T> memory = Collection<T>().template Acquire<T>();
        return memory;
    }
    static std::shared_ptr<IMemory> Acquire(const Platform::TypeInfo* memoryType);

    static void Release(std::shared_ptr<IMemory> memory) {
        // Fast path: lax mode and the pool that handed the object out is current.
        if (memory && !EnableStrictCheck()) {
            MemoryCollection* pool = memory->m_Owner;
            if (pool && memory->m_OwnerGeneration == s_Generation.load(std::memory_order_acquire))
                return pool->Release(std::move(memory), false);
        }
        ReleaseSlow(std::move(memory));
    }

    template <class T>
    static void Add(std::int32_t count) {
        Collection<T>().template Add<T>(count);
    }
    static void Add(const Platform::TypeInfo* memoryType, std::int32_t count);

    template <class T>
    static void Remove(std::int32_t count) {
        Collection<T>().Remove(count);
    }
    static void Remove(const Platform::TypeInfo* memoryType, std::int32_t count);

    template <class T>
    static void RemoveAll() {
        Collection<T>().RemoveAll();
    }
    static void RemoveAll(const Platform::TypeInfo* memoryType);

private:
    friend class MemoryCollection;
    template <class T>
    static std::shared_ptr<IMemory> Make() {
        return std::make_shared<T>();
    }
    // Per-type cache of the pool, checked against the table generation so
    // that ClearAll (which forgets every pool) is seen.
    // Forgotten pools are kept (empty) for the life of the process, so a
    // cached pointer never dangles.
    template <class T>
    struct Slot {
        inline static std::atomic<MemoryCollection*> s_Collection{nullptr};
    };
    template <class T>
    static MemoryCollection& Collection() {
        MemoryCollection* c = Slot<T>::s_Collection.load(std::memory_order_acquire);
        if (c && c->m_Generation == s_Generation.load(std::memory_order_acquire)) return *c;
        c = &GetMemoryCollection(typeid(T), Platform::TypeOf<T>(), &Make<T>);
        Slot<T>::s_Collection.store(c, std::memory_order_release);
        return *c;
    }

    static void ReleaseSlow(std::shared_ptr<IMemory> memory);
    static void InternalCheckMemoryType(const Platform::TypeInfo* memoryType);
    static MemoryCollection& GetMemoryCollection(std::type_index cppType, const Platform::TypeInfo* memoryType,
                                                 MemoryFactory factory);
    static MemoryCollection& GetMemoryCollection(const Platform::TypeInfo* memoryType);

    inline static std::atomic<bool> s_EnableStrictCheck{false};
    inline static std::atomic<std::uint64_t> s_Generation{1};
};

}  // namespace Corvane::Runtime
