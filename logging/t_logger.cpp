/*
 * Turns levelled messages into console lines and, separately, records console lines in the file of
 * the current start. The two halves meet only at the console: Log hands its line to Console, and
 * the listener subscribed by Init passes what it receives to Capture. FileState is shared by the
 * logger and running callbacks, and its lock guards the file, while the settings read by Log are
 * atomics. Init must run before lines can reach the file, and Release unsubscribes before closing
 * it.
 */
#include "logging/t_logger.h"

namespace Corvane::Runtime {
using Corvane::Platform::Console;
using Corvane::Platform::LogType;

// _logToFile is null before Init and after Release. The clock is set once by the constructor, so
// Capture reads it without the lock.
struct TLogger::FileState {
    std::mutex lock;
    std::unique_ptr<LogToFile> _logToFile;
    std::shared_ptr<WallClock> clock;
};

namespace {

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

const char* const kTimeFormat = "yyyy-MM-dd HH:mm:ss fff";

// Heads end with an open bracket: the time follows directly, then "] - " closes it.
struct LineFormat {
    const char* plainHead;   // "[TLogger][INFO]["
    const char* systemHead;  // head used with the system colour
    const char* systemOpen;  // "<color=gray>"
    const char* customHead;
    const char* customColor;
};

const LineFormat& FormatOf(TLogger::LogLevel level) {
    // Rows follow the numeric order of LogLevel, as the level is used as the index without a range
    // check: WARNING is 3 and takes the fourth row. A new level needs its row at the same
    // position.
    static const LineFormat table[] = {
        {"[TLogger][INFO][", "[TLogger][INFO][", "<color=gray>", "[TLogger][INFO][", "000000"},
        {"[TLogger][SUCCESSED][", "[TLogger][INFO][", "<color=#00FF18>", "[TLogger][SUCCESSED][", "00FF18"},
        {"[TLogger][ASSERT][", "[TLogger][ASSERT][", "<color=green>", "[TLogger][ASSERT][", "FF00BD"},
        {"[TLogger][WARNING][", "[TLogger][WARNING][", "<color=yellow>", "[TLogger][WARNING][", "FF9400"},
        {"[TLogger][ERROR][", "[TLogger][ERROR][", "<color=red>", "[ERROR][WARNING][", "FF0000"},
        {"[TLogger][EXCEPTION][", "[TLogger][EXCEPTION][", "<color=red>", "[ERROR][EXCEPTION][", "FF00BD"},
    };
    return table[static_cast<int>(level)];
}

}  // namespace

TLogger::TLogger(std::shared_ptr<WallClock> clock)
    : _file(std::make_shared<FileState>()), _clock(clock ? std::move(clock) : WallClock::System()) {
    // Done in the body because _file is declared, and so initialised, before _clock.
    _file->clock = _clock;
}

TLogger::~TLogger() {
    // Release sets the id to 0, so a released logger does not unsubscribe twice.
    if (_listener) Console::RemoveListener(_listener);
}

void TLogger::Init() {
    _outputType = OutputType::EDITOR;
    {
        // The file is opened without the lock and before this call subscribes its listener, so the
        // new listener starts with the file already in place.
        auto file = std::make_unique<LogToFile>(_clock);
        file->Init();
        std::lock_guard<std::mutex> g(_file->lock);
        _file->_logToFile = std::move(file);
    }
    // The listener holds neither the logger nor a strong reference to the state. Once the state is
    // gone, lock() gives null and the line is skipped; otherwise the state lives until the
    // callback ends.
    std::weak_ptr<FileState> weak = _file;
    _listener = Console::AddThreadedListener(
        [weak](const std::string& message, const std::string& stackTrace, LogType type) {
            if (auto state = weak.lock()) Capture(*state, message, stackTrace, type);
        });
}

void TLogger::Release() {
    if (IsDisposed()) return;
    // Unsubscribed before the file goes. A callback already under way either writes before the
    // reset below or finds a null file after it.
    if (_listener) Console::RemoveListener(_listener);
    _listener = 0;
    {
        std::lock_guard<std::mutex> g(_file->lock);
        if (_file->_logToFile) _file->_logToFile->DeInit();
        _file->_logToFile.reset();
    }
    TSingleton<TLogger>::Release();
}

std::string TLogger::CurrentLogPath() const {
    // The path is copied under the lock, since Release destroys the object that holds it.
    std::lock_guard<std::mutex> g(_file->lock);
    return _file->_logToFile ? _file->_logToFile->CurrentLogPath() : std::string();
}

void TLogger::Capture(FileState& state, const std::string& message, const std::string& stackTrace, LogType type) {
    try {
        if (message.starts_with("TLogger]")) return;
        // Built in a buffer of this call, so threads never share one.
        std::string line;
        line.reserve(message.size() + stackTrace.size() + 48);
        line.append("[System][").append(Corvane::Platform::LogTypeName(type)).append("][");
        // Stamped before the lock is taken, so lines from different threads may reach the file
        // slightly out of time order.
        line.append(state.clock->Now().Format(kTimeFormat)).append("] ").append(message);
        if (type == LogType::Error || type == LogType::Warning || type == LogType::Exception)
            line.append(stackTrace).append("\n");
        // The lock is held for one write call: spin briefly before sleeping,
        // as a sleep and wake-up cost more than the write itself.
        std::unique_lock<std::mutex> g(state.lock, std::try_to_lock);
        for (int spin = 0; !g.owns_lock() && spin < 1000; ++spin) {
            CpuRelax();
            g.try_lock();
        }
        // After 1000 failed tries the thread waits normally, so a line is delayed, not dropped.
        if (!g.owns_lock()) g.lock();
        if (state._logToFile) state._logToFile->Write(line);
    } catch (...) {
        // Logging never fails its caller.
    }
}

// The static operations hold the instance for the call, so that a release on
// another thread cannot free it under them.
void TLogger::Write(LogLevel level, std::string_view text) {
    if (std::shared_ptr<TLogger> logger = SharedInstance()) logger->Log(level, text);
}

void TLogger::LogAssert(bool condition, std::string_view logStr) {
    if (condition) return;
    Write(LogLevel::ASSERT, logStr.empty() ? std::string_view("Assert Failed") : logStr);
}

void TLogger::SetFilterLevel(LogLevel filterLevel) {
    if (std::shared_ptr<TLogger> logger = SharedInstance()) logger->_filterLevel = filterLevel;
}

void TLogger::Log(LogLevel level, std::string_view text) {
    // A filter of WARNING (3) drops INFO, Successd and ASSERT (0 to 2). Of the output types only
    // NONE has an effect here.
    if (_outputType == OutputType::NONE || level < _filterLevel.load()) return;
    try {
        const LineFormat& f = FormatOf(level);
        const std::string time = _clock->Now().Format(kTimeFormat);
        // Each call builds its own line: the console operations run on any thread.
        std::string line;
        line.reserve(text.size() + 64);
        // The custom colour wins when both flags are set. By default a warning reads
        // "[TLogger][WARNING][2024-01-02 03:04:05 006] - <color=yellow>low memory</color>".
        if (UseCustomColor) {
            line.append(f.customHead).append(time).append("] - <color=#").append(f.customColor).append(">");
            line.append(text).append("</color>");
        } else if (UseSystemColor) {
            line.append(f.systemHead).append(time).append("] - ").append(f.systemOpen).append(text).append("</color>");
        } else {
            line.append(f.plainHead).append(time).append("] - ").append(text);
        }
        switch (level) {
            case LogLevel::INFO:
            case LogLevel::Successd: Console::Log(std::move(line)); break;
            case LogLevel::WARNING: Console::LogWarning(std::move(line)); break;
            case LogLevel::ERROR:
            case LogLevel::EXCEPTION: Console::LogError(std::move(line)); break;
            case LogLevel::ASSERT: break;
        }
    } catch (...) {
        // Logging never fails its caller.
    }
}

}  // namespace Corvane::Runtime
