// Containment checks for relative paths that come from outside (downloaded
// names, names in lists): a path may not be rooted, may not climb above its
// root with "..", and may not leave the root through a link.
//
//   PathGuard::CheckRelative(name, "file");                 // lexical only
//   std::string full = PathGuard::ResolveInside(root, name);   // also follows links to check them
//
// Both throw ArgumentException("Path escapes its root directory: <path>", paramName).
// Stateless; safe from any thread.
#pragma once

#include <string>
#include <string_view>

namespace Corvane::Platform {

class PathGuard {
public:
    // True when the path is relative, holds no NUL byte and never climbs
    // above its start; both "/" and "\" count as separators.
    static bool IsContained(std::string_view relativePath);
    static void CheckRelative(std::string_view relativePath, const std::string& paramName);
    // root + "/" + relativePath after the lexical check; when that path
    // exists, its resolved form (links followed) must lie inside the
    // resolved root.
    static std::string ResolveInside(const std::string& root, std::string_view relativePath,
                                     const std::string& paramName);
    // True when the resolved `path` lies inside the resolved `root`; never
    // for an empty root.
    static bool ResolvesInside(const std::string& root, const std::string& path);
    static std::string EscapeMessage(std::string_view relativePath);

    // Opens root/relativePath without ever leaving root: no "..", absolute
    // name or link (anywhere on the way, the last part included) may reach
    // outside it. Returns the descriptor, or -1 with errno set (ENOENT for a
    // missing file); throws ArgumentException for a path that escapes.
    static int OpenBeneath(const std::string& root, std::string_view relativePath, int flags,
                           const std::string& paramName);

    // The text with bytes outside printable ASCII, and the backslash, written
    // as \xNN (a NUL byte cannot cut it short in a log line or listing).
    static std::string Escaped(std::string_view text);
};

}  // namespace Corvane::Platform
