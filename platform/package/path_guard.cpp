/*
 * Keeps relative paths inside a root directory at three levels. IsContained judges the text alone,
 * ResolveInside adds a check of the links on disk, and OpenBeneath lets the kernel enforce the
 * limit while it opens the file. The last two run the text check first, and a path found to escape
 * ends in an ArgumentException.
 */
#include "platform/package/path_guard.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "platform/base/errors.h"

namespace Corvane::Platform {
namespace fs = std::filesystem;

bool PathGuard::IsContained(std::string_view rel) {
    // The system would cut the name at a NUL and open another file.
    if (rel.find('\0') != std::string_view::npos) return false;
    if (!rel.empty() && (rel.front() == '/' || rel.front() == '\\')) return false;
    // A drive letter or "C:" style prefix is rooted on the platforms that have them.
    if (rel.size() >= 2 && rel[1] == ':') return false;
    // Depth below the start, which may return to 0 but not go under it. "a/../b" runs 1, 0, 1 and
    // passes; "a/../../b" reaches -1 and fails, even though it goes down again afterwards.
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
    return "Path escapes its root directory: " + Escaped(rel);
}

std::string PathGuard::Escaped(std::string_view text) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // Plain char may be signed, and a negative value would give a negative index into digits.
        // A newline comes out as \x0a.
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c < 0x7f) {
            out.push_back(ch);
        } else {
            out += "\\x";
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 15]);
        }
    }
    return out;
}

int PathGuard::OpenBeneath(const std::string& root, std::string_view rel, int flags, const std::string& paramName) {
    CheckRelative(rel, paramName);
    // O_PATH gives a handle that serves just as the starting point of the lookup below.
    int dir = ::open(root.empty() ? "." : root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return -1;
    struct open_how how {};
    how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC);
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    const std::string name = rel.empty() ? std::string(".") : std::string(rel);
    long fd;
    do {
        fd = ::syscall(SYS_openat2, dir, name.c_str(), &how, sizeof how);
    } while (fd < 0 && (errno == EINTR || errno == EAGAIN));
    // Saved because close may overwrite errno, which callers read after a result of -1.
    const int err = errno;
    ::close(dir);
    // EXDEV is how the kernel reports a lookup that would leave the starting directory.
    if (fd < 0 && err == EXDEV) throw ArgumentException(EscapeMessage(rel), paramName);
    errno = err;
    return static_cast<int>(fd);
}

void PathGuard::CheckRelative(std::string_view rel, const std::string& paramName) {
    if (!IsContained(rel)) throw ArgumentException(EscapeMessage(rel), paramName);
}

bool PathGuard::ResolvesInside(const std::string& root, const std::string& path) {
    // An unset root contains nothing (it would resolve to the working folder or "/").
    if (root.empty()) return false;
    std::error_code ec;
    fs::path r = fs::weakly_canonical(fs::path(root), ec);
    if (ec) return false;
    fs::path p = fs::weakly_canonical(fs::path(path), ec);
    if (ec) return false;
    auto ri = r.begin(), pi = p.begin();
    // Compares whole path elements, not characters, so "/data/app2" is not taken to be inside
    // "/data/app". The root itself counts as inside.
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
    // Returns the joined path as written, not its resolved form.
    return joined;
}

}  // namespace Corvane::Platform
