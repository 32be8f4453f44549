/*
 * Converts paths to regular or file URL form and prunes empty directory trees. GetRemotePath
 * builds on GetRegularPath, and a missing path stays missing through both. RemoveEmptyDirectory
 * checks the name and the root, then hands over to the recursive RemoveIfEmpty.
 */
#include "helpers/utility_path.h"

#include <filesystem>
#include <vector>

#include "logging/string_extensions.h"
#include "platform/base/errors.h"

namespace Corvane::Runtime::Utility {

namespace fs = std::filesystem;

std::optional<std::string> Path::GetRegularPath(const std::optional<std::string>& path) {
    if (!path) return std::nullopt;
    return StringExtensions::FixPath(*path);
}

std::optional<std::string> Path::GetRemotePath(const std::optional<std::string>& path) {
    auto regular = GetRegularPath(path);
    if (!regular) return std::nullopt;
    if (regular->find("://") != std::string::npos) return regular;
    std::string out = "file:///" + *regular;
    // One pass over the text, as a plain replace of every occurrence.
    std::string result;
    std::size_t start = 0, at;
    while ((at = out.find("file:////", start)) != std::string::npos) {
        result.append(out, start, at - start).append("file:///");
        // Skips the 9 characters matched; the replacement is not scanned again, so a further extra
        // slash would stay.
        start = at + 9;
    }
    return result.append(out, start);
}

namespace {
// Works depth first and visits every subdirectory even once something remains, so empty branches
// are deleted although the answer is false. Subdirectories are collected first, so nothing is
// deleted during the listing.
bool RemoveIfEmpty(const fs::path& dir) {
    std::error_code ec;
    bool remains = false;
    std::vector<fs::path> subdirs;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (fs::is_directory(it->symlink_status(ec))) subdirs.push_back(it->path());
        else remains = true;  // a file, or a link of any kind
    }
    if (ec) return false;
    for (const auto& sub : subdirs)
        if (!RemoveIfEmpty(sub)) remains = true;
    if (remains) return false;
    return fs::remove(dir, ec) && !ec;
}
}  // namespace

bool Path::RemoveEmptyDirectory(const std::optional<std::string>& directoryName) {
    if (!directoryName || directoryName->empty()) throw Platform::Exception("Directory name is invalid.");
    std::error_code ec;
    // symlink_status does not follow links, so a link to a directory is refused like a missing
    // path.
    if (!fs::is_directory(fs::symlink_status(*directoryName, ec))) return false;
    try {
        return RemoveIfEmpty(*directoryName);
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace Corvane::Runtime::Utility
