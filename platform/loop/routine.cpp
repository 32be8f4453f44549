/*
 * Schedules coroutines across frames: Start drives a routine to its first wait, an awaiter records
 * in the promise what is waited for, and the frame and end-of-frame passes resume those whose wait
 * is over. A nested chain hangs from one entry; its innermost coroutine is the one resumed, and
 * Drive climbs back to the parents as children end. Stopping a routine that is executing only
 * marks it. Finished entries are erased once no pass or Start is in progress, so the indices a
 * pass holds stay valid.
 */
#include "platform/loop/routine.h"

#include <algorithm>
#include <utility>

#include "platform/console/console.h"
#include "platform/loop/clock.h"
#include "platform/scene/scene_object.h"

namespace Corvane::Platform {
namespace {

struct Entry {
    RoutineId id;
    Routine::Handle root;
    std::weak_ptr<Component> owner;
    // Compared by address in StopAll and not dereferenced, so it still matches after the weak
    // pointer has expired.
    const Component* ownerRaw = nullptr;
    // Tells a routine started without an owner from one whose owner has expired; only the latter
    // counts as gone.
    bool owned = false;
    bool finished = false;
    bool stopRequested = false;
};

struct SchedulerState {
    std::vector<Entry> entries;
    // Starts at 1 because Start returns 0 for a routine that has already ended.
    RoutineId nextId = 1;
    std::int64_t eofPasses = 0;
    int depth = 0;  // passes in progress (a routine may start others)
    // Routines being resumed (one may start another); none is destroyed under itself.
    std::vector<RoutineId> running;
};

SchedulerState& S() {
    static SchedulerState s;
    return s;
}

// Ancestors are all in WaitKind::Child; the deepest coroutine holds the wait that the passes test.
Routine::Handle Innermost(Routine::Handle h) {
    while (h.promise().child) h = h.promise().child;
    return h;
}

// Resumes h and unwinds finished nested routines into their parents.
// Returns true when the root has finished.
bool Drive(Routine::Handle h) {
    h.resume();
    while (h.done()) {
        Routine::Handle parent = h.promise().parent;
        if (!parent) {
            if (h.promise().error) Console::LogException(h.promise().error);
            return true;
        }
        // Unlinked before the parent resumes, because its await_resume destroys the child and it
        // may then await another one, which sets the link anew.
        parent.promise().child = {};
        parent.promise().wait = Routine::WaitKind::None;
        h = parent;
        h.resume();  // the parent's await_resume rethrows a failure of the child
    }
    return false;
}

bool OwnerGone(const Entry& e) {
    if (!e.owned) return false;
    auto o = e.owner.lock();
    if (!o || o->IsDestroyed()) return true;
    auto obj = o->GetSceneObject().Get();
    // An inactive object counts as gone too. Pass asks this before it looks at the wait, so the
    // routine ends at the next pass even if its wait has long to run.
    return !obj || !obj->ActiveInHierarchy();
}

void Finish(Entry& e) {
    if (e.finished) return;
    auto& run = S().running;
    // A coroutine must not be destroyed while it executes. The mark makes Pass or Start call
    // Finish again once Drive has returned.
    if (std::find(run.begin(), run.end(), e.id) != run.end()) {
        e.stopRequested = true;
        return;
    }
    e.finished = true;
    // Destroying the root also destroys nested routines, since each is owned by an awaiter inside
    // its parent's frame.
    if (e.root) e.root.destroy();
    e.root = {};
}

void Compact() {
    auto& s = S();
    if (s.depth > 0) return;
    std::erase_if(s.entries, [](const Entry& e) { return e.finished; });
}

template <class Ready>
void Pass(Ready ready) {
    auto& s = S();
    ++s.depth;
    // Entries started during the pass are appended and waited this frame already.
    const std::size_t n = s.entries.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (s.entries[i].finished) continue;
        if (OwnerGone(s.entries[i])) {
            Finish(s.entries[i]);
            continue;
        }
        Routine::Handle inner = Innermost(s.entries[i].root);
        if (!ready(inner.promise())) continue;
        RoutineId id = s.entries[i].id;
        s.running.push_back(id);
        bool done = Drive(inner);
        // Popped before Finish, which would otherwise only mark the entry again.
        s.running.pop_back();
        // Drive may have appended entries: index again.
        if (done || s.entries[i].stopRequested) Finish(s.entries[i]);
    }
    --s.depth;
    Compact();
}

}  // namespace

bool RoutineChildAwaiter::await_suspend(Routine::Handle parent) {
    Routine::Handle c = child.Get();
    c.promise().parent = parent;
    parent.promise().child = c;
    parent.promise().wait = Routine::WaitKind::Child;
    // The child runs at once inside the parent's suspension, so a child that never waits costs the
    // parent no frame.
    c.resume();
    if (c.done()) {
        parent.promise().child = {};
        parent.promise().wait = Routine::WaitKind::None;
        return false;  // resume the parent now
    }
    return true;
}

void RoutineChildAwaiter::await_resume() {
    if (!child.Valid()) return;
    // Copied out first, since Reset destroys the promise that holds it.
    auto error = child.Get().promise().error;
    child.Reset();
    if (error) std::rethrow_exception(error);
}

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = Routine::WaitKind::NextFrame;
    h.promise().serial = Clock::FrameCount();
}
void EndOfFrame::await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = Routine::WaitKind::EndOfFrame;
    h.promise().serial = S().eofPasses;
}
void WaitForSeconds::await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = Routine::WaitKind::Seconds;
    h.promise().serial = Clock::FrameCount();
    h.promise().until = Clock::Time() + seconds;
}
void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = Routine::WaitKind::RealSeconds;
    h.promise().serial = Clock::FrameCount();
    h.promise().until = Clock::RealtimeSinceStartup() + seconds;
}

RoutineId Routines::Start(Routine routine, const std::shared_ptr<Component>& owner) {
    if (!routine.Valid() || routine.Done()) return 0;
    auto& s = S();
    Entry e;
    e.id = s.nextId++;
    e.root = routine.Release();
    if (owner) {
        e.owner = owner;
        e.ownerRaw = owner.get();
        e.owned = true;
    }
    RoutineId id = e.id;
    Routine::Handle root = e.root;
    s.entries.push_back(std::move(e));
    // Raised so that a Stop or a nested Start inside the routine does not erase entries meanwhile.
    ++s.depth;
    s.running.push_back(id);
    bool done = Drive(root);
    s.running.pop_back();
    --s.depth;
    bool stopped = false;
    // Looked up by id, because the routine may have started others and moved the vector's storage.
    for (auto& x : s.entries)
        if (x.id == id && (done || x.stopRequested)) {
            Finish(x);
            stopped = true;
        }
    Compact();
    return stopped ? 0 : id;
}

void Routines::Stop(RoutineId id) {
    for (auto& e : S().entries)
        if (e.id == id) Finish(e);
    Compact();
}

void Routines::StopAll(const Component* owner) {
    if (!owner) return;
    for (auto& e : S().entries)
        if (e.owned && e.ownerRaw == owner) Finish(e);
    Compact();
}

bool Routines::IsRunning(RoutineId id) {
    for (auto& e : S().entries)
        if (e.id == id) return !e.finished;
    return false;
}

std::size_t Routines::Count() {
    std::size_t n = 0;
    for (auto& e : S().entries)
        if (!e.finished) ++n;
    return n;
}

void Routines::Internal::RunFramePass() {
    const std::int64_t frame = Clock::FrameCount();
    Pass([frame](const Routine::promise_type& p) {
        switch (p.wait) {
            case Routine::WaitKind::NextFrame: return p.serial < frame;
            // The serial test makes even a zero-second wait last until a later frame: begun in
            // frame 10, it can end in frame 11 at the earliest.
            case Routine::WaitKind::Seconds: return p.serial < frame && Clock::Time() >= p.until;
            case Routine::WaitKind::RealSeconds: return p.serial < frame && Clock::RealtimeSinceStartup() >= p.until;
            default: return false;
        }
    });
}

void Routines::Internal::RunEndOfFramePass() {
    // Counted up before the pass: a wait begun in Update with the count at 4 is resumed by pass 5
    // of the same frame, while one begun during pass 5 stores 5 and waits for pass 6.
    const std::int64_t pass = ++S().eofPasses;
    Pass([pass](const Routine::promise_type& p) { return p.wait == Routine::WaitKind::EndOfFrame && p.serial < pass; });
}

void Routines::Internal::Clear() {
    auto& s = S();
    // Moved out first, so destructors run by the destroyed coroutines find an empty list rather
    // than the one being walked.
    auto entries = std::move(s.entries);
    s.entries.clear();
    for (auto& e : entries) Finish(e);
}

}  // namespace Corvane::Platform
