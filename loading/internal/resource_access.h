// The loaders' one door to the directory search and the in-package reader.
//
//   bool builtIn = false;
//   std::string path = ResourceAccess::GetActualPath("Src/data_0.bytes", builtIn);
//
// Safe from any thread once the paths are set up.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "loading/crypto.h"

namespace Corvane::Runtime {

class ResourceAccess {
public:
    static std::string PlatformName();
    // The winning copy: download directory, asset packs, else the built-in path (builtIn true).
    static std::string GetActualPath(std::string_view file, bool& isBuiltIn);
    // A built-in file through the in-package reader; nullopt when missing.
    static std::optional<Bytes> ReadAllBytesInApp(const std::string& path);
    // True when a relative name from outside stays inside its root.
    static bool IsContainedRelativePath(std::string_view path);
};

}  // namespace Corvane::Runtime
