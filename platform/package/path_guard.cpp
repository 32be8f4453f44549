#include "platform/package/path_guard.h"

#include <filesystem>
#include <system_error>

#include "platform/base/errors.h"

namespace Corvane::Platform {
namespace fs = std::filesystem;

bool PathGuard::IsContained(std::string_view rel) {
    if (!rel.empty() && (rel.front() == '/' || rel.front() == '\\')) return false;
    // A drive letter or "C:" style prefix is rooted on the platforms that have them.
    if (rel.size() >= 2 && rel[1] == ':') return false;
    int depth = 0;
    std::size_t start = 0;
    while (start <= rel.size()) {
        std::size_t end = rel.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = rel.size();
        std::string_view part = rel.substr(start, end - start);
        if (part == "..") {
            if (--depth < 0) return false;
        } else if (!part.empty() && part != ".") {
            ++depth;
        }
        start = end + 1;
    }
    return true;
}

std::string PathGuard::EscapeMessage(std::string_view rel) {
    return "Path escapes its root directory: " + std::string(rel);
}

void PathGuard::CheckRelative(std::string_view rel, const std::string& paramName) {
    if (!IsContained(rel)) throw ArgumentException(EscapeMessage(rel), paramName);
}

bool PathGuard::ResolvesInside(const std::string& root, const std::string& path) {
    std::error_code ec;
    fs::path r = fs::weakly_canonical(fs::path(root), ec);
    if (ec) return false;
    fs::path p = fs::weakly_canonical(fs::path(path), ec);
    if (ec) return false;
    auto ri = r.begin(), pi = p.begin();
    for (; ri != r.end(); ++ri, ++pi) {
        // weakly_canonical leaves a trailing empty element for "dir/".
        if (ri->empty()) continue;
        if (pi == p.end() || *ri != *pi) return false;
    }
    return true;
}

std::string PathGuard::ResolveInside(const std::string& root, std::string_view rel, const std::string& paramName) {
    CheckRelative(rel, paramName);
    std::string joined = root + "/" + std::string(rel);
    // Links anywhere on the way are resolved; a missing tail resolves lexically.
    if (!ResolvesInside(root, joined)) throw ArgumentException(EscapeMessage(rel), paramName);
    return joined;
}

}  // namespace Corvane::Platform
