/*
 * Prepares a fresh log file at each Init and then passes text straight to its FileWriter. Init
 * reads the clock, publishes the file name, opens the root folder, clears out old day folders and
 * opens the new file inside today's. The folders are worked on through open handles, each step
 * relative to the one before. The root path and current name are shared by the whole process
 * behind one mutex, while the writer and full path belong to each object.
 */
#include "logging/log_to_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <set>
#include <string_view>
#include <system_error>
#include <vector>

#include "logging/string_extensions.h"
#include "platform/base/statics.h"
#include "platform/console/console.h"
#include "resources/path_manager.h"

namespace Corvane::Runtime {
namespace fs = std::filesystem;

namespace {

struct Statics {
    std::mutex lock;
    bool rootReady = false;
    std::string root;
    std::string currentLogName;
};

Statics& S() {
    static Statics s;
    return s;
}

// Clearing rootReady makes the next mLogRootPath call ask PathManager again instead of returning
// the remembered path.
const bool kReset = Corvane::Platform::RegisterResetHook([] {
    auto& s = S();
    std::lock_guard<std::mutex> g(s.lock);
    s.rootReady = false;
    s.root.clear();
    s.currentLogName.clear();
    LogToFile::MaxLogDays = 3;
});

const char* const kDayFormat = "yyyy_MM_dd";

}  // namespace

LogToFile::LogToFile(std::shared_ptr<WallClock> clock) : _clock(clock ? std::move(clock) : WallClock::System()) {}

std::string LogToFile::mLogRootPath() {
    auto& s = S();
    std::lock_guard<std::mutex> g(s.lock);
    if (!s.rootReady) {
        std::string dl = PathManager::DownloadDataPath();
        bool sep = !dl.empty() && (dl.back() == '/' || dl.back() == '\\');
        // Both "/data" and "/data/" give "/data/Logs"; an empty download path gives the relative
        // "Logs".
        s.root = StringExtensions::FixPath(dl.empty() ? "Logs" : dl + (sep ? "" : "/") + "Logs");
        s.rootReady = true;
    }
    return s.root;
}

std::string LogToFile::CurrentLogName() {
    auto& s = S();
    std::lock_guard<std::mutex> g(s.lock);
    return s.currentLogName;
}

std::string LogToFile::GetLogPath(const LocalDateTime& time) const {
    return StringExtensions::FixPath(mLogRootPath() + "/" + time.Format(kDayFormat));
}

namespace {

std::vector<std::string> EntryNames(int dirFd) {
    std::vector<std::string> names;
    // closedir closes the descriptor it was given, so a duplicate is used and the caller's stays
    // open. Duplicates share one read position, hence the rewind before reading. Any failure gives
    // an empty list.
    int fd = ::dup(dirFd);
    if (fd < 0) return names;
    DIR* d = ::fdopendir(fd);
    if (!d) {
        ::close(fd);
        return names;
    }
    ::rewinddir(d);
    while (dirent* e = ::readdir(d)) {
        std::string_view n = e->d_name;
        if (n != "." && n != "..") names.emplace_back(n);
    }
    ::closedir(d);
    return names;
}

// Deletes a folder and all it holds, by handle, never following a link.
void RemoveTreeAt(int parentFd, const std::string& name, int depth) {
    int fd = ::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    for (const auto& n : EntryNames(fd)) {
        struct stat st {};
        if (::fstatat(fd, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            // Each level keeps a folder open, so the descent is bounded. A folder nested deeper
            // stays, and its parents then stay too because they are not empty.
            if (depth < 64) RemoveTreeAt(fd, n, depth + 1);
        } else {
            ::unlinkat(fd, n.c_str(), 0);
        }
    }
    ::close(fd);
    ::unlinkat(parentFd, name.c_str(), AT_REMOVEDIR);
}

}  // namespace

int LogToFile::OpenLogFolder() const {
    const std::string root = mLogRootPath();
    const auto slash = root.find_last_of('/');
    // "/data/Logs" splits into "/data" and "Logs", "/Logs" into "/" and "Logs", and a bare "Logs"
    // gets "." as its parent.
    const std::string parent = slash == std::string::npos ? "." : (slash == 0 ? "/" : root.substr(0, slash));
    const std::string name = slash == std::string::npos ? root : root.substr(slash + 1);
    std::error_code ec;
    fs::create_directories(parent, ec);
    // Links on the way to the parent are followed; only the last component is opened with
    // O_NOFOLLOW.
    int parentFd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0) return -1;
    ::mkdirat(parentFd, name.c_str(), 0700);
    int fd = ::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        struct stat st {};
        if (::fstatat(parentFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
            Corvane::Platform::Console::LogError("The log folder " + root +
                                                 " is a symbolic link; it is not used, and no log file is written.");
    }
    ::close(parentFd);
    return fd;
}

void LogToFile::RemoveOldLogs(int logsFd, const LocalDateTime& now) const {
    // Day folder names to keep, today first.
    std::set<std::string> keep;
    // With MaxLogDays 3 on 2024-03-01 this keeps 2024_03_01, 2024_02_29 and 2024_02_28. At zero or
    // below nothing is kept, not even today's folder.
    for (int i = 0; i < MaxLogDays; ++i) keep.insert(now.AddDays(-i).Format(kDayFormat));
    for (const auto& name : EntryNames(logsFd)) {
        // The comparison is by exact name, so a folder whose name is not a date is removed as
        // well.
        if (keep.count(name)) continue;
        struct stat own {};
        if (::fstatat(logsFd, name.c_str(), &own, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISLNK(own.st_mode)) {
            // A link that shows as a folder goes, its target stays; file links are files.
            struct stat target {};
            if (::fstatat(logsFd, name.c_str(), &target, 0) == 0 && S_ISDIR(target.st_mode))
                ::unlinkat(logsFd, name.c_str(), 0);
            continue;
        }
        if (S_ISDIR(own.st_mode)) RemoveTreeAt(logsFd, name, 0);
    }
}

void LogToFile::Init() {
    // One reading serves both names, so a start at midnight cannot put a file into another day's
    // folder.
    const LocalDateTime now = _clock->Now();
    const std::string day = now.Format(kDayFormat);
    const std::string name = "Log_" + now.Format("yyyy_MM_dd-HH_mm_ss") + ".log";
    {
        auto& s = S();
        std::lock_guard<std::mutex> g(s.lock);
        s.currentLogName = name;
    }
    // Cleared before the early returns, so a failed Init does not leave the path of an earlier
    // file.
    _currentLogPath.clear();
    int logs = OpenLogFolder();
    if (logs < 0) return;
    // Runs before today's folder is made; the other way round, a MaxLogDays of zero would delete
    // the new folder.
    RemoveOldLogs(logs, now);
    ::mkdirat(logs, day.c_str(), 0700);
    int dayFd = ::openat(logs, day.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    ::close(logs);
    if (dayFd < 0) return;
    // A start in the same second as the previous one replaces its file.
    struct stat st {};
    if (::fstatat(dayFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode))
        ::unlinkat(dayFd, name.c_str(), 0);
    if (_fileWriter.OpenFileAt(dayFd, name)) _currentLogPath = GetLogPath(now) + "/" + name;
    ::close(dayFd);
}

void LogToFile::Write(std::string_view msg) { _fileWriter.Write(msg); }

void LogToFile::DeInit() {
    // Flush has to come first, since Shutdown discards whatever is still buffered.
    _fileWriter.Flush();
    _fileWriter.Shutdown();
}

}  // namespace Corvane::Runtime
