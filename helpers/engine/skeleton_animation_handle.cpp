/*
 * Turns animator states into skeletal animations through a table keyed by state name hash. Setup
 * fills the table from the public lists; OnStateEnter passes the entered state's hash to the
 * handle, and a hit goes on through PlayNewAnimation to the skeleton's track. A state without an
 * entry leaves its track as it was. Lookups find nothing until Setup has run, which Awake does.
 */
#include "helpers/engine/skeleton_animation_handle.h"

#include <algorithm>

#include "platform/base/errors.h"

using namespace Corvane::Platform;

void SkeletonAnimationHandle::Awake() {
    // A controller assigned beforehand survives when the object has no animator.
    if (auto animator = GetComponent<Animator>()) controller = animator->RuntimeAnimatorControllerRef();
    Setup();
}

void SkeletonAnimationHandle::Setup() {
    skeletonAnimation = GetComponent<Skeletal::SkeletonAnimation>();
    // Cleared first, so that a second Setup rebuilds instead of colliding
    // with its own entries; duplicates within the list still fail.
    _hashAnimations.clear();
    // The loop flag is written into the list entry itself, overwriting any value set there, and
    // then copied into the table. Later edits to either list take effect only after another Setup.
    for (auto& entry : statesAndAnimations) {
        entry.loop = std::find(loopAnimations.begin(), loopAnimations.end(), entry.animName) != loopAnimations.end();
        const int hash = StringToHash(entry.stateName);
        if (!_hashAnimations.emplace(hash, entry).second)
            throw ArgumentException("An item with the same key has already been added. Key: " + std::to_string(hash));
    }
}

int SkeletonAnimationHandle::StringToHash(const std::string& s) { return Animator::StringToHash(s); }

std::optional<std::string> SkeletonAnimationHandle::GetAnimationForState(int shortNameHash, bool& loop) const {
    auto it = _hashAnimations.find(shortNameHash);
    if (it == _hashAnimations.end()) {
        loop = false;
        return std::nullopt;
    }
    loop = it->second.loop;
    return it->second.animName;
}

std::optional<std::string> SkeletonAnimationHandle::GetAnimationForState(const std::string& stateShortName,
                                                                         bool& loop) const {
    return GetAnimationForState(StringToHash(stateShortName), loop);
}

void SkeletonAnimationHandle::PlayAnimationForState(int shortNameHash, int layerIndex) {
    bool loop = false;
    if (auto name = GetAnimationForState(shortNameHash, loop)) PlayNewAnimation(*name, layerIndex, loop);
}

void SkeletonAnimationHandle::PlayAnimationForState(const std::string& stateShortName, int layerIndex) {
    PlayAnimationForState(StringToHash(stateShortName), layerIndex);
}

Skeletal::AnimationState& SkeletonAnimationHandle::State() const {
    auto* s = skeletonAnimation.Get();
    // Reached only once a name has been found, so an unknown state does not throw even without a
    // skeleton.
    if (!s) throw NullReferenceException("Object reference not set to an instance of an object.");
    return s->AnimationState();
}

void SkeletonAnimationHandle::PlayNewAnimation(const std::string& target, int layerIndex, bool loop) {
    // The target is recorded after the call, so a throw keeps the previous one. It is shared by
    // all layers and holds the latest request.
    State().SetAnimation(layerIndex, target, loop);
    m_targetAnimation = target;
}

std::optional<std::string> SkeletonAnimationHandle::GetCurrentAnimation(int layerIndex) const {
    const Skeletal::TrackEntry* e = State().GetCurrent(layerIndex);
    if (!e) return std::nullopt;
    return e->animation->name;
}

void StateToAnimationHandle::OnStateEnter(Animator& animator, const AnimatorStateInfo& stateInfo, int layerIndex) {
    // The search runs once; a missing handle is remembered too, and later entries then do nothing.
    if (!initialized) {
        animationHandle = animator.GetComponent<SkeletonAnimationHandle>();
        initialized = true;
    }
    if (auto* h = animationHandle.Get()) h->PlayAnimationForState(stateInfo.shortNameHash, layerIndex);
}
