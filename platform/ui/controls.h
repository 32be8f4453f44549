// The UI controls a settings panel binds to: a text label and an on/off toggle.
//
//   auto label = go->AddComponent<Text>();  label->text = "FrameRate:60";
//   auto toggle = go->AddComponent<Toggle>();  toggle->isOn = true;
//
// Main thread only.
#pragma once

#include <string>

#include "platform/scene/scene_object.h"

namespace Corvane::Platform {

class Text : public Component {
public:
    std::string text;
    bool WantsFrameCalls() const override { return false; }
};

class Toggle : public Component {
public:
    bool isOn = false;
    bool WantsFrameCalls() const override { return false; }
};

}  // namespace Corvane::Platform
