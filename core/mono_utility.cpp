/*
 * Backs the static calls with one lazily made scene object whose MainBehaviour component holds
 * three multicast events and runs the routines. Adding or removing a listener and starting a
 * routine first go through _MakeEntity and then act on that component, whose frame callbacks raise
 * the events. The stop calls and Entity() never create the object. Both references sit in one
 * shared State, which a reset hook empties, so the next use after a reset builds a new host.
 */
#include "core/mono_utility.h"

#include "platform/base/statics.h"

namespace Corvane::Runtime {
namespace {

using Platform::MulticastDelegate;
using Platform::Ref;

class MainBehaviour : public Platform::Component {
public:
    MulticastDelegate<void()> updateEvent;
    MulticastDelegate<void()> fixedUpdateEvent;
    MulticastDelegate<void()> lateUpdateEvent;

    void Update() override {
        if (updateEvent) updateEvent();
    }
    void FixedUpdate() override {
        if (fixedUpdateEvent) fixedUpdateEvent();
    }
    void LateUpdate() override {
        if (lateUpdateEvent) lateUpdateEvent();
    }
};

struct State {
    Ref<Platform::SceneObject> entity;
    Ref<MainBehaviour> behaviour;
};
// Built on first call, so the hook registered during static initialisation and later callers share
// one instance whatever the initialisation order.
State& S() {
    static State s;
    return s;
}
const bool kReset = Platform::RegisterResetHook([] { S() = State{}; });

// Dereferences without a check: call _MakeEntity first.
MainBehaviour& Behaviour() { return *S().behaviour; }

}  // namespace

void MonoUtility::_MakeEntity() {
    State& s = S();
    // Makes repeated calls cheap: the entity reference alone decides whether a host exists.
    if (s.entity) return;
    Ref<Platform::SceneObject> go = Platform::SceneObject::Create("__MonoUtility__");
    go->SetHideFlags(Platform::HideFlags::HideAndDontSave);
    s.entity = go;
    go->SetActive(true);
    Platform::SceneObject::DontDestroyOnLoad(go);
    s.behaviour = go->AddComponent<MainBehaviour>();
}

Ref<Platform::SceneObject> MonoUtility::Entity() { return S().entity; }

Platform::RoutineId MonoUtility::StartCoroutine(std::string_view methodName) {
    if (methodName.empty()) return 0;
    _MakeEntity();
    return 0;
}

Platform::RoutineId MonoUtility::StartCoroutine(std::string_view methodName, const Platform::Value& value) {
    (void)value;
    return StartCoroutine(methodName);
}

Platform::RoutineId MonoUtility::StartCoroutine(Platform::Routine routine) {
    // Tested before _MakeEntity, so an empty routine does not bring the host into being.
    if (!routine.Valid()) return 0;
    _MakeEntity();
    return S().behaviour->StartRoutine(std::move(routine));
}

void MonoUtility::StopCoroutine(std::string_view methodName) {
    // No routine carries a name; nothing to stop.
    (void)methodName;
}

void MonoUtility::StopCoroutine(Platform::RoutineId handle) {
    // 0 is what the start calls return when nothing was started, so it never reaches the
    // component.
    if (handle == 0 || !S().entity) return;
    S().behaviour->StopRoutine(handle);
}

void MonoUtility::StopAllCoroutines() {
    if (!S().entity) return;
    S().behaviour->StopAllRoutines();
}

void MonoUtility::AddUpdateListener(const Listener& fun) {
    _MakeEntity();
    Behaviour().updateEvent += fun;
}
void MonoUtility::AddFixedUpdateListener(const Listener& fun) {
    _MakeEntity();
    Behaviour().fixedUpdateEvent += fun;
}
void MonoUtility::AddLateUpdateListener(const Listener& fun) {
    _MakeEntity();
    Behaviour().lateUpdateEvent += fun;
}
void MonoUtility::RemoveUpdateListener(const Listener& fun) {
    // Removing before any use still creates the host, because Behaviour() needs a component to act
    // on.
    _MakeEntity();
    Behaviour().updateEvent -= fun;
}
void MonoUtility::RemoveFixedUpdateListener(const Listener& fun) {
    _MakeEntity();
    Behaviour().fixedUpdateEvent -= fun;
}
void MonoUtility::RemoveLateUpdateListener(const Listener& fun) {
    _MakeEntity();
    Behaviour().lateUpdateEvent -= fun;
}

}  // namespace Corvane::Runtime
