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

void FileWriter::Write(std::string_view msg) {
    if (_fStream < 0) return;
    bool blank = true;
    for (char c : msg) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f') {
            blank = false;
            break;
        }
    }
    if (blank) return;
    _writer.append(msg).push_back('\n');
    Flush();
}

void FileWriter::Flush() {
    if (_fStream < 0) return;
    std::size_t done = 0;
    while (done < _writer.size()) {
        ssize_t n = ::write(_fStream, _writer.data() + done, _writer.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            Shutdown();
            return;
        }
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
