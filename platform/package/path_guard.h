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
    // True when the path is relative and never climbs above its start;
    // both "/" and "\" count as separators.
    static bool IsContained(std::string_view relativePath);
    static void CheckRelative(std::string_view relativePath, const std::string& paramName);
    // root + "/" + relativePath after the lexical check; when that path
    // exists, its resolved form (links followed) must lie inside the
    // resolved root.
    static std::string ResolveInside(const std::string& root, std::string_view relativePath,
                                     const std::string& paramName);
    // True when the resolved `path` lies inside the resolved `root`.
    static bool ResolvesInside(const std::string& root, const std::string& path);
    static std::string EscapeMessage(std::string_view relativePath);
};

}  // namespace Corvane::Platform
