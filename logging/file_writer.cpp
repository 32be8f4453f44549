/*
 * Keeps one descriptor and one text buffer, with a negative _fStream as the closed state in which
 * Write and Flush return at once. Both open calls go through Shutdown first, so a writer never
 * owns two files. Write appends to the buffer and Flush drains it.
 */
#include "logging/file_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace Corvane::Runtime {

bool FileWriter::OpenFile(const std::string& path) {
    Shutdown();
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    _fStream = fd;
    return true;
}

bool FileWriter::OpenFileAt(int dirFd, const std::string& name) {
    Shutdown();
    int fd = ::openat(dirFd, name.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    _fStream = fd;
    return true;
}

namespace {

bool IsWhiteSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// True when the UTF-8 text is Unicode white space only; bytes that are not
// UTF-8 count as text.
bool IsBlank(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The lead byte gives the sequence length: 0xC2 >> 5 is 0x6, so two bytes. A stray
        // continuation byte yields 0 and makes the text non-blank.
        const int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        if (len == 0 || i + len > s.size()) return false;
        // For two bytes the mask is 0x1F: C2 A0 starts as 0x02 and ends as 0xA0, a no-break space.
        char32_t c = len == 1 ? b : b & (0x7F >> len);
        for (int k = 1; k < len; ++k) {
            const auto cont = static_cast<unsigned char>(s[i + k]);
            if ((cont & 0xC0) != 0x80) return false;
            c = (c << 6) | (cont & 0x3F);
        }
        if (!IsWhiteSpace(c)) return false;
        i += len;
    }
    return true;
}

}  // namespace

void FileWriter::Write(std::string_view msg) {
    if (_fStream < 0) return;
    if (IsBlank(msg)) return;
    _writer.append(msg).push_back('\n');
    Flush();
}

void FileWriter::Flush() {
    if (_fStream < 0) return;
    std::size_t done = 0;
    while (done < _writer.size()) {
        ssize_t n = ::write(_fStream, _writer.data() + done, _writer.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // Shutdown also empties the buffer, so the unwritten rest is dropped.
        if (n <= 0) {
            Shutdown();
            return;
        }
        // A write may take only part of the bytes; the loop resumes after them.
        done += static_cast<std::size_t>(n);
    }
    _writer.clear();
}

void FileWriter::Shutdown() {
    if (_fStream >= 0) ::close(_fStream);
    _fStream = -1;
    _writer.clear();
}

}  // namespace Corvane::Runtime
