// The engine's legacy animation component: named clip states with a playback
// speed, and a default clip.
//
//   auto anim = go->AddComponent<Animation>();  anim->AddClip("idle");  anim->SetClip("idle");
//   anim->State("idle")->speed = 2;
//
// Main thread only.
#pragma once

#include <map>
#include <string>

#include "platform/scene/scene_object.h"

namespace Corvane::Platform {

struct AnimationState {
    float speed = 1.0f;
};

class Animation : public Component {
public:
    void AddClip(const std::string& name) { m_states[name]; }
    // The default clip; empty when none.
    const std::string& Clip() const { return m_clip; }
    void SetClip(std::string name) { m_clip = std::move(name); }
    // The state of a clip, or null when the component has no clip of that name.
    AnimationState* State(const std::string& name) {
        auto it = m_states.find(name);
        return it == m_states.end() ? nullptr : &it->second;
    }
    bool WantsFrameCalls() const override { return false; }

private:
    std::string m_clip;
    std::map<std::string, AnimationState> m_states;
};

}  // namespace Corvane::Platform
