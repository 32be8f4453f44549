/*
 * Keeps one object pool per concrete C++ type in a process-wide table. The table's mutex guards
 * the mapping from type to pool, while each pool has a spin lock for its own queue and counts.
 * Objects created for an acquire are stamped with their pool and its generation, so a release can
 * go straight back without a type lookup. ClearAll raises the generation, which makes older stamps
 * stale and sends those objects to the pool found by their dynamic type.
 */
#include "core/memory_pool.h"

#include <string>
#include <thread>

#include "platform/base/errors.h"
#include "platform/base/ordered_dict.h"
#include "platform/base/statics.h"

CORVANE_REGISTER_TYPE(Corvane::Runtime::IMemory, "Corvane.Runtime.IMemory")

namespace Corvane::Runtime {
namespace {

using Platform::Exception;
using Platform::TypeInfo;

struct Table {
    std::mutex lock;
    Platform::OrderedDict<std::type_index, std::unique_ptr<MemoryCollection>> pools;
    // Pools forgotten by ClearAll stay allocated: other threads may still hold them.
    std::vector<std::unique_ptr<MemoryCollection>> forgotten;
};

Table& TheTable() {
    static Table* t = new Table();  // never destroyed: pools may be used from static destructors
    return *t;
}

std::shared_ptr<IMemory> CreateFromType(const TypeInfo* type) {
    std::shared_ptr<Platform::Object> obj = Platform::CreateInstance(type);
    std::shared_ptr<IMemory> memory = std::dynamic_pointer_cast<IMemory>(obj);
    if (!memory) throw Platform::InvalidCastException();
    return memory;
}

}  // namespace

// Tries the exchange, and after a failure only reads the flag until it looks free, which spares
// the cache line from repeated writes. The spin count is kept across failed exchanges, so after 64
// busy reads every further one yields the thread. The lock is not recursive.
void PoolLock::LockSlow() noexcept {
    for (int spins = 0; m_Flag.exchange(true, std::memory_order_acquire);) {
        while (m_Flag.load(std::memory_order_relaxed)) {
            if (++spins > 64) std::this_thread::yield();
        }
    }
}

MemoryCollection::MemoryCollection(std::type_index cppType, const TypeInfo* memoryType, MemoryFactory factory)
    : m_CppType(cppType), m_MemoryType(memoryType), m_Factory(factory) {}

std::int32_t MemoryCollection::UnusedMemoryCount() const {
    std::lock_guard<PoolLock> g(m_Lock);
    return static_cast<std::int32_t>(m_Memories.Size());
}

// Fills in only what is still missing: the first type and the first factory stay, and null
// arguments change nothing. The release stores pair with the acquire loads in GetMemoryCollection.
void MemoryCollection::LearnFactory(const TypeInfo* memoryType, MemoryFactory factory) {
    std::lock_guard<PoolLock> g(m_Lock);
    if (memoryType && !m_MemoryType.load(std::memory_order_relaxed))
        m_MemoryType.store(memoryType, std::memory_order_release);
    if (factory && !m_Factory.load(std::memory_order_relaxed)) m_Factory.store(factory, std::memory_order_release);
}

std::shared_ptr<IMemory> MemoryCollection::Create() {
    MemoryFactory factory;
    const TypeInfo* type;
    {
        // Only the two pointers are read under the lock. The constructor runs after it is dropped,
        // so it may use this same pool without waiting on itself.
        std::lock_guard<PoolLock> g(m_Lock);
        factory = m_Factory.load(std::memory_order_relaxed);
        type = m_MemoryType.load(std::memory_order_relaxed);
    }
    if (factory) return factory();
    return CreateFromType(type);
}

std::shared_ptr<IMemory> MemoryCollection::CreateForAcquire() {
    // Created outside the lock; a failed creation takes its counts back.
    std::shared_ptr<IMemory> memory;
    try {
        memory = Create();
    } catch (...) {
        // The caller has already counted this object as acquired, in use and added, so all three
        // go down by one before the exception travels on.
        std::lock_guard<PoolLock> g(m_Lock);
        Bump(m_UsingMemoryCount, -1);
        Bump(m_AcquireMemoryCount, -1);
        Bump(m_AddMemoryCount, -1);
        throw;
    }
    memory->m_Owner = this;
    memory->m_OwnerGeneration = m_Generation;
    return memory;
}

void MemoryCollection::ReleaseStrict(std::shared_ptr<IMemory>&& memory) {
    // Runs before the lock is taken, since Clear may itself release objects to pools, as
    // GameEvent::Clear does with its listener records.
    memory->Clear();
    std::lock_guard<PoolLock> g(m_Lock);
    bool queued = false;
    // Compares against every queued object, so a strict release costs time in proportion to the
    // queue's length.
    for (std::size_t i = 0; i < m_Memories.Size() && !queued; ++i) queued = m_Memories[i] == memory;
    if (queued) throw Exception("The memory has been released.");
    memory->m_InPool = true;
    m_Memories.PushBack(std::move(memory));
    Bump(m_ReleaseMemoryCount, 1);
    Bump(m_UsingMemoryCount, -1);
}

// Objects made here go straight to the queue and raise only the added count, not the acquired or
// in-use ones. A zero or negative count makes none.
void MemoryCollection::Add(std::int32_t count) {
    std::lock_guard<PoolLock> g(m_Lock);
    // Counted per object, so a failing constructor leaves the count true.
    for (std::int32_t i = 0; i < count; ++i) {
        MemoryFactory factory = m_Factory.load(std::memory_order_relaxed);
        std::shared_ptr<IMemory> memory =
            factory ? factory() : CreateFromType(m_MemoryType.load(std::memory_order_relaxed));
        memory->m_InPool = true;
        m_Memories.PushBack(std::move(memory));
        Bump(m_AddMemoryCount, 1);
    }
}

void MemoryCollection::Remove(std::int32_t count) {
    std::lock_guard<PoolLock> g(m_Lock);
    // The sign is tested before the cast, as -1 would turn into a huge size. With 5 objects
    // queued, a count of 8 removes 5 and a count of -1 removes none.
    std::size_t n = count <= 0 ? 0 : std::min<std::size_t>(m_Memories.Size(), static_cast<std::size_t>(count));
    Bump(m_RemoveMemoryCount, static_cast<std::int32_t>(n));
    // The flag is cleared because another shared_ptr may keep the object alive after the queue
    // lets go of it.
    for (std::size_t i = 0; i < n; ++i) m_Memories.PopFront()->m_InPool = false;
}

void MemoryCollection::RemoveAll() {
    std::lock_guard<PoolLock> g(m_Lock);
    Bump(m_RemoveMemoryCount, static_cast<std::int32_t>(m_Memories.Size()));
    while (!m_Memories.Empty()) m_Memories.PopFront()->m_InPool = false;
}

MemoryPoolInfo MemoryCollection::Snapshot() const {
    std::lock_guard<PoolLock> g(m_Lock);
    return MemoryPoolInfo(m_MemoryType.load(std::memory_order_relaxed), static_cast<std::int32_t>(m_Memories.Size()),
                          UsingMemoryCount(), AcquireMemoryCount(),
                          ReleaseMemoryCount(), AddMemoryCount(), RemoveMemoryCount());
}

// ---------------------------------------------------------------------------

std::int32_t MemoryPool::Count() {
    // Counts pools, one per type, and not the objects in them; forgotten pools are left out.
    Table& t = TheTable();
    std::lock_guard<std::mutex> g(t.lock);
    return static_cast<std::int32_t>(t.pools.Count());
}

std::vector<MemoryPoolInfo> MemoryPool::GetAllMemoryPoolInfos() {
    Table& t = TheTable();
    std::lock_guard<std::mutex> g(t.lock);
    std::vector<MemoryPoolInfo> infos;
    infos.reserve(t.pools.Count());
    // Snapshot takes the pool's lock while the table's is held, the same order as in ClearAll.
    // Nesting them the other way round could deadlock.
    for (auto& [type, pool] : t.pools) infos.push_back(pool->Snapshot());
    return infos;
}

void MemoryPool::ClearAll() {
    Table& t = TheTable();
    std::lock_guard<std::mutex> g(t.lock);
    for (auto& [type, pool] : t.pools) {
        pool->RemoveAll();
        t.forgotten.push_back(std::move(pool));
    }
    t.pools.Clear();
    // An object stamped with generation 4 no longer matches once this reaches 5, so ReleaseSlow
    // looks its pool up by type instead of using the forgotten one. Raised under the table lock,
    // so a pool created later reads the new value.
    s_Generation.fetch_add(1, std::memory_order_acq_rel);
}

void MemoryPool::InternalCheckMemoryType(const TypeInfo* memoryType) {
    // Without strict checking even a null type passes here; GetMemoryCollection rejects null by
    // itself.
    if (!EnableStrictCheck()) return;
    if (!memoryType) throw Exception("Memory type is invalid.");
    if (memoryType->IsAbstract) throw Exception("Memory type is not a non-abstract class type.");
    if (!Platform::IsAssignableFrom(Platform::TypeOf<IMemory>(), memoryType))
        throw Exception("Memory type '" + memoryType->FullName + "' is invalid.");
}

// Finds the pool of a type or creates it. The returned reference outlives the table lock, because
// the pool is held by unique_ptr and ClearAll keeps it allocated.
MemoryCollection& MemoryPool::GetMemoryCollection(std::type_index cppType, const TypeInfo* memoryType,
                                                  MemoryFactory factory) {
    Table& t = TheTable();
    MemoryCollection* pool = nullptr;
    {
        std::lock_guard<std::mutex> g(t.lock);
        if (auto* found = t.pools.Find(cppType)) {
            pool = found->get();
        } else {
            auto created = std::make_unique<MemoryCollection>(cppType, memoryType, factory);
            created->m_Generation = s_Generation.load(std::memory_order_acquire);
            pool = created.get();
            t.pools.Add(cppType, std::move(created));
            return *pool;
        }
    }
    // Checked without the pool's lock, so a pool that already knows both values costs two atomic
    // loads at most. LearnFactory checks again under the lock, as two threads may get here
    // together.
    if ((memoryType && !pool->m_MemoryType.load(std::memory_order_acquire)) ||
        (factory && !pool->m_Factory.load(std::memory_order_acquire)))
        pool->LearnFactory(memoryType, factory);
    return *pool;
}

MemoryCollection& MemoryPool::GetMemoryCollection(const TypeInfo* memoryType) {
    if (!memoryType) throw Exception("MemoryType is invalid.");
    // No factory is given, so a pool first created this way builds objects from the TypeInfo until
    // a later caller supplies a factory.
    return GetMemoryCollection(memoryType->CppType, memoryType, nullptr);
}

std::shared_ptr<IMemory> MemoryPool::Acquire(const TypeInfo* memoryType) {
    InternalCheckMemoryType(memoryType);
    return GetMemoryCollection(memoryType).Acquire();
}

void MemoryPool::ReleaseSlow(std::shared_ptr<IMemory> memory) {
    if (!memory) throw Exception("Memory is invalid.");
    bool strict = EnableStrictCheck();
    MemoryCollection* pool = memory->m_Owner;
    // The stamp is used only when strict checking is off, an owner is set and no ClearAll came in
    // between.
    if (strict || !pool || memory->m_OwnerGeneration != s_Generation.load(std::memory_order_acquire)) {
        const IMemory& object = *memory;
        // Gives the most derived class, so an EventInfo<int> held as IMemory goes to the pool of
        // EventInfo<int>.
        const std::type_info& cpp = typeid(object);
        const TypeInfo* type = Platform::FindType(cpp);
        // A type never registered is still a concrete IMemory class: nothing to check.
        if (strict && type) InternalCheckMemoryType(type);
        pool = &GetMemoryCollection(cpp, type, nullptr);
    }
    pool->Release(std::move(memory), strict);
}

void MemoryPool::Add(const TypeInfo* memoryType, std::int32_t count) {
    InternalCheckMemoryType(memoryType);
    GetMemoryCollection(memoryType).Add(count);
}

void MemoryPool::Remove(const TypeInfo* memoryType, std::int32_t count) {
    InternalCheckMemoryType(memoryType);
    // The lookup creates an empty pool for a type that has none, so Count can grow even though
    // nothing is removed.
    GetMemoryCollection(memoryType).Remove(count);
}

void MemoryPool::RemoveAll(const TypeInfo* memoryType) {
    InternalCheckMemoryType(memoryType);
    GetMemoryCollection(memoryType).RemoveAll();
}

namespace {
// Registered during static initialization. A reset empties and forgets every pool and turns strict
// checking off.
const bool kReset = Platform::RegisterResetHook([] {
    MemoryPool::ClearAll();
    MemoryPool::SetEnableStrictCheck(false);
});
}  // namespace

}  // namespace Corvane::Runtime
