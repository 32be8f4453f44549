// Data components of the UI toolkit: graphics with a colour, images with a
// fill amount, selectables with a transition and an interactable flag, and
// toggles with a value-changed event.
//
//   auto img = go->AddComponent<UIImage>();  img->fillAmount = 0.5f;
//   toggle->onValueChanged.AddListener([](bool on) { ... });  toggle->SetIsOn(true);
//
// They hold values only; nothing draws them. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/scene/math_types.h"
#include "platform/scene/scene_object.h"

namespace Corvane::Platform {

// A list of callbacks taking the event's arguments, called in order of adding.
template <class... A>
class UIEvent {
public:
    void AddListener(std::function<void(A...)> f) { m_listeners.push_back(std::move(f)); }
    void RemoveAllListeners() { m_listeners.clear(); }
    int ListenerCount() const { return static_cast<int>(m_listeners.size()); }
    void Invoke(A... args) {
        auto listeners = m_listeners;  // a listener may add another
        for (auto& f : listeners)
            if (f) f(args...);
    }

private:
    std::vector<std::function<void(A...)>> m_listeners;
};

class Graphic : public Component {
public:
    Color color = Color::White();
    bool WantsFrameCalls() const override { return false; }
};

// A UI image (named apart from the render layer's pixel image).
class UIImage : public Graphic {
public:
    float fillAmount = 1.0f;
};

class Selectable : public Component {
public:
    enum class Transition { None = 0, ColorTint = 1, SpriteSwap = 2, Animation = 3 };
    Transition transition = Transition::ColorTint;
    bool interactable = true;
    bool WantsFrameCalls() const override { return false; }
};

class Toggle : public Selectable {
public:
    UIEvent<bool> onValueChanged;
    bool IsOn() const { return m_isOn; }
    // Raises onValueChanged when the value changes.
    void SetIsOn(bool on) {
        if (on == m_isOn) return;
        m_isOn = on;
        onValueChanged.Invoke(on);
    }

private:
    bool m_isOn = false;
};

// A text label.
class Text : public Graphic {
public:
    std::string text;
};

}  // namespace Corvane::Platform
