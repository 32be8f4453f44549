/*
 * Counts references and records since when a resource has been unused. When Release brings the
 * count to 0 it stamps unusedTime and hands the object to Asset's unload queue; Retain clears the
 * stamp, and CanUnload compares it with WaitUnloadTime.
 */
#include "resources/loadable.h"

#include "platform/base/statics.h"
#include "platform/base/type_registry.h"
#include "resources/asset.h"
#include "resources/logger.h"
#include "resources/resource_clock.h"

namespace Corvane::Runtime {

double Loadable::WaitUnloadTime = 0;

namespace {
const bool kReset = Platform::RegisterResetHook([] { Loadable::WaitUnloadTime = 0; });

std::string_view FileName(std::string_view path) {
    auto slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}
}  // namespace

void Loadable::Retain() {
    refer.Retain();
    unusedTime = kInUse;
}

void Loadable::Release() {
    if (refer.unused()) {
        Logger::W("Release {0} {1}.", Platform::ShortTypeName(typeid(*this)), FileName(m_path));
        return;
    }
    refer.Release();
    if (refer.unused()) {
        unusedTime = ResourceClock::Now();
        Asset::AddUnused(std::static_pointer_cast<Loadable>(shared_from_this()));
    }
}

void Loadable::Unload() {
    m_path.clear();
    unusedTime = kInUse;
}

// With WaitUnloadTime 5 and unusedTime 100, this is false at 104 and true from 105. While
// unusedTime is kInUse the difference is hugely negative, so a wait of 0 or more gives false.
bool Loadable::CanUnload() const { return WaitUnloadTime <= ResourceClock::Now() - unusedTime; }

}  // namespace Corvane::Runtime
