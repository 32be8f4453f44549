// Copies between two transforms that keep mirroring consistent: a character
// body following its logic object, where a negative x scale mirrors.
//
//   BodyExtensions::UpdatePositionFromTransform(body, logic);
//   BodyExtensions::UpdateRotationAndScaleFromTransform(body, logic);
//
// Null transforms throw NullReferenceException. Main thread only.
#pragma once

#include "platform/fixed/fixed.h"
#include "platform/scene/scene_object.h"

namespace Corvane {

class BodyExtensions {
public:
    using TransformRef = Platform::Ref<Platform::Transform>;

    // Not used by the operations here.
    inline static Platform::Fixed posEpsilon = Platform::Fixed::FromFloat(0.03f);
    inline static Platform::Fixed scaleEpsilon = Platform::Fixed::FromFloat(0.03f);
    inline static Platform::Fixed angleEpsilon = Platform::Fixed::FromFloat(0.03f);

    static void UpdatePositionFromTransform(const TransformRef& to, const TransformRef& from);
    static void UpdateRotationFromTransform(const TransformRef& to, const TransformRef& from);
    static void UpdateScaleFromTransform(const TransformRef& to, const TransformRef& from);
    static void UpdateDirectionFromTransform(const TransformRef& to, const TransformRef& from, bool updateRotation);
    static void UpdateRotationAndScaleFromTransform(const TransformRef& to, const TransformRef& from);
};

}  // namespace Corvane
