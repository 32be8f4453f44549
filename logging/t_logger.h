// The framework's levelled logger, the first registry singleton of the host.
// Its static operations write a timestamped, optionally coloured line to the
// engine console; while registered it also captures every console line, from
// any thread, into the per-start log file (see LogToFile).
//
//   Game::AddSingleton<TLogger>();                // registers and starts the log file
//   TLogger::LogWarning("low memory");  TLogger::LogInfo("{0} of {1}", 3, 5);
//
// Static operations are safe from any thread and do nothing while no logger is
// registered. Only a malformed format given to a registered logger reaches the
// caller (FormatException).
// The wall clock is injected so that tests stamp lines with a fixed time.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "core/singleton.h"
#include "logging/composite_format.h"
#include "logging/log_to_file.h"
#include "logging/wall_clock.h"
#include "platform/console/console.h"

namespace Corvane::Runtime {

class TLogger : public TSingleton<TLogger> {
public:
    enum class LogLevel : std::int32_t { INFO = 0, Successd = 1, ASSERT = 2, WARNING = 3, ERROR = 4, EXCEPTION = 5 };
    enum class OutputType : std::int32_t { NONE = 0, EDITOR = 1, GUI = 2, FILE = 4 };

    explicit TLogger(std::shared_ptr<WallClock> clock = WallClock::System());
    ~TLogger() override;

    std::atomic<bool> UseCustomColor{false};
    std::atomic<bool> UseSystemColor{true};

    static void LogInfo(std::string_view logStr) { Write(LogLevel::INFO, logStr); }
    static void LogInfoSuccessd(std::string_view logStr) { Write(LogLevel::Successd, logStr); }
    static void LogWarning(std::string_view logStr) { Write(LogLevel::WARNING, logStr); }
    static void LogError(std::string_view logStr) { Write(LogLevel::ERROR, logStr); }
    static void LogException(std::string_view logStr) { Write(LogLevel::EXCEPTION, logStr); }
    static void LogAssert(bool condition, std::string_view logStr);

    // Format forms: the format is filled like CompositeFormat::Format, then logged.
    template <class A, class... R>
    static void LogInfo(std::string_view format, const A& a, const R&... r) {
        WriteFormat(LogLevel::INFO, format, a, r...);
    }
    template <class A, class... R>
    static void LogInfoSuccessd(std::string_view format, const A& a, const R&... r) {
        WriteFormat(LogLevel::Successd, format, a, r...);
    }
    template <class A, class... R>
    static void LogWarning(std::string_view format, const A& a, const R&... r) {
        WriteFormat(LogLevel::WARNING, format, a, r...);
    }
    template <class A, class... R>
    static void LogError(std::string_view format, const A& a, const R&... r) {
        WriteFormat(LogLevel::ERROR, format, a, r...);
    }
    template <class A, class... R>
    static void LogException(std::string_view format, const A& a, const R&... r) {
        WriteFormat(LogLevel::EXCEPTION, format, a, r...);
    }
    template <class A, class... R>
    static void LogAssert(bool condition, std::string_view format, const A& a, const R&... r) {
        if (condition) return;
        WriteFormat(LogLevel::ASSERT, format, a, r...);
    }

    static void SetFilterLevel(LogLevel filterLevel);

    void Release() override;

    // The full path of this start's log file; empty without a file.
    std::string CurrentLogPath() const;

protected:
    friend class TSingleton<TLogger>;
    void Init() override;

private:
    struct FileState;

    static void Write(LogLevel level, std::string_view text);
    template <class... A>
    static void WriteFormat(LogLevel level, std::string_view format, const A&... args) {
        // Nothing at all without a logger; with one, a bad format reaches the caller.
        // The instance is held for the call: another thread may release it.
        std::shared_ptr<TLogger> logger = SharedInstance();
        if (!logger) return;
        logger->Log(level, CompositeFormat::Format(format, args...));
    }
    void Log(LogLevel level, std::string_view text);
    void ChangeOutputChannel(OutputType type) { _outputType = type; }
    static void Capture(FileState& state, const std::string& message, const std::string& stackTrace,
                        Corvane::Platform::LogType type);

    // Shared with the console listener, which may still run on another thread
    // while the logger is released.
    std::shared_ptr<FileState> _file;
    std::atomic<LogLevel> _filterLevel{LogLevel::INFO};
    std::atomic<OutputType> _outputType{OutputType::EDITOR};
    std::shared_ptr<WallClock> _clock;
    Corvane::Platform::Console::ListenerId _listener = 0;
};

}  // namespace Corvane::Runtime
