/*
 * Keeps a mutex-guarded list of callbacks that registration appends to and a reset runs from last
 * to first.
 */
#include "platform/base/statics.h"

#include <mutex>
#include <vector>

namespace Corvane::Platform {
namespace {
struct Hooks {
    std::mutex lock;
    std::vector<std::function<void()>> list;
};
Hooks& TheHooks() {
    static Hooks hooks;  // built on first use, so static initialisers may register
    return hooks;
}
}  // namespace

bool RegisterResetHook(std::function<void()> hook) {
    auto& h = TheHooks();
    std::lock_guard<std::mutex> g(h.lock);
    h.list.push_back(std::move(hook));
    return true;
}

void ResetAllStatics() {
    std::vector<std::function<void()>> copy;
    {
        auto& h = TheHooks();
        std::lock_guard<std::mutex> g(h.lock);
        // Hooks run from a copy after the lock is released, so one that registers another does not
        // deadlock.
        copy = h.list;
    }
    for (auto it = copy.rbegin(); it != copy.rend(); ++it) (*it)();
}

}  // namespace Corvane::Platform
