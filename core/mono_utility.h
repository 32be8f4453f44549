// Frame hooks and routines for code without a component of its own, hosted
// by one hidden persistent object "__MonoUtility__" made at the first use.
//
//   auto tick = Delegate<void()>([] { ... });
//   MonoUtility::AddUpdateListener(tick);   ...   MonoUtility::RemoveUpdateListener(tick);
//   RoutineId id = MonoUtility::StartCoroutine(Blink());
//
// Main thread only. A listener's exception stops the listeners behind it for
// that call and reaches the frame loop (which writes it to the console).
#pragma once

#include <string_view>

#include "platform/base/delegate.h"
#include "platform/base/value.h"
#include "platform/loop/routine.h"
#include "platform/scene/scene_object.h"

namespace Corvane::Runtime {

class MonoUtility {
public:
    using Listener = Platform::Delegate<void()>;

    // Routines are named by the methods of the hidden component, which
    // defines none: the by-name forms make the object and start nothing (0).
    static Platform::RoutineId StartCoroutine(std::string_view methodName);
    static Platform::RoutineId StartCoroutine(std::string_view methodName, const Platform::Value& value);
    // 0 for an empty routine (or one that ended at once).
    static Platform::RoutineId StartCoroutine(Platform::Routine routine);
    static void StopCoroutine(std::string_view methodName);
    static void StopCoroutine(Platform::RoutineId handle);
    static void StopAllCoroutines();

    static void AddUpdateListener(const Listener& fun);
    static void AddFixedUpdateListener(const Listener& fun);
    static void AddLateUpdateListener(const Listener& fun);
    static void RemoveUpdateListener(const Listener& fun);
    static void RemoveFixedUpdateListener(const Listener& fun);
    static void RemoveLateUpdateListener(const Listener& fun);

    // The hidden object, or null before the first use.
    static Platform::Ref<Platform::SceneObject> Entity();

private:
    static void _MakeEntity();
};

}  // namespace Corvane::Runtime
