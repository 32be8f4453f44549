// The engine's state-machine animator: a controller with layers of named
// states and typed parameters, state-name hashing, and behaviours carried by
// states that are told when their state is entered or left.
//
//   auto ctl = std::make_shared<AnimatorController>();
//   ctl->AddParameter({"speed", AnimatorControllerParameterType::Float});
//   ctl->AddLayer("Base").AddState("Idle").AddBehaviour(std::make_shared<MyBehaviour>());
//   auto anim = go->AddComponent<Animator>();  anim->SetRuntimeAnimatorController(ctl);  // enters "Idle"
//   anim->Play("Run");   // MyBehaviour::OnStateExit, then the behaviours of "Run"
//
// State names hash with Animator::StringToHash: 32-bit FNV-1a over the
// name's UTF-8 bytes (offset basis 2166136261, prime 16777619), read as a
// signed 32-bit integer. The same name always gives the same hash.
//
// The controller is shared (several animators may run one controller); each
// animator keeps its own parameter values and current states. Entering a
// state: on enable (or when a controller is set on an enabled animator)
// every layer enters its default state (its first state unless set); Play
// enters a named state at once. Time does not advance by itself: Update(dt)
// moves the normalised time of each layer's current state. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/scene_object.h"

namespace Corvane::Platform {

class Animator;

// An animation clip asset: a name and a length in seconds.
class AnimationClip : public EngineObject {
public:
    AnimationClip() = default;
    AnimationClip(std::string name, float length) : m_length(length) { SetName(std::move(name)); }
    float Length() const { return m_length; }
    void SetLength(float seconds) { m_length = seconds; }

private:
    float m_length = 1.0f;
};

// The engine's numbering of parameter kinds.
enum class AnimatorControllerParameterType { Float = 1, Int = 3, Bool = 4, Trigger = 9 };

struct AnimatorControllerParameter {
    std::string name;
    AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
    float defaultFloat = 0.0f;
    int defaultInt = 0;
    bool defaultBool = false;
    int nameHash() const;
};

struct AnimatorStateInfo {
    int shortNameHash = 0;
    // Hash of "<layer name>.<state name>".
    int fullPathHash = 0;
    float normalizedTime = 0.0f;
    float length = 0.0f;
    bool loop = false;
    bool IsName(std::string_view name) const;
};

struct AnimatorClipInfo {
    std::shared_ptr<AnimationClip> clip;
    float weight = 1.0f;
};

// Logic attached to a state. Hooks run inside the call that changed the state.
class StateMachineBehaviour {
public:
    virtual ~StateMachineBehaviour() = default;
    virtual void OnStateEnter(Animator& animator, const AnimatorStateInfo& stateInfo, int layerIndex);
    virtual void OnStateExit(Animator& animator, const AnimatorStateInfo& stateInfo, int layerIndex);
};

struct AnimatorState {
    std::string name;
    std::shared_ptr<AnimationClip> motion;  // none: a state without a clip
    bool loop = false;
    std::vector<std::shared_ptr<StateMachineBehaviour>> behaviours;

    AnimatorState& AddBehaviour(std::shared_ptr<StateMachineBehaviour> b) {
        behaviours.push_back(std::move(b));
        return *this;
    }
    AnimatorState& SetMotion(std::shared_ptr<AnimationClip> clip, bool looping = false) {
        motion = std::move(clip);
        loop = looping;
        return *this;
    }
};

struct AnimatorControllerLayer {
    std::string name;
    std::vector<AnimatorState> states;
    int defaultState = 0;  // index into states

    AnimatorState& AddState(std::string stateName) {
        states.push_back(AnimatorState{std::move(stateName), nullptr, false, {}});
        return states.back();
    }
    // Index of a state by short-name hash, or -1.
    int FindState(int shortNameHash) const;
};

class RuntimeAnimatorController : public EngineObject {
public:
    const std::vector<AnimatorControllerLayer>& Layers() const { return m_layers; }
    const std::vector<AnimatorControllerParameter>& Parameters() const { return m_parameters; }
    // Every clip of every state, in layer and state order, repeats included.
    std::vector<std::shared_ptr<AnimationClip>> AnimationClips() const;

protected:
    std::vector<AnimatorControllerLayer> m_layers;
    std::vector<AnimatorControllerParameter> m_parameters;
};

// A controller built in code (the stand-in for an authored one).
class AnimatorController : public RuntimeAnimatorController {
public:
    AnimatorControllerLayer& AddLayer(std::string layerName) {
        m_layers.push_back(AnimatorControllerLayer{std::move(layerName), {}, 0});
        return m_layers.back();
    }
    AnimatorControllerLayer& Layer(int index) { return m_layers.at(static_cast<std::size_t>(index)); }
    void AddParameter(AnimatorControllerParameter p) { m_parameters.push_back(std::move(p)); }
};

class Animator : public Component {
public:
    static int StringToHash(std::string_view name);

    const std::shared_ptr<RuntimeAnimatorController>& RuntimeAnimatorControllerRef() const { return m_controller; }
    // Replaces the controller: parameter values start from their defaults and,
    // when enabled and active, every layer enters its default state.
    void SetRuntimeAnimatorController(std::shared_ptr<RuntimeAnimatorController> controller);

    int LayerCount() const;
    int ParameterCount() const;
    // Throws IndexOutOfRangeException for a bad index.
    const AnimatorControllerParameter& GetParameter(int index) const;
    const std::vector<AnimatorControllerParameter>& Parameters() const;

    // Parameter values by name or hash. An unknown name or a parameter of
    // another kind writes "Parameter '<name>' does not exist." as a console
    // warning; reads then give the kind's zero.
    void SetFloat(std::string_view name, float v);
    void SetFloat(int id, float v);
    float GetFloat(std::string_view name) const;
    float GetFloat(int id) const;
    void SetInteger(std::string_view name, int v);
    void SetInteger(int id, int v);
    int GetInteger(std::string_view name) const;
    int GetInteger(int id) const;
    void SetBool(std::string_view name, bool v);
    void SetBool(int id, bool v);
    bool GetBool(std::string_view name) const;
    bool GetBool(int id) const;
    void SetTrigger(std::string_view name);
    void SetTrigger(int id);
    void ResetTrigger(std::string_view name);
    void ResetTrigger(int id);
    // Whether a trigger is set (the engine shows it as a bool).
    bool IsTriggerSet(std::string_view name) const;

    // Enters a state of a layer now (layer -1 means the first layer that has
    // the state). An unknown state writes "Animator.Play: State could not be
    // found" as a console warning and changes nothing.
    void Play(std::string_view stateName, int layer = -1, float normalizedTime = 0.0f);
    void Play(int stateNameHash, int layer = -1, float normalizedTime = 0.0f);

    // Shorthands for an animator without an authored controller: AddState
    // adds a state without clip to the first layer (making a controller with
    // one layer "Base Layer" when there is none yet).
    void AddState(const std::string& name);
    bool HasState(const std::string& name) const;
    // The name of the first layer's current state; empty when none.
    const std::string& CurrentState() const;
    // Calls of Play so far, found or not.
    int PlayCount() const { return m_plays; }

    // The current state of a layer; a default info (all zero) when the layer
    // has none or does not exist.
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layerIndex) const;
    // The clip of the current state of a layer (none when it has no clip).
    void GetCurrentAnimatorClipInfo(int layerIndex, std::vector<AnimatorClipInfo>& clips) const;
    std::vector<AnimatorClipInfo> GetCurrentAnimatorClipInfo(int layerIndex) const;

    // Every behaviour of the controller's states, in layer and state order.
    std::vector<std::shared_ptr<StateMachineBehaviour>> Behaviours() const;
    template <class T>
    std::shared_ptr<T> GetBehaviour() const {
        for (auto& b : Behaviours())
            if (auto t = std::dynamic_pointer_cast<T>(b)) return t;
        return {};
    }

    // Advances the normalised time of every layer's current state.
    void Update(float deltaSeconds);

    void OnEnable() override;
    bool WantsFrameCalls() const override { return false; }

private:
    struct LayerState {
        int state = -1;
        float time = 0.0f;  // seconds in the state
    };
    struct ParamValue {
        float f = 0.0f;
        int i = 0;
        bool b = false;
    };
    int FindParameter(int hash, AnimatorControllerParameterType type) const;
    ParamValue* Param(int hash, AnimatorControllerParameterType type, std::string_view nameForLog);
    const ParamValue* Param(int hash, AnimatorControllerParameterType type, std::string_view nameForLog) const;
    void EnterDefaults();
    void Enter(int layer, int state, float normalizedTime);
    AnimatorStateInfo Info(int layer) const;

    std::shared_ptr<RuntimeAnimatorController> m_controller;
    std::vector<LayerState> m_layers;
    std::vector<ParamValue> m_values;
    int m_plays = 0;
};

}  // namespace Corvane::Platform
