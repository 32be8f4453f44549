// The script-facing logger: timestamped, optionally coloured console lines for
// the scripts and the delivered game logic, and a per-user file "log_<user>.log"
// that receives every line the engine logs on the main thread. Error-like
// engine lines also go to the LuaTraceback handlers.
//
//   Corvane::LogUtil::Info("loaded {0} levels", 12);
//   Corvane::LogUtil::SetUserName("player42");          // later lines go to log_player42.log
//   Corvane::LogUtil::AddLuaTraceback([](const std::string& t) { ... });
//
// Starts at its first use and stays for the life of the process. Console
// operations run on the caller's thread; the engine callback runs on the main
// thread. File appends are serialised (one lock, one write per line).
// A malformed format throws FormatException; LogToFile's file-system failures
// throw IOException; a user or file name that is "." or ".." throws
// ArgumentException (other names become one path component: separators, NUL
// and control characters are replaced by '_').
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "logging/composite_format.h"
#include "logging/wall_clock.h"
#include "platform/base/delegate.h"

namespace Corvane {

class LogUtil {
public:
    using TracebackHandler = Platform::Delegate<void(const std::string&)>;

    template <class... Args>
    static void Info(std::string_view log, const Args&... args) {
        DoLog(log, Pack(args...), Level::Info, {});
    }
    template <class... Args>
    static void Warning(std::string_view log, const Args&... args) {
        DoLog(log, Pack(args...), Level::Warning, {});
    }
    template <class... Args>
    static void Error(std::string_view log, const Args&... args) {
        DoLog(log, Pack(args...), Level::Error, {});
    }
    template <class... Args>
    static void Assert(bool isSuccess, std::string_view log, const Args&... args) {
        if (!isSuccess) DoLog(log, Pack(args...), Level::Assert, {});
    }
    template <class... Args>
    static void InfoColor(std::string_view color, std::string_view log, const Args&... args) {
        DoLog(log, Pack(args...), Level::Info, color);
    }
    static void MessageBox(std::string_view, std::string_view) {}

    static void SetUserName(std::string name);
    static std::string UserName();
    static void SetDebug(bool value);
    static bool IsDebug();

    // Writes msg and "\n" to the log file of `filename` (empty: the current
    // user's), appending or replacing the file.
    static void LogToFile(std::string_view msg, bool append, std::string_view filename);
    static std::string GetLogPath(std::string_view filename);

    static void AddLuaTraceback(const TracebackHandler& handler);
    static void RemoveLuaTraceback(const TracebackHandler& handler);

    // Tests stamp lines with a fixed time.
    static void SetClock(std::shared_ptr<Runtime::WallClock> clock);

private:
    enum class Level { Info, Warning, Error, Assert };
    struct Args {
        std::vector<Runtime::FormatArg> list;
    };
    template <class... A>
    static Args Pack(const A&... args) {
        return Args{{Runtime::FormatArg(args)...}};
    }
    static void DoLog(std::string_view msg, const Args& args, Level level, std::string_view color);
};

}  // namespace Corvane
