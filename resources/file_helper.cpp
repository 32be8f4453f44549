/*
 * Reads resource files whole from asset-pack folders, the application package and paths on disk,
 * and copies folder trees. ReadAllBytesInApp tries the packs first and then the package reader,
 * which PackageReader opens on demand and keeps in one mutex-guarded state. Pack and disk reads
 * end in ReadDescriptor, which checks type and size on the open descriptor before it allocates.
 */
#include "resources/file_helper.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "platform/base/errors.h"
#include "platform/base/statics.h"
#include "platform/package/package_file_reader.h"
#include "platform/package/path_guard.h"
#include "resources/path_manager.h"

namespace Corvane::Runtime {
namespace fs = std::filesystem;
using Corvane::Platform::ArgumentException;
using Corvane::Platform::IOException;
using Corvane::Platform::PackageFileReader;
using Corvane::Platform::PathGuard;

namespace {

// The reader was either set by SetPackageReader (injected is true) or opened from the folder in
// openedFrom. The lock guards the other three fields.
struct ReaderState {
    std::mutex lock;
    std::shared_ptr<PackageFileReader> reader;
    bool injected = false;
    std::string openedFrom;
};

// Built on first use, so a caller that runs during static initialization still finds it
// constructed.
ReaderState& R() {
    static ReaderState r;
    return r;
}

const bool kReset = Corvane::Platform::RegisterResetHook([] {
    auto& r = R();
    std::lock_guard<std::mutex> g(r.lock);
    r.reader.reset();
    r.injected = false;
    r.openedFrom.clear();
});

// An empty dir gives file unchanged, and a trailing slash is not doubled: "a/" and "b" give "a/b",
// as do "a" and "b".
std::string Join(const std::string& dir, const std::string& file) {
    if (dir.empty() || dir.back() == '/' || dir.back() == '\\') return dir + file;
    return dir + "/" + file;
}

std::string Slashes(std::string s) {
    for (auto& c : s)
        if (c == '\\') c = '/';
    return s;
}

FileHelper::Bytes ReadDescriptor(int fd, const std::string& path, FileKind kind, const FileHelper::ChunkSink& onChunk);

FileHelper::Bytes ReadPlain(const std::string& path, FileKind kind = FileKind::Other) {
    // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer; ReadDescriptor then
    // rejects it as not a regular file.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) throw IOException("Could not read file: " + path + " (" + std::strerror(errno) + ")");
    return ReadDescriptor(fd, path, kind, {});
}

// Reads an open descriptor whole after checking its size; closes it.
FileHelper::Bytes ReadDescriptor(int fd, const std::string& path, FileKind kind, const FileHelper::ChunkSink& onChunk) {
    struct stat st {};
    // Asked of the descriptor, not the path, so the checks hold for the very file that is read
    // even if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw IOException("Could not read file: " + path + " (not a regular file)");
    }
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (size > ResourceLimits::MaxBytes(kind)) {
        ::close(fd);
        throw IOException(ResourceLimits::TooLargeMessage(path, size, kind));
    }
    FileHelper::Bytes out(static_cast<std::size_t>(size));
    std::size_t done = 0;
    while (done < out.size()) {
        // At most 1 MiB a call, so onChunk gets a 2.5 MiB file in at least three pieces, in file
        // order. Bytes appended after fstat are not read, as out keeps the size measured there.
        ssize_t n = ::read(fd, out.data() + done, std::min<std::size_t>(out.size() - done, 1u << 20));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (onChunk) onChunk({out.data() + done, static_cast<std::size_t>(n)});
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // A file that shrank while being read gives what was there.
    out.resize(done);
    return out;
}

}  // namespace

std::optional<FileHelper::Bytes> FileHelper::ReadInside(const std::string& root, const std::string& relativePath,
                                                        FileKind kind, const ChunkSink& onChunk) {
    const std::string shown = Join(root, relativePath);
    int fd = PathGuard::OpenBeneath(root, relativePath, O_RDONLY | O_NOCTTY | O_NONBLOCK, "relativePath");
    if (fd < 0) {
        // ENOTDIR means that a parent in the path is not a folder, so the target cannot exist
        // either. Other errors, such as denied access, throw.
        if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
        throw IOException("Could not read file: " + PathGuard::Escaped(shown) + " (" + std::strerror(errno) + ")");
    }
    return ReadDescriptor(fd, PathGuard::Escaped(shown), kind, onChunk);
}

void FileHelper::SetPackageReader(std::shared_ptr<PackageFileReader> reader) {
    auto& r = R();
    std::lock_guard<std::mutex> g(r.lock);
    // Must be tested before the move below, which leaves the parameter null.
    r.injected = reader != nullptr;
    r.reader = std::move(reader);
    r.openedFrom.clear();
}

// An injected reader is returned whatever the location is. The returned shared_ptr keeps a reader
// alive for its caller even after another one replaces it here.
std::shared_ptr<PackageFileReader> FileHelper::PackageReader() {
    std::string location = PathManager::PlayerDataPath();
    auto& r = R();
    std::lock_guard<std::mutex> g(r.lock);
    if (r.injected) return r.reader;
    // Reopen when the built-in folder moved, or when nothing was there before.
    if (!r.reader || r.openedFrom != location) {
        try {
            r.reader = PackageFileReader::Open(location);
        } catch (const std::exception&) {
            // An unreadable package reads as empty, as a missing one does.
            r.reader.reset();
        }
        r.openedFrom = location;
    }
    return r.reader;
}

std::optional<FileHelper::Bytes> FileHelper::ReadAllBytesInApp(const std::string& filePath) {
    std::string prefix = PathManager::GetPlayerDataPath("");
    // With the prefix "/app/", "/app/Res/a.bytes" becomes "Res/a.bytes"; a path without the prefix
    // is taken as relative already.
    std::string rel = filePath.starts_with(prefix) ? filePath.substr(prefix.size()) : filePath;
    if (auto bytes = ReadAllBytesInPack(rel)) return bytes;
    auto reader = PackageReader();
    if (!reader) {
        // Without packs nothing has checked the path yet, so a rooted or climbing one has to throw
        // here instead of reading as absent.
        PathGuard::CheckRelative(rel, "relativePath");
        return std::nullopt;
    }
    return reader->Bytes(rel);
}

std::optional<FileHelper::Bytes> FileHelper::ReadAllBytesInPack(const std::string& relativePath) {
    auto packs = PathManager::AssetPackPaths();
    if (packs.empty()) return std::nullopt;
    PathGuard::CheckRelative(relativePath, "relativePath");
    for (const auto& pack : packs) {
        std::string candidate = Join(pack, relativePath);
        std::error_code ec;
        // An error counts as absent, and the search goes on with the next pack.
        if (!fs::is_regular_file(candidate, ec)) continue;
        // is_regular_file follows links, so the candidate may lie outside the pack. That ends the
        // search with an exception; later packs are not tried.
        if (!PathGuard::ResolvesInside(pack, candidate))
            throw ArgumentException(PathGuard::EscapeMessage(relativePath), "relativePath");
        return ReadPlain(candidate);
    }
    return std::nullopt;
}

bool FileHelper::ExistsInApp(const std::string& relPath) {
    auto reader = PackageReader();
    if (!reader) {
        PathGuard::CheckRelative(relPath, "relativePath");
        return false;
    }
    return reader->Exists(relPath);
}

std::optional<std::string> FileHelper::ReadAllTextInApp(const std::string& relPath) {
    auto reader = PackageReader();
    if (!reader) {
        PathGuard::CheckRelative(relPath, "relativePath");
        return std::nullopt;
    }
    return reader->Text(relPath);
}

std::optional<FileHelper::Bytes> FileHelper::ReadAllBytes(const std::string& fullPath) {
    std::error_code ec;
    auto st = fs::status(fullPath, ec);
    // Tested before ec, since status can set ec for a missing file too.
    if (st.type() == fs::file_type::not_found) return std::nullopt;
    if (ec) throw IOException("Could not read file: " + fullPath + " (" + ec.message() + ")");
    return ReadPlain(fullPath);
}

void FileHelper::CopyFolder(std::string sourceFolder, std::string destFolder) {
    sourceFolder = Slashes(std::move(sourceFolder));
    destFolder = Slashes(std::move(destFolder));
    try {
        fs::create_directories(destFolder);
        // With source "/a" and destination "/d", the file "/a/b/a/c.txt" goes to "/d/b/a/c.txt".
        const fs::path source(sourceFolder);
        // Destination names are made from the part below the source only, so a
        // name that happens to repeat the source text is kept whole.
        auto target = [&](const fs::path& p) { return Join(destFolder, p.lexically_relative(source).generic_string()); };
        for (auto it = fs::recursive_directory_iterator(source); it != fs::recursive_directory_iterator(); ++it) {
            const auto& entry = *it;
            if (entry.is_symlink()) {
                if (!PathGuard::ResolvesInside(sourceFolder, entry.path().string()))
                    throw ArgumentException(PathGuard::EscapeMessage(entry.path().string()), "sourceFolder");
                // The iterator does not descend into linked folders, so a link to a folder inside
                // the source becomes an empty folder. A link to a file falls through, and
                // copy_file copies the content it points to.
                if (fs::is_directory(entry.path())) {
                    fs::create_directories(target(entry.path()));
                    continue;
                }
            }
            if (entry.is_directory()) {
                fs::create_directories(target(entry.path()));
            } else {
                fs::create_directories(fs::path(target(entry.path())).parent_path());
                fs::copy_file(entry.path(), target(entry.path()), fs::copy_options::overwrite_existing);
            }
        }
    } catch (const fs::filesystem_error& e) {
        // Only file-system errors are converted; the ArgumentException above passes through. Files
        // copied before the failure stay in the destination.
        throw IOException(e.what());
    }
}

}  // namespace Corvane::Runtime
