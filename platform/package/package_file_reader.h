// Reads files of the installed application package by a path relative to the
// package's asset root. Two backends share this contract: a zip archive (the
// installed package on a device) and a plain folder (desktop runs).
//
//   auto pkg = PackageFileReader::Open("game.apk!/assets");
//   if (pkg->Exists("Src/data_0.bytes")) auto bytes = pkg->Bytes("Src/data_0.bytes");
//
// Safe from any thread: every call is serialised by the reader's own lock.
// A missing file gives false / nullopt. A relative path that is absolute or
// climbs out of the asset root (also through a link) throws ArgumentException;
// an entry that exists but cannot be read throws IOException.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Corvane::Platform {

class PackageFileReader {
public:
    virtual ~PackageFileReader() = default;
    PackageFileReader(const PackageFileReader&) = delete;
    PackageFileReader& operator=(const PackageFileReader&) = delete;

    bool Exists(std::string_view relativePath);
    // The file's bytes as UTF-8 text, unchanged.
    std::optional<std::string> Text(std::string_view relativePath);
    std::optional<std::vector<std::uint8_t>> Bytes(std::string_view relativePath);

    // A folder whose contents are the asset root. Throws IOException when it is not a folder.
    static std::shared_ptr<PackageFileReader> OpenFolder(const std::string& folder);
    // A zip archive; assetRoot is the folder inside it that holds the assets
    // ("assets" in an installed package, empty for the archive's top).
    // Throws IOException when the archive cannot be opened.
    static std::shared_ptr<PackageFileReader> OpenArchive(const std::string& archive, std::string assetRoot = {});
    // Picks the backend from a package location: an existing folder, an
    // existing archive file, or "archive!/inner/root" (a "jar:file://" prefix
    // is allowed). Returns null when nothing is there.
    static std::shared_ptr<PackageFileReader> Open(const std::string& location);

protected:
    PackageFileReader() = default;
    // Backends run under the reader's lock with a checked path.
    virtual bool DoExists(const std::string& relativePath) = 0;
    virtual std::optional<std::vector<std::uint8_t>> DoRead(const std::string& relativePath) = 0;

private:
    std::mutex m_lock;
};

}  // namespace Corvane::Platform
