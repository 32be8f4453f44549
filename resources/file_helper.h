// Reads resource files from asset packs and from the application package, and
// copies folder trees.
//
//   auto bytes = FileHelper::ReadAllBytesInApp(PathManager::GetPlayerDataPath("Src/data_0.bytes"));
//   if (FileHelper::ExistsInApp("Res/Android/manifest.bytes")) ...
//
// The package is read through a PackageFileReader, by default opened at first
// use from PathManager::PlayerDataPath (a folder or an archive); a missing
// package reads as empty. Safe from any thread. Relative paths that are rooted
// or climb out of their folder (also through links) throw ArgumentException;
// file-system failures of plain reads and copies throw IOException.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <optional>
#include <string>
#include <vector>

#include "resources/resource_limits.h"

namespace Corvane::Platform {
class PackageFileReader;
}

namespace Corvane::Runtime {

class FileHelper {
public:
    using Bytes = std::vector<std::uint8_t>;

    // A built-in file, by its built-in path or by its path relative to the package's asset root.
    static std::optional<Bytes> ReadAllBytesInApp(const std::string& filePath);
    // The first asset-pack copy, or nullopt.
    static std::optional<Bytes> ReadAllBytesInPack(const std::string& relativePath);
    static bool ExistsInApp(const std::string& relPath);
    static std::optional<std::string> ReadAllTextInApp(const std::string& relPath);
    // A plain file, or nullopt when it does not exist.
    static std::optional<Bytes> ReadAllBytes(const std::string& fullPath);
    // A file below root, opened without leaving root (see PathGuard::OpenBeneath),
    // or nullopt when it does not exist. Its size is checked against the
    // limit of its kind before anything is read (IOException when larger);
    // each chunk read is also handed to onChunk (a streamed digest).
    using ChunkSink = std::function<void(std::span<const std::uint8_t>)>;
    static std::optional<Bytes> ReadInside(const std::string& root, const std::string& relativePath, FileKind kind,
                                           const ChunkSink& onChunk = {});
    // Copies every folder and file below sourceFolder into destFolder,
    // overwriting files. Links are not followed; a link that points out of
    // sourceFolder throws ArgumentException.
    static void CopyFolder(std::string sourceFolder, std::string destFolder);

    // Replaces the package reader (null: open again from PlayerDataPath at next use).
    static void SetPackageReader(std::shared_ptr<Corvane::Platform::PackageFileReader> reader);
    static std::shared_ptr<Corvane::Platform::PackageFileReader> PackageReader();
};

}  // namespace Corvane::Runtime
