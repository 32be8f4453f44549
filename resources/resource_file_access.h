// The locked resolve-and-read of a resource file by relative path, which the
// bundle layer's memory fallback uses. The asset utility of the loading layer
// installs its own reader (Utility::Asset::LoadByteFile) with
// SetByteFileLoader, so that all resource reads share its one lock; until
// then a reader of the same behaviour with a lock of its own is used.
//
//   ByteArray b = ResourceFileAccess::LoadByteFile("Res/Android/ui.bundle");
//
// Any thread; the loader is installed on the main thread before the first read.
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

    // The file's bytes, or none when it exists nowhere.
    static ByteArray LoadByteFile(const std::string& relativePath);
    // Replaces the reader (empty: the built-in one).
    static void SetByteFileLoader(ByteFileLoader loader);
};

}  // namespace Corvane::Runtime
