/*
 * Reads whole files and replaces them in one step. ReplaceFile writes a temporary file, sets its
 * permissions, flushes it and then renames it over the old name; using the destination's own
 * folder keeps both on one file system, which rename needs. A failure once the temporary file
 * exists removes it and ends in an IOException.
 */
#include "sdk/android_build/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/base/errors.h"

namespace Drav::DravSDK::detail {

namespace fs = std::filesystem;
using Corvane::Platform::IOException;

namespace {

[[noreturn]] void Fail(const std::string& what, const fs::path& file, int err) {
    throw IOException(what + " '" + file.string() + "': " + std::strerror(err));
}

// The call that reads the mask also sets it, so it is 0 process-wide between the two calls, and no
// other thread may create files then. A mask of 022 turns 0666 into 0644 for a new file.
mode_t CurrentUmask() {
    mode_t m = ::umask(0);
    ::umask(m);
    return m;
}

}  // namespace

std::string ReadFileBytes(const fs::path& file) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        if (fs::exists(file, ec)) throw IOException("Not a file: '" + file.string() + "'.");
        if (!fs::exists(file.parent_path().empty() ? fs::path(".") : file.parent_path(), ec))
            throw IOException("Could not find a part of the path '" + file.string() + "'.");
        throw IOException("Could not find file '" + file.string() + "'.");
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) Fail("Cannot read", file, errno);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) Fail("Cannot read", file, errno);
    return bytes;
}

void ReplaceFile(const fs::path& file, std::string_view bytes) {
    fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        throw IOException("Could not find a part of the path '" + file.string() + "'.");

    mode_t mode = 0666 & ~CurrentUmask();
    struct stat st {};
    // lstat looks at a link itself, so a symlink is replaced by a regular file with the default
    // mode and its target stays untouched.
    if (::lstat(file.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) throw IOException("Not a file: '" + file.string() + "'.");
        if (S_ISREG(st.st_mode)) mode = st.st_mode & 07777;
    }

    std::string tmpl = (folder / ("." + file.filename().string() + ".XXXXXX")).string();
    int fd = ::mkstemp(tmpl.data());
    if (fd < 0) Fail("Cannot create a file beside", file, errno);
    auto abandon = [&](const char* what) {
        // Saved first, because close and unlink may overwrite errno.
        int err = errno;
        ::close(fd);
        ::unlink(tmpl.c_str());
        Fail(what, file, err);
    };
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            abandon("Cannot write");
        }
        // write may take fewer bytes than asked: 4 of 10 leaves 6 to go, from p + 4.
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    // mkstemp creates the file with mode 0600, so the wanted bits have to be set explicitly.
    if (::fchmod(fd, mode) != 0) abandon("Cannot set the mode of");
    if (::fsync(fd) != 0) abandon("Cannot write");
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(tmpl.c_str());
        Fail("Cannot write", file, err);
    }
    if (::rename(tmpl.c_str(), file.c_str()) != 0) {
        int err = errno;
        ::unlink(tmpl.c_str());
        Fail("Cannot replace", file, err);
    }
}

}  // namespace Drav::DravSDK::detail
