/*
 * Distributes log lines to a sink, to listeners on the logging thread and to listeners on the main
 * thread. Write takes snapshots of the sink and listener lists under one lock and calls them after
 * releasing it. Lines from other threads wait in a queue until DeliverPending hands them over on
 * the main thread. Listener lists are never changed in place: adding or removing swaps in a new
 * copy, so a call in progress keeps its own list.
 */
#include "platform/console/console.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/base/errors.h"
#include "platform/base/statics.h"

namespace Corvane::Platform {
namespace {

struct Entry {
    Console::ListenerId id;
    Console::Listener fn;
};
using List = std::vector<Entry>;

struct Line {
    std::string message, stackTrace;
    LogType type;
};

// The lock guards everything except the atomic counts and delivering. No listener or sink runs
// while it is held, so they may log or change the lists without a deadlock.
struct State {
    std::mutex lock;
    std::shared_ptr<const List> threaded = std::make_shared<List>();
    std::shared_ptr<const List> mainThread = std::make_shared<List>();
    std::shared_ptr<const Console::Sink> sink;
    std::vector<Line> pending;
    std::vector<Line> delivering;  // reused by the main thread, so a quiet frame allocates nothing
    // One counter serves both lists, so an id is unique across them. The reset hook leaves it
    // running, so an id from before a reset cannot remove a newer listener.
    Console::ListenerId nextId = 1;
    // Indexed by the LogType values 0 to 4; a new level needs a larger array.
    std::array<std::atomic<std::uint64_t>, 5> counts{};
};

State& S() {
    static State s;
    return s;
}

// Until SetMainThreadToCurrent is called, the thread that ran static initialization counts as the
// main one.
std::atomic<std::thread::id> s_mainThread{std::this_thread::get_id()};

const bool kReset = RegisterResetHook([] {
    auto& s = S();
    std::lock_guard<std::mutex> g(s.lock);
    s.threaded = std::make_shared<List>();
    s.mainThread = std::make_shared<List>();
    s.sink.reset();
    s.pending.clear();
    for (auto& c : s.counts) c = 0;
});

void Call(const std::shared_ptr<const List>& list, const std::string& m, const std::string& st, LogType t) {
    for (auto& e : *list) {
        try {
            e.fn(m, st, t);
        } catch (...) {
            // A failing listener must not break logging for the others.
        }
    }
}

}  // namespace

const char* LogTypeName(LogType t) {
    switch (t) {
        case LogType::Error: return "Error";
        case LogType::Assert: return "Assert";
        case LogType::Warning: return "Warning";
        case LogType::Log: return "Log";
        case LogType::Exception: return "Exception";
    }
    return "Log";
}

void Console::Write(LogType type, std::string message, std::string stackTrace) {
    auto& s = S();
    std::shared_ptr<const List> threaded, mainThread;
    std::shared_ptr<const Sink> sink;
    bool onMain = IsMainThread();
    {
        std::lock_guard<std::mutex> g(s.lock);
        threaded = s.threaded;
        sink = s.sink;
        // Off the main thread a line is queued only if a main-thread listener exists now; one
        // added later does not get it. Lines logged on the main thread skip the queue and can
        // overtake older queued ones.
        if (onMain)
            mainThread = s.mainThread;
        else if (!s.mainThread->empty())
            s.pending.push_back(Line{message, stackTrace, type});
    }
    // Relaxed order is enough, as the count publishes no other data.
    s.counts[static_cast<int>(type)].fetch_add(1, std::memory_order_relaxed);
    if (sink && *sink) (*sink)(type, message);
    Call(threaded, message, stackTrace, type);
    if (mainThread) Call(mainThread, message, stackTrace, type);
}

void Console::LogException(const std::exception& e) {
    // Standard exceptions have no kind name, so std::runtime_error("x") is written as "Exception:
    // x".
    const auto* ex = dynamic_cast<const Exception*>(&e);
    std::string kind = ex ? ex->KindName() : "Exception";
    Write(LogType::Exception, kind + ": " + e.what());
}

void Console::LogException(std::exception_ptr e) {
    // Rethrowing a null exception_ptr is undefined, so it is ignored here.
    if (!e) return;
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        LogException(ex);
    } catch (...) {
        Write(LogType::Exception, "Exception: unknown exception");
    }
}

Console::ListenerId Console::AddThreadedListener(Listener l) {
    auto& s = S();
    std::lock_guard<std::mutex> g(s.lock);
    auto next = std::make_shared<List>(*s.threaded);
    ListenerId id = s.nextId++;
    next->push_back(Entry{id, std::move(l)});
    s.threaded = std::move(next);
    return id;
}

Console::ListenerId Console::AddMainThreadListener(Listener l) {
    auto& s = S();
    std::lock_guard<std::mutex> g(s.lock);
    auto next = std::make_shared<List>(*s.mainThread);
    ListenerId id = s.nextId++;
    next->push_back(Entry{id, std::move(l)});
    s.mainThread = std::move(next);
    return id;
}

void Console::RemoveListener(ListenerId id) {
    auto& s = S();
    std::lock_guard<std::mutex> g(s.lock);
    // The id does not tell which list holds it, so both are filtered; an unknown id changes
    // nothing. A Write that already took its snapshot may still call the removed listener once.
    for (auto* slot : {&s.threaded, &s.mainThread}) {
        auto next = std::make_shared<List>(**slot);
        std::erase_if(*next, [id](const Entry& e) { return e.id == id; });
        *slot = std::move(next);
    }
}

void Console::SetSink(Sink sink) {
    auto& s = S();
    std::lock_guard<std::mutex> g(s.lock);
    // An empty function is stored as null. A replaced sink lives on until the writes that hold it
    // are done.
    s.sink = sink ? std::make_shared<const Sink>(std::move(sink)) : nullptr;
}

Console::Sink Console::StandardOutputSink() {
    return [](LogType type, const std::string& message) {
        // Shared by all sinks made here, so lines from different threads do not mix.
        static std::mutex outLock;
        std::lock_guard<std::mutex> g(outLock);
        if (type == LogType::Log)
            std::fprintf(stdout, "%s\n", message.c_str());
        else
            std::fprintf(stdout, "[%s] %s\n", LogTypeName(type), message.c_str());
        std::fflush(stdout);
    };
}

std::uint64_t Console::CountOf(LogType type) {
    return S().counts[static_cast<int>(type)].load(std::memory_order_relaxed);
}

bool Console::IsMainThread() { return std::this_thread::get_id() == s_mainThread; }

void Console::Internal::DeliverPending() {
    auto& s = S();
    std::shared_ptr<const List> mainThread;
    {
        std::lock_guard<std::mutex> g(s.lock);
        if (s.pending.empty()) return;
        // delivering is empty at this point, so the swap empties the queue and hands it the old
        // buffer for reuse. Lines queued by other threads during delivery wait for the next call.
        s.delivering.swap(s.pending);
        mainThread = s.mainThread;
    }
    for (auto& l : s.delivering) Call(mainThread, l.message, l.stackTrace, l.type);
    s.delivering.clear();
}

void Console::Internal::SetMainThreadToCurrent() { s_mainThread = std::this_thread::get_id(); }

}  // namespace Corvane::Platform
