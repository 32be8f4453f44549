// How the manifest and bundle layer finds and reads its files: the directory
// search (download directory, asset packs, built-in directory), the built-in
// reader, and the locked resolve-and-read of the asset utility.
//
//   bool builtIn = false;
//   std::string p = ResourceFileAccess::GetActualPath("Res/" + ResourceFileAccess::PlatformName() + "/manifest.bytes", builtIn);
//
// The asset utility of the loading layer installs its own reader with
// SetByteFileLoader, so that every resource read shares its lock.
// Any thread; the loader itself must be installed on the main thread before use.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Corvane::Runtime {

using ByteArray = std::optional<std::vector<std::uint8_t>>;

class ResourceFileAccess {
public:
    using ByteFileLoader = std::function<ByteArray(const std::string& relativePath)>;

    static std::string PlatformName();
    // The winning copy of a relative path; isBuiltIn is true only for the built-in path.
    static std::string GetActualPath(const std::string& file, bool& isBuiltIn);
    static std::string GetDownloadDataPath(const std::string& file);
    // A built-in file by its full built-in path; none when missing.
    static ByteArray ReadAllBytesInApp(const std::string& filePath);
    // A plain file; none when it does not exist.
    static ByteArray ReadAllBytes(const std::string& fullPath);
    // Resolves and reads a relative path under one lock; none when missing.
    static ByteArray LoadByteFile(const std::string& relativePath);

    // Replaces the resolve-and-read (empty: the built-in one).
    static void SetByteFileLoader(ByteFileLoader loader);
};

}  // namespace Corvane::Runtime
