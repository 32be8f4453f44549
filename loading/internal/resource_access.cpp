/*
 * Passes path lookups, package reads and containment checks on to PathManager, FileHelper and
 * PathGuard, and keeps no state of its own.
 */
#include "loading/internal/resource_access.h"

#include "platform/package/path_guard.h"
#include "resources/file_helper.h"
#include "resources/path_manager.h"

namespace Corvane::Runtime {

std::string ResourceAccess::PlatformName() { return PathManager::PlatformName(); }

std::string ResourceAccess::GetActualPath(std::string_view file, bool& isBuiltIn) {
    return PathManager::GetActualPath(std::string(file), isBuiltIn);
}

std::optional<Bytes> ResourceAccess::ReadAllBytesInApp(const std::string& path) {
    return FileHelper::ReadAllBytesInApp(path);
}

bool ResourceAccess::IsContainedRelativePath(std::string_view path) {
    // An empty name is refused here, before PathGuard is asked.
    return !path.empty() && Platform::PathGuard::IsContained(path);
}

}  // namespace Corvane::Runtime
