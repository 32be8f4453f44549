// Skeletal animation driven from an animator graph: SkeletonAnimationHandle
// maps animator state names to skeletal animations and plays them on the
// skeleton's track of the same number as the animator layer;
// StateToAnimationHandle, carried by animator states, asks the object's
// handle to play whenever its state is entered.
//
//   auto h = std::make_shared<SkeletonAnimationHandle>();
//   h->statesAndAnimations.push_back({"Idle", "idle"});  h->loopAnimations = {"idle"};
//   go->AddComponent(h);        // takes the animator's controller, then Setup()
//   h->PlayAnimationForState("Idle", 0);   // "idle", looped, on track 0
//
// Setup throws ArgumentException "An item with the same key has already been
// added. Key: <hash>" for two entries of one state name. Main thread only.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/anim/animator.h"
#include "platform/skeleton/skeleton.h"

class SkeletonAnimationHandle : public Corvane::Platform::Component {
public:
    class StateNameToAnimationName {
    public:
        std::string stateName;
        std::string animName;
        bool loop = false;
    };

    std::shared_ptr<Corvane::Platform::RuntimeAnimatorController> controller;
    Corvane::Platform::Ref<Corvane::Platform::Skeletal::SkeletonAnimation> skeletonAnimation;
    std::vector<std::string> loopAnimations;
    std::vector<StateNameToAnimationName> statesAndAnimations;

    const std::string& TargetAnimation() const { return m_targetAnimation; }

    // Builds the hash table afresh (a second call replaces it).
    void Setup();
    static int StringToHash(const std::string& s);
    // The animation of a state, none when it has no entry (loop false then).
    std::optional<std::string> GetAnimationForState(int shortNameHash, bool& loop) const;
    std::optional<std::string> GetAnimationForState(const std::string& stateShortName, bool& loop) const;
    void PlayAnimationForState(int shortNameHash, int layerIndex);
    void PlayAnimationForState(const std::string& stateShortName, int layerIndex);
    void PlayNewAnimation(const std::string& target, int layerIndex, bool loop);
    // None when the track is empty.
    std::optional<std::string> GetCurrentAnimation(int layerIndex) const;

    void Awake() override;
    bool WantsFrameCalls() const override { return false; }

private:
    Corvane::Platform::Skeletal::AnimationState& State() const;
    std::map<int, StateNameToAnimationName> _hashAnimations;
    std::string m_targetAnimation;
};

class StateToAnimationHandle : public Corvane::Platform::StateMachineBehaviour {
public:
    Corvane::Platform::Ref<SkeletonAnimationHandle> animationHandle;
    bool initialized = false;

    void OnStateEnter(Corvane::Platform::Animator& animator, const Corvane::Platform::AnimatorStateInfo& stateInfo,
                      int layerIndex) override;
};
