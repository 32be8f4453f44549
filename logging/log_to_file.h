// The per-start log file: at Init, day folders under "<download>/Logs" other
// than today's and the two days before are removed, then
// "Logs/yyyy_MM_dd/Log_yyyy_MM_dd-HH_mm_ss.log" is created anew.
//
//   LogToFile f(WallClock::System());  f.Init();  f.Write("line");  f.DeInit();
//
// Not locked: TLogger serialises every call. Never throws; without a file,
// writes do nothing.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "logging/file_writer.h"
#include "logging/wall_clock.h"

namespace Corvane::Runtime {

class LogToFile {
public:
    explicit LogToFile(std::shared_ptr<WallClock> clock = WallClock::System());

    void Init();
    void Write(std::string_view msg);
    // Flushes and closes the file.
    void DeInit();

    // PathManager::DownloadDataPath() + "/Logs" with slashes only, taken at first use.
    static std::string mLogRootPath();
    inline static int MaxLogDays = 3;
    // "Log_<start>.log" of the current start; empty before Init.
    static std::string CurrentLogName();
    // Full path of the current file; empty when no file could be opened.
    const std::string& CurrentLogPath() const { return _currentLogPath; }

private:
    std::string GetLogPath(const LocalDateTime& time) const;
    // "<download>/Logs" opened without following a link (-1 when it cannot
    // be opened; a link there is refused with an error line).
    int OpenLogFolder() const;
    // Day folders inside the open log folder, removed by handle.
    void RemoveOldLogs(int logsFd, const LocalDateTime& now) const;

    FileWriter _fileWriter;
    std::shared_ptr<WallClock> _clock;
    std::string _currentLogPath;
};

}  // namespace Corvane::Runtime
