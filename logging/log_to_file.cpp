#include "logging/log_to_file.h"

#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>

#include "logging/string_extensions.h"
#include "platform/base/statics.h"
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

void LogToFile::RemoveOldLogs(const LocalDateTime& now) const {
    // Day folder names to keep, today first.
    std::set<std::string> keep;
    for (int i = 0; i < MaxLogDays; ++i) keep.insert(now.AddDays(-i).Format(kDayFormat));
    const std::string root = mLogRootPath();
    std::error_code ec;
    if (!fs::is_directory(root, ec)) return;
    fs::directory_iterator it(root, ec), end;
    if (ec) return;
    for (; it != end; it.increment(ec)) {
        if (ec) return;
        const auto& entry = *it;
        std::error_code sec;
        auto own = entry.symlink_status(sec);
        if (sec) continue;
        const std::string name = entry.path().filename().string();
        if (keep.count(name)) continue;
        if (fs::is_symlink(own)) {
            // A link that shows as a folder goes, its target stays; file links are files.
            if (fs::is_directory(entry.path(), sec)) fs::remove(entry.path(), sec);
            continue;
        }
        if (!fs::is_directory(own)) continue;
        // remove_all removes links inside without following them.
        fs::remove_all(entry.path(), sec);
    }
}

void LogToFile::Init() {
    const LocalDateTime now = _clock->Now();
    RemoveOldLogs(now);
    const std::string dayFolder = GetLogPath(now);
    const std::string name = "Log_" + now.Format("yyyy_MM_dd-HH_mm_ss") + ".log";
    {
        auto& s = S();
        std::lock_guard<std::mutex> g(s.lock);
        s.currentLogName = name;
    }
    _currentLogPath.clear();
    std::error_code ec;
    fs::create_directories(dayFolder, ec);
    if (ec) return;
    const std::string path = dayFolder + "/" + name;
    // A start in the same second as the previous one replaces its file.
    auto st = fs::symlink_status(path, ec);
    if (!ec && st.type() != fs::file_type::not_found && st.type() != fs::file_type::directory) fs::remove(path, ec);
    if (_fileWriter.OpenFile(path)) _currentLogPath = path;
}

void LogToFile::Write(std::string_view msg) { _fileWriter.Write(msg); }

void LogToFile::DeInit() {
    _fileWriter.Flush();
    _fileWriter.Shutdown();
}

}  // namespace Corvane::Runtime
