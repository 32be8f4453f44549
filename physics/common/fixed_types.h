// The platform's fixed-point types, as the physics engine names them.
#pragma once

#include "platform/fixed/fixed.h"
#include "platform/fixed/fixed_math.h"
#include "platform/fixed/fixed_vector.h"

namespace Ostrel::Physics2D {
using Corvane::Platform::Fixed;
using Corvane::Platform::FixedMath;
using Corvane::Platform::FixedVector2;
using Corvane::Platform::FixedVector3;
}  // namespace Ostrel::Physics2D
