// The engine's 3D rigid-body component. Only its presence matters here; the
// 3D simulation is not part of this runtime.
#pragma once

#include "platform/scene/scene_object.h"

namespace Corvane::Platform {

class Rigidbody : public Component {
public:
    bool WantsFrameCalls() const override { return false; }
};

}  // namespace Corvane::Platform
