/*
 * Keeps one shared hook list and a request counter. A request is counted before the hooks run, so
 * a hook reading RequestCount already sees it.
 */
#include "platform/assets/asset_release.h"

#include "platform/base/statics.h"

namespace Corvane::Platform {
namespace {
struct State {
    MulticastDelegate<void()> hooks;
    int requests = 0;
};
State& S() {
    static State s;
    return s;
}
// Resetting also drops the subscribed hooks.
const bool kReset = RegisterResetHook([] { S() = State{}; });
}  // namespace

void AssetRelease::UnloadUnusedAssets() {
    ++S().requests;
    S().hooks();
}
MulticastDelegate<void()>& AssetRelease::Hooks() { return S().hooks; }
int AssetRelease::RequestCount() { return S().requests; }

}  // namespace Corvane::Platform
