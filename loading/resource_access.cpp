/*
 * Finds content files and reads them whole, preferring a downloaded copy over the built-in one. It
 * also checks the text of relative paths without touching the disk.
 */
#include "loading/resource_access.h"

#include <filesystem>
#include <fstream>

#include "platform/app/application.h"
#include "platform/base/errors.h"

namespace Corvane::Runtime {
namespace {

// A missing path or a directory gives nullopt, while an existing file that cannot be opened or
// read throws. An empty file gives an empty buffer, so callers can tell it from a missing one.
std::optional<Bytes> ReadPlain(const std::filesystem::path& p) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(p, ec)) return std::nullopt;
    std::ifstream in(p, std::ios::binary);
    if (!in) throw Platform::IOException("Could not open file '" + p.string() + "'.");
    Bytes out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw Platform::IOException("Could not read file '" + p.string() + "'.");
    return out;
}

}  // namespace

// Interim bridge until the path services land: the download directory is the
// persistent data path, the built-in directory the streaming-assets path.
std::string ResourceAccess::PlatformName() { return "Unsupported"; }

std::string ResourceAccess::GetActualPath(std::string_view file, bool& isBuiltIn) {
    isBuiltIn = false;
    std::string download = Platform::Application::PersistentDataPath() + "/" + std::string(file);
    std::error_code ec;
    if (std::filesystem::is_regular_file(download, ec)) return download;
    // The built-in path is returned without a check that the file exists.
    isBuiltIn = true;
    return Platform::Application::StreamingAssetsPath() + "/" + std::string(file);
}

std::optional<Bytes> ResourceAccess::ReadAllBytesInApp(const std::string& path) { return ReadPlain(path); }

bool ResourceAccess::IsContainedRelativePath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos) return false;
    std::size_t start = 0;
    // Compares whole segments, so "a/../b" fails while "a..b" passes. The bound includes
    // path.size() so that a trailing slash yields one last empty segment: "a/" is cut into "a" and
    // "".
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        if (path.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

}  // namespace Corvane::Runtime
