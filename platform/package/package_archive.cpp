// Archive backend: the installed package is a zip file read through libzip.
#include <zip.h>

#include <string>

#include "platform/base/errors.h"
#include "platform/package/package_file_reader.h"

namespace Corvane::Platform {
namespace {

// Owns the open zip handle from construction on and closes it when the last reader reference goes.
// The base class holds its lock around DoExists and DoRead, so the handle is used by one thread at
// a time.
class ArchivePackage final : public PackageFileReader {
public:
    // Brings the root to either an empty string or a name with one trailing slash, so Locate can
    // simply join: "assets" and "assets//" both become "assets/", and "/" becomes empty.
    ArchivePackage(zip_t* zip, std::string root) : m_zip(zip), m_root(std::move(root)) {
        while (!m_root.empty() && m_root.back() == '/') m_root.pop_back();
        if (!m_root.empty()) m_root += '/';
    }
    ~ArchivePackage() override { zip_discard(m_zip); }

protected:
    bool DoExists(const std::string& rel) override { return Locate(rel) >= 0; }

    std::optional<std::vector<std::uint8_t>> DoRead(const std::string& rel) override {
        zip_int64_t index = Locate(rel);
        if (index < 0) return std::nullopt;
        zip_stat_t st;
        zip_stat_init(&st);
        // libzip flags which fields it filled in, so the size is used only when marked valid.
        if (zip_stat_index(m_zip, static_cast<zip_uint64_t>(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            throw IOException("Cannot read package entry: " + rel);
        zip_file_t* f = zip_fopen_index(m_zip, static_cast<zip_uint64_t>(index), 0);
        if (!f) throw IOException("Cannot read package entry: " + rel);
        std::vector<std::uint8_t> out(static_cast<std::size_t>(st.size));
        zip_uint64_t done = 0;
        while (done < st.size) {
            zip_int64_t n = zip_fread(f, out.data() + done, st.size - done);
            // A read may return fewer bytes than asked, hence the loop. Stopping early leaves done
            // short of the size, which sets tail to -1 and ends in the exception below.
            if (n <= 0) break;
            done += static_cast<zip_uint64_t>(n);
        }
        // The checksum is verified when the stream reaches its end, so read past it once.
        std::uint8_t extra = 0;
        zip_int64_t tail = done == st.size ? zip_fread(f, &extra, 1) : -1;
        // Closed before the result is judged, so a failed read releases the stream too.
        int closed = zip_fclose(f);
        if (tail != 0 || closed != 0) throw IOException("Cannot read package entry: " + rel);
        return out;
    }

private:
    // Index of a file entry (not a folder entry), or -1.
    zip_int64_t Locate(const std::string& rel) {
        if (rel.empty() || rel.back() == '/') return -1;
        std::string name = m_root + rel;
        // Raw matching compares the name byte for byte with the stored one, without converting
        // character sets.
        return zip_name_locate(m_zip, name.c_str(), ZIP_FL_ENC_RAW);
    }

    zip_t* m_zip;
    std::string m_root;
};

}  // namespace

std::shared_ptr<PackageFileReader> PackageFileReader::OpenArchive(const std::string& archive, std::string assetRoot) {
    int err = 0;
    zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY, &err);
    if (!zip) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, err);
        // Copied into a string because the text belongs to ze and goes away with zip_error_fini.
        std::string why = zip_error_strerror(&ze);
        zip_error_fini(&ze);
        throw IOException("Cannot open package archive: " + archive + " (" + why + ")");
    }
    return std::make_shared<ArchivePackage>(zip, std::move(assetRoot));
}

}  // namespace Corvane::Platform
