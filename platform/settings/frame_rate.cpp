/*
 * Keeps the target frame rate in one process-wide integer, which a registered reset hook puts back
 * to -1.
 */
#include "platform/settings/frame_rate.h"

#include "platform/base/statics.h"

namespace Corvane::Platform {
namespace {
int g_target = -1;
const bool kReset = RegisterResetHook([] { g_target = -1; });
}  // namespace

int FrameRate::Target() { return g_target; }
void FrameRate::SetTarget(int framesPerSecond) { g_target = framesPerSecond; }

}  // namespace Corvane::Platform
