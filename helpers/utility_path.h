// Path forms: regular ("/" only) and remote ("file:///" URLs), and removal of
// empty directory trees.
//
//   Utility::Path::GetRemotePath("D:\\data\\a.txt");   // "file:///D:/data/a.txt"
//   Utility::Path::RemoveEmptyDirectory(dir);         // true when the whole tree was empty
//
// RemoveEmptyDirectory throws Exception("Directory name is invalid.") for an
// empty or missing name and never follows symbolic links (a link counts as a
// file that stays). Main thread only.
#pragma once

#include <optional>
#include <string>

namespace Corvane::Runtime::Utility {

class Path {
public:
    static std::optional<std::string> GetRegularPath(const std::optional<std::string>& path);
    static std::optional<std::string> GetRemotePath(const std::optional<std::string>& path);
    static bool RemoveEmptyDirectory(const std::optional<std::string>& directoryName);
};

}  // namespace Corvane::Runtime::Utility
