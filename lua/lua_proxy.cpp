/*
 * Keeps one process-wide release function and calls it for callbacks that hold a value, turning
 * exceptions into warnings. A reset hook clears the function, and with it whatever the function
 * captured.
 */
#include "lua/lua_proxy.h"

#include <exception>

#include "platform/base/statics.h"
#include "platform/console/console.h"

LuaProxy::ReleaseFunc LuaProxy::s_releaseFunc;

namespace {
const bool kReset = Corvane::Platform::RegisterResetHook([] { LuaProxy::SetreleaseFunc({}); });
}

void LuaProxy::ReleaseLuaDelegate(const Corvane::Platform::Value& callback) {
    if (!callback.HasValue() || !s_releaseFunc) return;
    try {
        s_releaseFunc(callback);
    } catch (const std::exception& e) {
        Corvane::Platform::Console::LogWarning(e.what());
    } catch (...) {
        Corvane::Platform::Console::LogWarning("unknown exception in releaseFunc");
    }
}
