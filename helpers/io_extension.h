// Path and file helpers. "Standard" paths use "/" only. Directory walks never
// descend into symbolic links: a link is listed or removed as itself.
//
//   IOExtension::GetFileExtendName("a/b.tar.gz");   // ".gz"
//   IOExtension::GetDirSubFilePathList(dir, true, ".png");
//
// Errors: a missing path throws ArgumentNullException; GetDirectoryName of a
// path without "/" throws ArgumentException("The path has no \"/\".", "fileName");
// file-system failures throw IOException with the system's reason. Main thread
// (or any thread, on distinct paths).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Corvane {

class IOExtension {
public:
    using Text = std::optional<std::string>;

    static std::string MakePathStandard(const Text& path);
    static std::string CreateDirIfNotExists(const Text& dirFullPath);
    static void MakeDirectoryExist(const Text& path);
    static void MakeFileDirectoryExist(const Text& path);
    static void DeleteDirIfExists(const Text& dirFullPath);
    static void EmptyDirIfExists(const Text& dirFullPath);
    static bool DeleteFileIfExists(const Text& fileFullPath);
    static std::string ReadText(const Text& fileFullPath);
    static std::string CombinePath(const Text& selfPath, const Text& toCombinePath);
    static std::string Combine(const std::vector<std::string>& paths);
    static std::string GetPathParentFolder(const Text& path);
    static std::string GetDirectoryName(const Text& fileName);
    static std::string GetFileName(const Text& path, char separator);
    static std::string GetFilePathWithoutExtention(const Text& fileName);
    static std::string GetFileNameWithoutExtention(const Text& fileName, char separator = '/');
    static std::string GetFileName(const Text& absOrAssetsPath);
    static std::string GetFileNameWithoutExtend(const Text& absOrAssetsPath);
    static std::string GetFileExtendName(const Text& absOrAssetsPath);
    static std::string GetDirPath(const Text& absOrAssetsPath);
    static std::string GetLastDirName(const Text& absOrAssetsPath);
    static std::vector<std::string> GetDirSubFilePathList(const Text& dirABSPath, bool isRecursive = true,
                                                          const Text& suffix = std::nullopt);
    static std::vector<std::string> GetDirSubDirNameList(const Text& dirABSPath);
    static void OpenFolder(const Text&) {}
};

}  // namespace Corvane
