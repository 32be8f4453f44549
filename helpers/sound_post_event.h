// The sound-event entry point; this build has no sound engine, so it does nothing.
#pragma once

#include <cstdint>
#include <string>

#include "platform/scene/scene_object.h"

namespace Corvane {

class SoundPostEvent {
public:
    static std::uint32_t PostEvent(const std::string& envetId,
                                   const Platform::Ref<Platform::SceneObject>& in_gameObjectID) {
        (void)envetId;
        (void)in_gameObjectID;
        return 0;
    }
};

}  // namespace Corvane
