// Releases one reference of an asset path when its scene object is destroyed.
//
//   go->AddComponent<AutoReleaseAsset>()->Setup("UI/Logo.png");   // stored as "Assets/UI/Logo.png"
//
// Main thread only.
#pragma once

#include <string>

#include "platform/scene/scene_object.h"

namespace Corvane::Runtime {

class AutoReleaseAsset : public Platform::Component {
public:
    const std::string& Path() const noexcept { return m_path; }
    // Path = path, with "Assets/" in front when missing. Returns this component.
    Platform::Ref<AutoReleaseAsset> Setup(std::string_view path);

    void OnDestroy() override;
    bool WantsFrameCalls() const override { return false; }

private:
    std::string m_path;
};

}  // namespace Corvane::Runtime
