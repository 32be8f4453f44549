// Folder backend: the asset root is a plain directory.
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/base/errors.h"
#include "platform/package/package_file_reader.h"
#include "platform/package/path_guard.h"

namespace Corvane::Platform {
namespace fs = std::filesystem;
namespace {

// Serves files from a directory. Both methods resolve the path again on each call, so a link that
// leads out of the root is refused with ArgumentException even if it appeared after the reader was
// opened.
class FolderPackage final : public PackageFileReader {
public:
    explicit FolderPackage(std::string root) : m_root(std::move(root)) {}

protected:
    bool DoExists(const std::string& rel) override {
        std::string full = PathGuard::ResolveInside(m_root, rel, "relativePath");
        std::error_code ec;
        // With an error code the check answers false instead of throwing, and a directory also
        // counts as not existing.
        return fs::is_regular_file(full, ec);
    }

    std::optional<std::vector<std::uint8_t>> DoRead(const std::string& rel) override {
        std::string full = PathGuard::ResolveInside(m_root, rel, "relativePath");
        std::error_code ec;
        if (!fs::is_regular_file(full, ec)) return std::nullopt;
        std::ifstream in(full, std::ios::binary);
        if (!in) throw IOException("Cannot read package file: " + rel);
        std::vector<std::uint8_t> out;
        // The size is found by seeking to the end; the position must go back to the start before
        // the read.
        in.seekg(0, std::ios::end);
        auto size = in.tellg();
        in.seekg(0, std::ios::beg);
        if (size > 0) out.resize(static_cast<std::size_t>(size));
        // An empty file skips the read and returns an empty vector, distinct from the nullopt of a
        // missing one. A file that shrank since it was measured makes the read fail and throws.
        if (!out.empty() && !in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size())))
            throw IOException("Cannot read package file: " + rel);
        return out;
    }

private:
    std::string m_root;
};

}  // namespace

std::shared_ptr<PackageFileReader> PackageFileReader::OpenFolder(const std::string& folder) {
    std::error_code ec;
    // Checked up front, so a wrong folder fails here and not later as a series of missing files.
    if (!fs::is_directory(folder, ec)) throw IOException("Package folder not found: " + folder);
    return std::make_shared<FolderPackage>(folder);
}

}  // namespace Corvane::Platform
