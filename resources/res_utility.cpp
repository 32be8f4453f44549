/*
 * Maps the running platform to its folder name in resource paths, and defines the popLocalFrame
 * switch together with its reset to true.
 */
#include "resources/res_utility.h"

#include "platform/app/application.h"
#include "platform/base/statics.h"

namespace Corvane::Runtime {
using Corvane::Platform::Application;
using Corvane::Platform::RuntimePlatform;

std::atomic<bool> ResUtility::popLocalFrame{true};

namespace {
const bool kReset = Corvane::Platform::RegisterResetHook([] { ResUtility::popLocalFrame = true; });
}

std::string ResUtility::GetPlatformName() {
    switch (Application::Platform()) {
        case RuntimePlatform::Android: return "Android";
        case RuntimePlatform::WindowsPlayer: return "Windows";
        case RuntimePlatform::IPhonePlayer: return "iOS";
        case RuntimePlatform::OSXPlayer: return "MacOS";
        case RuntimePlatform::WebGLPlayer: return "WebGL";
        // Leads to paths such as "Res/Unsupported/manifest.bytes" rather than to an error here.
        default: return unsupportedPlatform;
    }
}

}  // namespace Corvane::Runtime
