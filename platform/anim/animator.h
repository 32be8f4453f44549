// The engine's state-machine animator: named states, the one playing, and
// whether the component runs. Clip events are called by whoever drives it.
//
//   auto anim = go->AddComponent<Animator>();  anim->AddState("Close");
//   anim->SetEnabled(true);  anim->Play("Close");
//
// Main thread only.
#pragma once

#include <set>
#include <string>

#include "platform/scene/scene_object.h"

namespace Corvane::Platform {

class Animator : public Component {
public:
    void AddState(const std::string& name) { m_states.insert(name); }
    bool HasState(const std::string& name) const { return m_states.count(name) != 0; }
    // Starts the named state from its beginning; a missing state plays nothing.
    void Play(const std::string& state) {
        ++m_plays;
        m_current = HasState(state) ? state : std::string();
    }
    // Empty when nothing plays.
    const std::string& CurrentState() const { return m_current; }
    int PlayCount() const { return m_plays; }
    bool WantsFrameCalls() const override { return false; }

private:
    std::set<std::string> m_states;
    std::string m_current;
    int m_plays = 0;
};

}  // namespace Corvane::Platform
