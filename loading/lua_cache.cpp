/*
 * Reads numbered script packs into one name table and hands out views of their entries. LoadSync
 * fills the table on a worker thread; Load waits for that run, or fills the table itself when no
 * task is recorded; ReadAllBytes then looks names up. A fill holds _locker from start to end, so
 * readers wait and never see half a table. A separate lock guards the record of the current task,
 * and each task has its own for its ended flag.
 */
#include "loading/lua_cache.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "loading/utility_asset.h"
#include "platform/base/statics.h"
#include "platform/console/console.h"
#include "platform/loop/routine.h"

namespace Corvane::Runtime {
namespace {

// One background run. The ended flag lets others wait for the work without joining the thread; the
// join belongs to whoever takes the task out of State.
struct Task {
    std::thread thread;
    std::mutex lock;
    std::condition_variable cv;
    bool ended = false;
};

struct State {
    std::mutex _locker;
    LuaCache::PackIndex FileInfoCache;
    std::atomic<bool> Initialized{false};
    std::mutex taskLock;  // guards _task itself
    std::shared_ptr<Task> _task;
    ~State() {
        // Process exit: the worker is owned, never left running detached.
        if (_task && _task->thread.joinable()) _task->thread.join();
    }
};

State& S() {
    static State s;
    return s;
}

std::shared_ptr<Task> CurrentTask() {
    std::lock_guard<std::mutex> g(S().taskLock);
    return S()._task;
}

bool Ended(const std::shared_ptr<Task>& t) {
    std::lock_guard<std::mutex> g(t->lock);
    return t->ended;
}

void WaitEnded(const std::shared_ptr<Task>& t) {
    std::unique_lock<std::mutex> g(t->lock);
    t->cv.wait(g, [&] { return t->ended; });
}

// The caller must hold _locker. An empty table counts as unfilled even after a finished run, so a
// run that found no entries can be tried again.
bool FilledLocked(State& s) { return s.Initialized.load(std::memory_order_acquire) && s.FileInfoCache.Size() > 0; }

bool Filled() {
    State& s = S();
    // A running fill holds this lock, so the question waits until that fill is over.
    std::lock_guard<std::mutex> g(s._locker);
    return FilledLocked(s);
}

// Clears the recorded task once it has ended, a frame after it was started.
Platform::Routine ClearWhenEnded(std::shared_ptr<Task> task) {
    while (!Ended(task)) co_await Platform::NextFrame();
    co_await Platform::NextFrame();
    std::shared_ptr<Task> taken;
    {
        std::lock_guard<std::mutex> g(S().taskLock);
        // LoadSync may have recorded a newer task, or JoinWorker taken this one, in the meantime;
        // the comparison leaves such a change alone.
        if (S()._task == task) taken = std::move(S()._task);
    }
    if (taken && taken->thread.joinable()) taken->thread.join();
}

const bool kReset = Platform::RegisterResetHook([] {
    // The worker is joined before _locker is taken: it needs that lock to finish, and a run ending
    // later would refill the cleared table.
    LuaCache::JoinWorker();
    State& s = S();
    std::lock_guard<std::mutex> g(s._locker);
    s.FileInfoCache.Clear();
    s.Initialized.store(false, std::memory_order_release);
});

}  // namespace


// Entries hold a raw pointer to their pack, which m_packs keeps alive until Clear. If IndexPack
// throws, the entries already put stay usable.
void LuaCache::PackIndex::AddPack(std::shared_ptr<const Bytes> pack) {
    // Kept before indexing: entries read before a fault point into it.
    m_packs.push_back(pack);
    // A later entry of a name wins.
    IndexPack(pack, [this](std::string_view name, const LuaFileInfo& info) { m_table.Put(name, info); });
}

const LuaCache::LuaFileInfo* LuaCache::PackIndex::Find(std::string_view name) const { return m_table.Find(name); }

// Finds the shared owner of an entry's raw pointer by comparing addresses; null when the pack is
// not held.
std::shared_ptr<const Bytes> LuaCache::PackIndex::Owner(const Bytes* data) const {
    for (auto& p : m_packs)
        if (p.get() == data) return p;
    return nullptr;
}

void LuaCache::PackIndex::Clear() {
    // The table is emptied before the packs are dropped, so no entry is left pointing at freed
    // bytes.
    m_table = {};
    m_table.Reserve(kReserved);
    m_packs.clear();
}

void LuaCache::_InternalLoad() {
    State& s = S();
    std::lock_guard<std::mutex> g(s._locker);
    // Packs are read in number order, so a name in both data_0 and data_1 resolves to data_1. A
    // missing pack is skipped and a faulty one logged, and the rest still load.
    for (int i = 0; i < kPackCount; ++i) {
        try {
            auto bytes = Utility::Asset::LoadVerifiedByteFile("Src/data_" + std::to_string(i) + ".bytes",
                                                               FileKind::ScriptPack);
            if (!bytes) continue;
            s.FileInfoCache.AddPack(std::make_shared<const Bytes>(std::move(*bytes)));
        } catch (const std::exception& e) {
            Platform::Console::LogException(e);
        }
    }
    // Set even when no pack could be read; FilledLocked therefore looks at the size as well.
    s.Initialized.store(true, std::memory_order_release);
}

// Starts a fill and returns without waiting for it; Load is the call that waits.
void LuaCache::LoadSync() {
    try {
        if (Filled()) return;
        auto task = std::make_shared<Task>();
        {
            std::lock_guard<std::mutex> g(S().taskLock);
            // A second call while a run is going: the runs follow each other on the lock.
            std::shared_ptr<Task> previous = std::move(S()._task);
            // Recorded before its thread starts, so a Load that follows finds the task and waits
            // instead of filling the table itself.
            S()._task = task;
            if (previous && previous->thread.joinable()) {
                // Owned, never detached: hand it to the new worker to join.
                task->thread = std::thread([task, previous] {
                    // The new worker does this join, which spares the calling thread the wait for
                    // the earlier run.
                    previous->thread.join();
                    try {
                        _InternalLoad();
                    } catch (...) {
                    }
                    std::lock_guard<std::mutex> l(task->lock);
                    task->ended = true;
                    task->cv.notify_all();
                });
            }
        }
        // Not joinable here means there was no earlier thread to follow, so a plain worker is
        // started.
        if (!task->thread.joinable()) {
            task->thread = std::thread([task] {
                // No Java VM in this runtime build: nothing to attach or detach.
                try {
                    _InternalLoad();
                } catch (...) {
                }
                // Reached after a failure too; if ended stayed false, WaitEnded would block for
                // good.
                std::lock_guard<std::mutex> l(task->lock);
                task->ended = true;
                task->cv.notify_all();
            });
        }
        Platform::Routines::Start(ClearWhenEnded(task));
    } catch (const std::exception& e) {
        Platform::Console::LogException(e);
    }
}

// Returning means a run has ended, not that entries exist: a failed run marks its task ended as
// well.
void LuaCache::Load() {
    if (Filled()) return;
    std::shared_ptr<Task> task = CurrentTask();
    if (!task) {
        _InternalLoad();
        return;
    }
    if (!Ended(task)) WaitEnded(task);
}

// An unknown name gives an empty view rather than an error. With start 100, length 20 and offset
// 4, the view begins at 104 and holds 16 bytes; an offset of 20 is allowed and gives none.
LuaCache::ByteView LuaCache::ReadAllBytes(std::string_view filePath, std::int32_t offset) {
    State& s = S();
    std::lock_guard<std::mutex> g(s._locker);
    const LuaFileInfo* found = s.FileInfoCache.Find(filePath);
    if (!found) return {};
    const LuaFileInfo& info = *found;
    if (offset < 0 || offset > info.length)
        throw Platform::ArgumentOutOfRangeException("Specified argument was out of the range of valid values.",
                                                    "offset");
    const std::size_t begin = static_cast<std::size_t>(info.start) + static_cast<std::size_t>(offset);
    const std::size_t count = static_cast<std::size_t>(info.length - offset);
    // Tests the entry's own end against its pack before the span is built: start 100 and length 20
    // need at least 120 bytes.
    if (static_cast<std::size_t>(info.start) + static_cast<std::size_t>(info.length) > info.data->size())
        throw Platform::ArgumentOutOfRangeException(
            "Offset and length were out of bounds for the array or count is greater than the number of elements "
            "from index to the end of the source collection.",
            "length");
    // The view carries a shared owner of the pack, so its bytes stay valid after Clear drops the
    // cache's own reference.
    return ByteView{s.FileInfoCache.Owner(info.data), std::span<const std::uint8_t>(info.data->data() + begin, count)};
}

bool LuaCache::Initialized() { return S().Initialized.load(std::memory_order_acquire); }

std::size_t LuaCache::Count() {
    State& s = S();
    std::lock_guard<std::mutex> g(s._locker);
    return s.FileInfoCache.Size();
}

void LuaCache::JoinWorker() {
    std::shared_ptr<Task> taken;
    {
        std::lock_guard<std::mutex> g(S().taskLock);
        // Moving the task out leaves the record null, so HasTask is false from here on even while
        // the worker is still running. The join happens outside taskLock, which leaves that lock
        // free for other callers.
        taken = std::move(S()._task);
    }
    if (taken && taken->thread.joinable()) taken->thread.join();
}

bool LuaCache::HasTask() { return CurrentTask() != nullptr; }

}  // namespace Corvane::Runtime
