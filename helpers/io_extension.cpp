/*
 * Builds and takes apart path strings, and creates, deletes, lists and reads files. Null arguments
 * mostly throw through HelpersInternal::Require, and file system errors are collected in error
 * codes and turned into IOException. The path functions work on the text alone and never touch the
 * disk. Deleting and recursive listing look at a link itself before its target, so they don't
 * reach into directories behind links.
 */
#include "helpers/io_extension.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "helpers/internal/arguments.h"
#include "helpers/invariant_text.h"
#include "platform/base/errors.h"

namespace Corvane {

namespace fs = std::filesystem;
using Platform::ArgumentException;
using Platform::IOException;

namespace {

// Replaces characters one for one, so an index found in the result is also valid in the original
// string.
std::string Slashes(std::string s) {
    for (auto& c : s)
        if (c == '\\') c = '/';
    return s;
}

[[noreturn]] void Fail(const std::string& what, const fs::path& p, const std::error_code& ec) {
    throw IOException(what + " '" + p.string() + "': " + ec.message());
}

bool IsRealDirectory(const fs::path& p) {
    std::error_code ec;
    // symlink_status does not follow links, so a link to a directory gives false here. So does a
    // path that can't be examined, since ec is dropped.
    return fs::is_directory(fs::symlink_status(p, ec));
}

// Removes a tree without following links (a link is unlinked, its target kept).
void RemoveTree(const fs::path& p) {
    std::error_code ec;
    // remove_all reports no error for a path that is already gone, so a missing tree counts as
    // deleted.
    fs::remove_all(p, ec);
    if (ec) Fail("Could not delete", p, ec);
}

// The index just after the last "/", so that only a dot there starts an extension.
std::size_t NameStart(const std::string& s) {
    auto slash = s.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

}  // namespace

std::string IOExtension::MakePathStandard(const Text& path) {
    // Only the outer white space goes; repeated slashes and "." or ".." parts are kept.
    return Slashes(std::string(InvariantText::Trim(HelpersInternal::Require(path, "path"))));
}

std::string IOExtension::CreateDirIfNotExists(const Text& dirFullPath) {
    // Must run first: it throws on null, which makes the dereference below valid. The path is
    // returned exactly as given.
    MakeDirectoryExist(dirFullPath);
    return *dirFullPath;
}

void IOExtension::MakeDirectoryExist(const Text& path) {
    const std::string& p = HelpersInternal::Require(path, "path");
    std::error_code ec;
    // Follows links, so a link to a directory counts as existing. When a plain file has this name,
    // the creation below fails and throws.
    if (fs::is_directory(p, ec)) return;
    fs::create_directories(p, ec);
    if (ec) Fail("Could not create the directory", p, ec);
}

void IOExtension::MakeFileDirectoryExist(const Text& path) {
    std::string dir = fs::path(HelpersInternal::Require(path, "path")).parent_path().string();
    // A bare file name has no parent part, and there is nothing to create.
    if (!dir.empty()) MakeDirectoryExist(dir);
}

void IOExtension::DeleteDirIfExists(const Text& dirFullPath) {
    const std::string& p = HelpersInternal::Require(dirFullPath, "dirFullPath");
    std::error_code ec;
    auto st = fs::symlink_status(p, ec);
    // Links are handled before the directory test and never reach RemoveTree. A link to a plain
    // file is left in place.
    if (fs::is_symlink(st)) {
        // A link to a directory: remove the link, never what it points at.
        if (fs::is_directory(fs::status(p, ec))) fs::remove(p, ec);
        if (ec) Fail("Could not delete", p, ec);
        return;
    }
    // Plain files and missing paths fall through without an error.
    if (fs::is_directory(st)) RemoveTree(p);
}

void IOExtension::EmptyDirIfExists(const Text& dirFullPath) {
    // The directory exists afterwards even if it was absent before. If the path was a link to a
    // directory, the link is replaced by a real, empty directory and the old target keeps its
    // content.
    DeleteDirIfExists(dirFullPath);
    MakeDirectoryExist(dirFullPath);
}

bool IOExtension::DeleteFileIfExists(const Text& fileFullPath) {
    const std::string& p = HelpersInternal::Require(fileFullPath, "fileFullPath");
    std::error_code ec;
    auto st = fs::symlink_status(p, ec);
    // The status is that of the link itself, so a link is deleted even when it points to a
    // directory or to nothing. Real directories give false.
    if (!fs::exists(st) || fs::is_directory(st)) return false;
    fs::remove(p, ec);
    if (ec) Fail("Could not delete", p, ec);
    return true;
}

std::string IOExtension::ReadText(const Text& fileFullPath) {
    const std::string& p = HelpersInternal::Require(fileFullPath, "fileFullPath");
    // Binary mode hands the bytes over unchanged, so DecodeBytes sees any byte-order mark and line
    // endings stay as they are in the file.
    std::ifstream in(p, std::ios::binary);
    if (!in) throw IOException("Could not find file '" + p + "'.");
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw IOException("Could not read file '" + p + "'.");
    return InvariantText::DecodeBytes(bytes);
}

std::string IOExtension::CombinePath(const Text& selfPath, const Text& toCombinePath) {
    const std::string& a = HelpersInternal::Require(selfPath, "path1");
    const std::string& b = HelpersInternal::Require(toCombinePath, "path2");
    if (b.empty()) return a;
    // A second path starting with "/" replaces the first: "a" and "/b" give "/b", while "a" and
    // "b" give "a/b".
    if (a.empty() || b.front() == '/') return b;
    return a.back() == '/' ? a + b : a + "/" + b;
}

std::string IOExtension::Combine(const std::vector<std::string>& paths) {
    std::string out;
    // Starting from an empty text makes the first element the base; a later element that starts
    // with "/" discards everything before it. An empty list gives an empty text.
    for (const auto& p : paths) out = CombinePath(out, p);
    return MakePathStandard(out);
}

std::string IOExtension::GetPathParentFolder(const Text& path) {
    // Null is accepted here and gives an empty text, unlike in the other path functions.
    if (!path || path->empty()) return "";
    std::string p = *path;
    // The platform's directory part: without trailing separators of the root.
    auto slash = p.rfind('/');
    if (slash == std::string::npos) return "";
    // The root is its own case, as cutting at index 0 would lose it: "/a" gives "/" and "/" gives
    // an empty text.
    if (slash == 0) return p.size() > 1 ? "/" : "";
    std::size_t end = slash;
    while (end > 1 && p[end - 1] == '/') --end;
    // Runs of slashes before the last part are dropped, so "a//b" gives "a", and a trailing slash
    // only is cut from "a/b/".
    return p.substr(0, end);
}

std::string IOExtension::GetDirectoryName(const Text& fileName) {
    std::string p = MakePathStandard(fileName);
    auto slash = p.rfind('/');
    // A path without a slash is an error here, where GetPathParentFolder returns an empty text.
    // "/a" gives an empty text.
    if (slash == std::string::npos) throw ArgumentException("The path has no \"/\".", "fileName");
    return p.substr(0, slash);
}

std::string IOExtension::GetFileName(const Text& path, char separator) {
    std::string p = MakePathStandard(path);
    auto at = p.rfind(separator);
    // Without the separator the whole path is the name; a path that ends with it gives an empty
    // name.
    return at == std::string::npos ? p : p.substr(at + 1);
}

std::string IOExtension::GetFilePathWithoutExtention(const Text& fileName) {
    const std::string& p = HelpersInternal::Require(fileName, "fileName");
    auto dot = p.rfind('.');
    // A dot in a directory name is no extension, so "a.b/c" comes back unchanged. The slashes are
    // converted only for this check, and the result keeps the original ones.
    if (dot == std::string::npos || dot < NameStart(Slashes(p))) return p;
    return p.substr(0, dot);
}

std::string IOExtension::GetFileNameWithoutExtention(const Text& fileName, char separator) {
    return GetFilePathWithoutExtention(GetFileName(fileName, separator));
}

std::string IOExtension::GetFileName(const Text& absOrAssetsPath) {
    std::string p = Slashes(HelpersInternal::Require(absOrAssetsPath, "absOrAssetsPath"));
    // Unlike the overload with a separator, this one doesn't trim white space.
    return p.substr(NameStart(p));
}

std::string IOExtension::GetFileNameWithoutExtend(const Text& absOrAssetsPath) {
    std::string name = GetFileName(absOrAssetsPath);
    auto dot = name.rfind('.');
    // Only the last extension goes: "b.tar.gz" gives "b.tar", and ".cfg" gives an empty text.
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string IOExtension::GetFileExtendName(const Text& absOrAssetsPath) {
    std::string p = Slashes(HelpersInternal::Require(absOrAssetsPath, "absOrAssetsPath"));
    auto dot = p.rfind('.');
    if (dot == std::string::npos || dot < NameStart(p)) return "";
    // The dot is part of the result, as in ".gz".
    return p.substr(dot);
}

std::string IOExtension::GetDirPath(const Text& absOrAssetsPath) {
    std::string p = Slashes(HelpersInternal::Require(absOrAssetsPath, "absOrAssetsPath"));
    auto slash = p.rfind('/');
    // Keeps the final slash, so the directory and the file name can be joined directly: "a/b.txt"
    // gives "a/".
    return slash == std::string::npos ? "" : p.substr(0, slash + 1);
}

std::string IOExtension::GetLastDirName(const Text& absOrAssetsPath) {
    const std::string& raw = HelpersInternal::Require(absOrAssetsPath, "absOrAssetsPath");
    std::string p = Slashes(raw);
    std::vector<std::string> parts;
    std::size_t start = 0, at;
    while ((at = p.find('/', start)) != std::string::npos) {
        parts.push_back(p.substr(start, at - start));
        start = at + 1;
    }
    parts.push_back(p.substr(start));
    // A trailing slash leaves an empty last part, so the one before it is taken: "a/b/" splits
    // into "a", "b" and "" and gives "b". Without it the last part is returned, even if that is a
    // file name.
    bool endsWithSlash = !raw.empty() && raw.back() == '/';
    if (endsWithSlash && parts.size() >= 2) return parts[parts.size() - 2];
    return parts.back();
}

// Lists the files of a directory before those of its subdirectories, each group in the order the
// system reports, which is not sorted. Linked directories are never entered, so a link back to a
// parent can't cause endless recursion.
std::vector<std::string> IOExtension::GetDirSubFilePathList(const Text& dirABSPath, bool isRecursive,
                                                            const Text& suffix) {
    const std::string& dir = HelpersInternal::Require(dirABSPath, "dirABSPath");
    std::vector<std::string> files, subdirs;
    std::error_code ec;
    fs::directory_iterator it(dir, ec), end;
    if (ec) Fail("Could not list", dir, ec);
    for (; it != end; it.increment(ec)) {
        if (ec) Fail("Could not list", dir, ec);
        std::string full = (fs::path(dir) / it->path().filename()).string();
        if (IsRealDirectory(it->path())) {
            subdirs.push_back(full);
            continue;
        }
        std::error_code sec;
        if (fs::is_directory(fs::status(it->path(), sec))) continue;  // a link to a directory: not a file
        // The suffix is matched against the full path and not limited to the extension; null or
        // empty lets every file pass.
        if (!suffix || suffix->empty() || InvariantText::EndsWithIgnoreCase(full, *suffix)) files.push_back(full);
    }
    // A failed increment turns the iterator into the end iterator and leaves the loop, so the
    // error has to be checked once more here, or a partial list would be returned.
    if (ec) Fail("Could not list", dir, ec);
    if (isRecursive)
        for (const auto& sub : subdirs) {
            auto more = GetDirSubFilePathList(sub, true, suffix);
            files.insert(files.end(), more.begin(), more.end());
        }
    return files;
}

std::vector<std::string> IOExtension::GetDirSubDirNameList(const Text& dirABSPath) {
    const std::string& dir = HelpersInternal::Require(dirABSPath, "dirABSPath");
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(dir, ec), end;
    if (ec) Fail("Could not list", dir, ec);
    for (; it != end; it.increment(ec)) {
        std::error_code sec;
        // Follows links, so linked directories are listed here although GetDirSubFilePathList
        // doesn't enter them. An entry whose target can't be examined counts as no directory.
        if (fs::is_directory(fs::status(it->path(), sec))) names.push_back(it->path().filename().string());
    }
    if (ec) Fail("Could not list", dir, ec);
    return names;
}

}  // namespace Corvane
