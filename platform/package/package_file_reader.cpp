/*
 * Holds the part of the reader that both backends share. Exists and Bytes check the path, take the
 * lock and call the backend's DoExists or DoRead, while Open looks at the file system to choose a
 * backend.
 */
#include "platform/package/package_file_reader.h"

#include <filesystem>
#include <system_error>

#include "platform/package/path_guard.h"

namespace Corvane::Platform {
namespace fs = std::filesystem;

bool PackageFileReader::Exists(std::string_view relativePath) {
    PathGuard::CheckRelative(relativePath, "relativePath");
    std::lock_guard<std::mutex> g(m_lock);
    return DoExists(std::string(relativePath));
}

std::optional<std::string> PackageFileReader::Text(std::string_view relativePath) {
    // Takes no lock here: Bytes locks the same non-recursive mutex and would deadlock.
    auto bytes = Bytes(relativePath);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

std::optional<std::vector<std::uint8_t>> PackageFileReader::Bytes(std::string_view relativePath) {
    PathGuard::CheckRelative(relativePath, "relativePath");
    std::lock_guard<std::mutex> g(m_lock);
    return DoRead(std::string(relativePath));
}

std::shared_ptr<PackageFileReader> PackageFileReader::Open(const std::string& location) {
    std::string loc = location;
    constexpr std::string_view jar = "jar:file://";
    if (loc.starts_with(jar)) loc.erase(0, jar.size());
    std::error_code ec;
    if (fs::is_directory(loc, ec)) return OpenFolder(loc);
    if (fs::is_regular_file(loc, ec)) return OpenArchive(loc);
    auto bang = loc.find("!/");
    if (bang != std::string::npos) {
        std::string archive = loc.substr(0, bang);
        if (fs::is_regular_file(archive, ec)) return OpenArchive(archive, loc.substr(bang + 2));
    }
    return nullptr;
}

}  // namespace Corvane::Platform
