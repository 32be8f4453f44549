/*
 * Runs a layered state machine over a shared controller. The controller describes layers, states
 * and parameters, while the animator holds two arrays parallel to it: the current state and time
 * per layer, and one value per parameter. Setting a controller sizes both arrays, and enabling the
 * animator enters the default states. Play and the defaults both go through Enter, which runs the
 * exit hooks, switches the state and runs the enter hooks. Update only adds time; Info turns that
 * time into the normalised figures callers see.
 */
#include "platform/anim/animator.h"

#include <cmath>

#include "platform/console/console.h"

namespace Corvane::Platform {

void StateMachineBehaviour::OnStateEnter(Animator&, const AnimatorStateInfo&, int) {}
void StateMachineBehaviour::OnStateExit(Animator&, const AnimatorStateInfo&, int) {}

// Each byte is mixed in by xor and then multiply, and the order matters for the result. Unsigned
// arithmetic lets the product wrap at 32 bits, and reading bytes as unsigned char keeps those
// above 127 from being sign-extended. An empty name returns the starting value, -2128831035 as a
// signed int.
int Animator::StringToHash(std::string_view name) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

int AnimatorControllerParameter::nameHash() const { return Animator::StringToHash(name); }

// Accepts either form: for state "Idle" in layer "Base", both "Idle" and "Base.Idle" match.
bool AnimatorStateInfo::IsName(std::string_view name) const {
    int h = Animator::StringToHash(name);
    return h == shortNameHash || h == fullPathHash;
}

// Names are hashed again on each search, so a state renamed in place is found under its new name.
// With duplicate names the first one wins.
int AnimatorControllerLayer::FindState(int shortNameHash) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (Animator::StringToHash(states[i].name) == shortNameHash) return static_cast<int>(i);
    return -1;
}

std::vector<std::shared_ptr<AnimationClip>> RuntimeAnimatorController::AnimationClips() const {
    std::vector<std::shared_ptr<AnimationClip>> out;
    for (auto& layer : m_layers)
        for (auto& s : layer.states)
            if (s.motion) out.push_back(s.motion);
    return out;
}

// Old layer states and values are dropped without running exit hooks. Both arrays are filled
// before the defaults are entered, because enter hooks may already read parameters. On an inactive
// animator the layers stay at state -1 until OnEnable. Null leaves the animator with no layers and
// no parameters.
void Animator::SetRuntimeAnimatorController(std::shared_ptr<RuntimeAnimatorController> controller) {
    m_controller = std::move(controller);
    m_layers.clear();
    m_values.clear();
    if (!m_controller) return;
    m_layers.resize(m_controller->Layers().size());
    for (auto& p : m_controller->Parameters()) m_values.push_back({p.defaultFloat, p.defaultInt, p.defaultBool});
    if (IsActiveAndEnabled()) EnterDefaults();
}

void Animator::OnEnable() {
    if (m_controller) EnterDefaults();
}

int Animator::LayerCount() const { return m_controller ? static_cast<int>(m_controller->Layers().size()) : 0; }
int Animator::ParameterCount() const { return m_controller ? static_cast<int>(m_controller->Parameters().size()) : 0; }

const std::vector<AnimatorControllerParameter>& Animator::Parameters() const {
    // Static, so the returned reference stays valid when there is no controller to point into.
    static const std::vector<AnimatorControllerParameter> kNone;
    return m_controller ? m_controller->Parameters() : kNone;
}

// Without a controller the list is empty, so every index throws.
const AnimatorControllerParameter& Animator::GetParameter(int index) const {
    const auto& ps = Parameters();
    if (index < 0 || static_cast<std::size_t>(index) >= ps.size()) throw IndexOutOfRangeException();
    return ps[static_cast<std::size_t>(index)];
}

int Animator::FindParameter(int hash, AnimatorControllerParameterType type) const {
    const auto& ps = Parameters();
    // Kind and hash must both match, so SetBool on a trigger named "jump" finds nothing, though
    // both kinds are stored in the same bool field.
    for (std::size_t i = 0; i < ps.size(); ++i)
        if (ps[i].type == type && ps[i].nameHash() == hash) return static_cast<int>(i);
    return -1;
}

// The index found in the controller's parameter list is used directly in m_values, which relies on
// the two having the same order. The pointer goes into that vector, so use it at once and don't
// keep it across a controller change.
const Animator::ParamValue* Animator::Param(int hash, AnimatorControllerParameterType type,
                                            std::string_view nameForLog) const {
    int i = FindParameter(hash, type);
    if (i < 0) {
        // The hash overloads pass an empty name, so their warning shows the number instead.
        std::string name = nameForLog.empty() ? std::to_string(hash) : std::string(nameForLog);
        Console::LogWarning("Parameter '" + name + "' does not exist.");
        return nullptr;
    }
    return &m_values[static_cast<std::size_t>(i)];
}

Animator::ParamValue* Animator::Param(int hash, AnimatorControllerParameterType type, std::string_view nameForLog) {
    // as_const selects the const overload; without it this function would call itself forever.
    // Casting the const away is valid because this animator is not const here.
    return const_cast<ParamValue*>(std::as_const(*this).Param(hash, type, nameForLog));
}

using PT = AnimatorControllerParameterType;

void Animator::SetFloat(std::string_view n, float v) {
    if (auto p = Param(StringToHash(n), PT::Float, n)) p->f = v;
}
void Animator::SetFloat(int id, float v) {
    if (auto p = Param(id, PT::Float, {})) p->f = v;
}
float Animator::GetFloat(std::string_view n) const {
    auto p = Param(StringToHash(n), PT::Float, n);
    return p ? p->f : 0.0f;
}
float Animator::GetFloat(int id) const {
    auto p = Param(id, PT::Float, {});
    return p ? p->f : 0.0f;
}
void Animator::SetInteger(std::string_view n, int v) {
    if (auto p = Param(StringToHash(n), PT::Int, n)) p->i = v;
}
void Animator::SetInteger(int id, int v) {
    if (auto p = Param(id, PT::Int, {})) p->i = v;
}
int Animator::GetInteger(std::string_view n) const {
    auto p = Param(StringToHash(n), PT::Int, n);
    return p ? p->i : 0;
}
int Animator::GetInteger(int id) const {
    auto p = Param(id, PT::Int, {});
    return p ? p->i : 0;
}
void Animator::SetBool(std::string_view n, bool v) {
    if (auto p = Param(StringToHash(n), PT::Bool, n)) p->b = v;
}
void Animator::SetBool(int id, bool v) {
    if (auto p = Param(id, PT::Bool, {})) p->b = v;
}
bool Animator::GetBool(std::string_view n) const {
    auto p = Param(StringToHash(n), PT::Bool, n);
    return p && p->b;
}
bool Animator::GetBool(int id) const {
    auto p = Param(id, PT::Bool, {});
    return p && p->b;
}
// A trigger is a bool that stays set until ResetTrigger or a controller change; Update and Play
// don't consume it.
void Animator::SetTrigger(std::string_view n) {
    if (auto p = Param(StringToHash(n), PT::Trigger, n)) p->b = true;
}
void Animator::SetTrigger(int id) {
    if (auto p = Param(id, PT::Trigger, {})) p->b = true;
}
void Animator::ResetTrigger(std::string_view n) {
    if (auto p = Param(StringToHash(n), PT::Trigger, n)) p->b = false;
}
void Animator::ResetTrigger(int id) {
    if (auto p = Param(id, PT::Trigger, {})) p->b = false;
}
bool Animator::IsTriggerSet(std::string_view n) const {
    auto p = Param(StringToHash(n), PT::Trigger, n);
    return p && p->b;
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    Play(StringToHash(stateName), layer, normalizedTime);
}

// The name overload forwards here, so each request counts once in m_plays, even when no state is
// found. A layer past the end matches nothing and ends in the warning. Playing the state a layer
// is already in leaves and re-enters it, hooks included.
void Animator::Play(int hash, int layer, float normalizedTime) {
    ++m_plays;
    if (m_controller) {
        const auto& layers = m_controller->Layers();
        for (std::size_t l = 0; l < layers.size(); ++l) {
            if (layer >= 0 && static_cast<std::size_t>(layer) != l) continue;
            int s = layers[l].FindState(hash);
            if (s < 0) continue;
            Enter(static_cast<int>(l), s, normalizedTime);
            return;
        }
    }
    Console::LogWarning("Animator.Play: State could not be found");
}

// A controller that can't be edited, or none at all, is replaced by a new one. The new layer
// starts at state -1, so the added state is not entered until Play or the next enable. An existing
// controller is edited in place, so other animators sharing it see the state too.
void Animator::AddState(const std::string& name) {
    auto ctl = std::dynamic_pointer_cast<AnimatorController>(m_controller);
    if (!ctl) {
        ctl = std::make_shared<AnimatorController>();
        ctl->AddLayer("Base Layer");
        m_controller = ctl;
        m_layers.assign(1, LayerState{});
    } else if (ctl->Layers().empty()) {
        ctl->AddLayer("Base Layer");
        m_layers.assign(1, LayerState{});
    }
    ctl->Layer(0).AddState(name);
}

bool Animator::HasState(const std::string& name) const {
    return m_controller && !m_controller->Layers().empty() &&
           m_controller->Layers()[0].FindState(StringToHash(name)) >= 0;
}

const std::string& Animator::CurrentState() const {
    static const std::string kNone;
    if (!m_controller || m_layers.empty() || m_layers[0].state < 0) return kNone;
    return m_controller->Layers()[0].states[static_cast<std::size_t>(m_layers[0].state)].name;
}

// Layers without states are skipped and keep state -1. On a second enable the layers still hold
// their earlier states, so those get their exit hooks before the defaults are entered.
void Animator::EnterDefaults() {
    const auto& layers = m_controller->Layers();
    for (std::size_t l = 0; l < layers.size(); ++l)
        if (!layers[l].states.empty()) Enter(static_cast<int>(l), layers[l].defaultState, 0.0f);
}

void Animator::Enter(int layer, int state, float normalizedTime) {
    // A behaviour may replace the controller; the shared pointer keeps the
    // states it walks alive.
    auto controller = m_controller;
    const auto& l = controller->Layers()[static_cast<std::size_t>(layer)];
    auto& current = m_layers[static_cast<std::size_t>(layer)];
    if (current.state >= 0) {
        // Taken before the switch, so exit hooks receive the hashes and time of the state being
        // left.
        AnimatorStateInfo old = Info(layer);
        // Copying the list keeps the loop valid, and the behaviours alive, if a hook changes the
        // state's own list.
        auto behaviours = l.states[static_cast<std::size_t>(current.state)].behaviours;
        for (auto& b : behaviours) b->OnStateExit(*this, old, layer);
    }
    // An exit hook that set another controller has also rebuilt m_layers, so the index and the
    // reference held here no longer apply, and the pending entry is dropped.
    if (m_controller != controller) return;
    current.state = state;
    const auto& s = l.states[static_cast<std::size_t>(state)];
    // Time is stored in seconds: starting at 0.5 in a 2 second clip stores 1.0. A state without a
    // clip starts at 0 whatever was asked.
    current.time = normalizedTime * (s.motion ? s.motion->Length() : 0.0f);
    AnimatorStateInfo info = Info(layer);
    auto behaviours = s.behaviours;
    for (auto& b : behaviours) b->OnStateEnter(*this, info, layer);
}

AnimatorStateInfo Animator::Info(int layer) const {
    AnimatorStateInfo info;
    if (!m_controller || layer < 0 || static_cast<std::size_t>(layer) >= m_layers.size()) return info;
    const auto& ls = m_layers[static_cast<std::size_t>(layer)];
    if (ls.state < 0) return info;
    const auto& l = m_controller->Layers()[static_cast<std::size_t>(layer)];
    const auto& s = l.states[static_cast<std::size_t>(ls.state)];
    info.shortNameHash = StringToHash(s.name);
    info.fullPathHash = StringToHash(l.name + "." + s.name);
    info.length = s.motion ? s.motion->Length() : 0.0f;
    // The guard avoids dividing by zero for a missing or zero-length clip, which reports 0. Time
    // is not wrapped, even for looping states: 3 seconds into a 2 second clip gives 1.5.
    info.normalizedTime = info.length > 0 ? ls.time / info.length : 0.0f;
    info.loop = s.loop;
    return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layerIndex) const { return Info(layerIndex); }

void Animator::GetCurrentAnimatorClipInfo(int layerIndex, std::vector<AnimatorClipInfo>& clips) const {
    // Cleared before any early return, so a reused vector doesn't keep clips from an earlier call.
    clips.clear();
    if (!m_controller || layerIndex < 0 || static_cast<std::size_t>(layerIndex) >= m_layers.size()) return;
    int state = m_layers[static_cast<std::size_t>(layerIndex)].state;
    if (state < 0) return;
    const auto& s = m_controller->Layers()[static_cast<std::size_t>(layerIndex)].states[static_cast<std::size_t>(state)];
    // States switch at once without blending, so the single clip carries full weight.
    if (s.motion) clips.push_back({s.motion, 1.0f});
}

std::vector<AnimatorClipInfo> Animator::GetCurrentAnimatorClipInfo(int layerIndex) const {
    std::vector<AnimatorClipInfo> out;
    GetCurrentAnimatorClipInfo(layerIndex, out);
    return out;
}

// A behaviour attached to several states appears once for each of them.
std::vector<std::shared_ptr<StateMachineBehaviour>> Animator::Behaviours() const {
    std::vector<std::shared_ptr<StateMachineBehaviour>> out;
    if (!m_controller) return out;
    for (auto& l : m_controller->Layers())
        for (auto& s : l.states) out.insert(out.end(), s.behaviours.begin(), s.behaviours.end());
    return out;
}

// Layers that have not entered a state are left at time 0. No transition happens here, even when a
// clip has run past its end.
void Animator::Update(float dt) {
    for (auto& l : m_layers)
        if (l.state >= 0) l.time += dt;
}

}  // namespace Corvane::Platform
