// The hook through which the script side frees a callback it handed to the UI
// toolkit: clearing a UI event calls ReleaseLuaDelegate with each callback.
//
//   LuaProxy::SetreleaseFunc([](const Value& cb) { /* unref the script function */ });
//   LuaProxy::ReleaseLuaDelegate(callback);     // failures are logged as warnings
//
// Main thread only.
#pragma once

#include <functional>

#include "platform/base/value.h"

class LuaProxy {
public:
    using ReleaseFunc = std::function<void(const Corvane::Platform::Value&)>;

    static const ReleaseFunc& releaseFunc() { return s_releaseFunc; }
    static void SetreleaseFunc(ReleaseFunc f) { s_releaseFunc = std::move(f); }

    // Nothing for an empty callback or without releaseFunc; otherwise calls it
    // and writes any failure to the engine log as a warning.
    static void ReleaseLuaDelegate(const Corvane::Platform::Value& callback);

private:
    static ReleaseFunc s_releaseFunc;
};
