// Whole-file reads and replacements for the build tools. A replacement is
// written to a temporary file in the destination's folder and renamed over
// the destination, so readers see the old file or the new one, never a part.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace Drav::DravSDK::detail {

// The file's bytes; IOException when it is missing or unreadable.
std::string ReadFileBytes(const std::filesystem::path& file);
// Replaces (or creates) `file` with `bytes`. The folder must exist. An existing
// file keeps its permission bits; a new one gets 0666 less the umask.
void ReplaceFile(const std::filesystem::path& file, std::string_view bytes);

}  // namespace Drav::DravSDK::detail
