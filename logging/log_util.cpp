/*
 * Sends script messages to the console and copies the lines the console reports into a per-user
 * file. DoLog only builds a line and hands it to Console; OnEngineLine, subscribed by
 * EnsureStarted, receives console lines, runs the traceback handlers for error-like ones and
 * appends to the file through WriteLogFile. LogToFile reaches WriteLogFile without passing the
 * console. The settings live in one State whose mutex is not recursive, so helpers that lock it,
 * such as DebugOn, Time and GetLogPath, must be called before it is taken.
 */
#include "logging/log_util.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/app/application.h"
#include "platform/base/errors.h"
#include "platform/base/statics.h"
#include "platform/console/console.h"
#include "resources/app_config.h"

namespace Corvane {

namespace {

using Platform::Console;
using Platform::LogType;

struct State {
    std::mutex lock;  // guards every field and serialises file writes
    bool isDebug = true;
    std::string username = "unknow";
    Platform::MulticastDelegate<void(const std::string&)> luaTraceback;
    std::shared_ptr<Runtime::WallClock> clock = Runtime::WallClock::System();
};

State& S() {
    static State s;
    return s;
}

// Depth of the engine callback on this thread: a handler that logs while
// handling a line must not start the handlers again.
thread_local int t_callbackDepth = 0;

// The clock pointer is copied under the lock and read outside it, so a concurrent SetClock cannot
// destroy the clock in use. 09:05:03 and 7 ms gives "09:05:03.0070".
std::string Time() {
    std::shared_ptr<Runtime::WallClock> clock;
    {
        std::lock_guard<std::mutex> g(S().lock);
        clock = S().clock;
    }
    Runtime::LocalDateTime now = clock->Now();
    char buf[32];
    // Four fraction digits; the clock gives milliseconds.
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%04d", now.hour, now.minute, now.second, now.millisecond * 10);
    return buf;
}

// One path component: separators, NUL and control characters become '_'.
std::string SafeComponent(std::string_view name) {
    if (name == "." || name == "..") throw Platform::ArgumentException("Invalid log file name: " + std::string(name), "filename");
    std::string out(name);
    // "a/b" becomes "a_b". The cast to unsigned keeps UTF-8 bytes from 0x80 up unchanged; as
    // negative chars they would count as control characters.
    for (char& c : out)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '_';
    return out;
}

void OnEngineLine(const std::string& message, const std::string& stackTrace, LogType type);

void WriteLogFile(std::string_view msg, bool append, std::string_view filename);

bool DebugOn() {
    std::lock_guard<std::mutex> g(S().lock);
    return S().isDebug;
}

// Has its own lock because EnsureStarted holds it while WriteLogFile takes State's. The order is
// this lock first, then State's; taking them the other way round could deadlock.
struct Start {
    std::mutex lock;
    bool started = false;
    Console::ListenerId listener = 0;
};

Start& Started() {
    static Start s;
    return s;
}

// The first use subscribes the engine callback and starts the default user's
// file afresh with a single line break.
void EnsureStarted() {
    Start& st = Started();
    std::lock_guard<std::mutex> g(st.lock);
    if (st.started) return;
    st.started = true;
    st.listener = Console::AddMainThreadListener(&OnEngineLine);
    try {
        // Calls WriteLogFile and not LogUtil::LogToFile, which would enter EnsureStarted again and
        // block on the lock held here.
        WriteLogFile("", false, "");
    } catch (const std::exception&) {
        // No file yet; the next write reports its own failure.
    }
}

// A reset of the process state starts the logger afresh at its next use.
const bool kReset = Platform::RegisterResetHook([] {
    {
        Start& st = Started();
        std::lock_guard<std::mutex> g(st.lock);
        // An id of 0 means that nothing is subscribed.
        if (st.listener) Console::RemoveListener(st.listener);
        st.listener = 0;
        st.started = false;
    }
    std::lock_guard<std::mutex> g(S().lock);
    S().isDebug = true;
    S().username = "unknow";
    S().luaTraceback.Clear();
    S().clock = Runtime::WallClock::System();
});

void OnEngineLine(const std::string& message, const std::string& stackTrace, LogType type) {
    std::string text;
    bool errorLike = false;
    switch (type) {
        case LogType::Warning:
        case LogType::Log: text = message + "\n"; break;
        case LogType::Error:
        case LogType::Assert:
        case LogType::Exception:
            text = "[" + Time() + "]" + message + "\n" + stackTrace;
            errorLike = true;
            break;
        default: return;
    }
    // Raised only after the switch, so the early return for other types leaves the count balanced.
    // Both blocks below swallow every exception, so the matching decrement is reached.
    ++t_callbackDepth;
    try {
        // An error logged by a handler arrives here at depth 2: it skips the handlers but is still
        // written to the file.
        if (errorLike && t_callbackDepth == 1) {
            Platform::MulticastDelegate<void(const std::string&)> handlers;
            {
                std::lock_guard<std::mutex> g(S().lock);
                // The handlers are copied and then run without the lock, as a handler may itself
                // call LogUtil functions that take it, such as RemoveLuaTraceback.
                handlers = S().luaTraceback;
            }
            handlers.Invoke(text);
        }
    } catch (...) {
        // A failing handler must not come back into the engine's log event.
    }
    try {
        WriteLogFile(text, true, "");
    } catch (...) {
    }
    --t_callbackDepth;
}

// Closes fd before throwing, so the caller must close it only after a normal return.
void WriteAll(int fd, const std::string& bytes, const std::string& path) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Saved first, because close may overwrite errno.
            int err = errno;
            ::close(fd);
            throw Platform::IOException("Cannot write '" + path + "': " + std::strerror(err));
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

}  // namespace

void LogUtil::SetUserName(std::string name) {
    // Starting first means the default user's file is begun under the default name before the name
    // changes. The new user's file is not touched until the next write.
    EnsureStarted();
    std::lock_guard<std::mutex> g(S().lock);
    S().username = std::move(name);
}

std::string LogUtil::UserName() {
    EnsureStarted();
    std::lock_guard<std::mutex> g(S().lock);
    return S().username;
}

void LogUtil::SetDebug(bool value) {
    EnsureStarted();
    std::lock_guard<std::mutex> g(S().lock);
    S().isDebug = value;
}

bool LogUtil::IsDebug() {
    EnsureStarted();
    std::lock_guard<std::mutex> g(S().lock);
    return S().isDebug;
}

void LogUtil::AddLuaTraceback(const TracebackHandler& handler) {
    EnsureStarted();
    std::lock_guard<std::mutex> g(S().lock);
    S().luaTraceback.Add(handler);
}

void LogUtil::RemoveLuaTraceback(const TracebackHandler& handler) {
    EnsureStarted();
    std::lock_guard<std::mutex> g(S().lock);
    S().luaTraceback.Remove(handler);
}

// Does not start the logger, so a clock set before the first use already stamps the first line. A
// null clock selects the system clock.
void LogUtil::SetClock(std::shared_ptr<Runtime::WallClock> clock) {
    std::lock_guard<std::mutex> g(S().lock);
    S().clock = clock ? std::move(clock) : Runtime::WallClock::System();
}

std::string LogUtil::GetLogPath(std::string_view filename) {
    using Platform::RuntimePlatform;
    RuntimePlatform p = Platform::Application::Platform();
    std::string folder;
    // Editors and the Windows and macOS players log under the configured export folder; other
    // platforms use the persistent data folder.
    if (Platform::Application::IsEditor() || p == RuntimePlatform::WindowsEditor || p == RuntimePlatform::OSXEditor ||
        p == RuntimePlatform::LinuxEditor || p == RuntimePlatform::WindowsPlayer || p == RuntimePlatform::OSXPlayer) {
        folder = AppConfig::Instance().assetsExportPath + "/Logs/";
    } else {
        folder = (std::filesystem::path(Platform::Application::PersistentDataPath()) / "Logs/").string();
    }
    std::string user;
    // The name is copied under the lock into a string that outlives the view taken of it below.
    // The caller must not hold State's lock.
    if (filename.empty()) {
        std::lock_guard<std::mutex> g(S().lock);
        user = S().username;
    }
    return folder + "log_" + SafeComponent(filename.empty() ? std::string_view(user) : filename) + ".log";
}

void LogUtil::LogToFile(std::string_view msg, bool append, std::string_view filename) {
    EnsureStarted();
    WriteLogFile(msg, append, filename);
}

namespace {

void WriteLogFile(std::string_view msg, bool append, std::string_view filename) {
    // With debugging off the call ends before the name is checked or the disk touched, so it
    // cannot throw for either.
    if (!DebugOn()) return;
    const std::string path = LogUtil::GetLogPath(filename);
    const std::string line = std::string(msg) + "\n";
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code ec;
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
        std::filesystem::create_directories(folder, ec);
        if (ec) throw Platform::IOException("Cannot create the log folder '" + folder.string() + "': " + ec.message());
    }
    std::lock_guard<std::mutex> g(S().lock);
    // Replacing means deleting first, and a file that is already absent counts as success. A link
    // is itself removed, while in append mode the O_NOFOLLOW open fails on it.
    if (!append && ::unlink(path.c_str()) != 0 && errno != ENOENT)
        throw Platform::IOException("Cannot delete '" + path + "': " + std::strerror(errno));
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) throw Platform::IOException("Cannot open '" + path + "': " + std::strerror(errno));
    WriteAll(fd, line, path);
    // Some file systems report a failed write only at close, so its result is checked too.
    if (::close(fd) != 0) throw Platform::IOException("Cannot write '" + path + "': " + std::strerror(errno));
}

}  // namespace

void LogUtil::DoLog(std::string_view msg, const Args& args, Level level, std::string_view color) {
    EnsureStarted();
    if (!DebugOn()) return;
    // Without arguments the text is not parsed, so braces in it are harmless and stay as written.
    std::string text = args.list.empty() ? std::string(msg)
                                         : Runtime::CompositeFormat::Format(msg, std::span(args.list));
    std::string time = Time();
    std::string line;
    if (color.empty()) {
        line = "[" + time + "]" + text + "\n";
    } else {
        std::string c(color);
        auto brk = text.find('\n');
        if (brk == std::string::npos) {
            line = "<color=" + c + ">[" + time + "]" + text + "</color>\n";
        } else {
            // The colour is closed at the first line break and opened again after it: "a\nb" in
            // red becomes "<color=red>[time]a</color>", an empty line, then
            // "<color=red>b</color>". Later breaks stay inside the second tag.
            line = "<color=" + c + ">[" + time + "]" + text.substr(0, brk) + "</color>\n\n<color=" + c + ">" +
                   text.substr(brk + 1) + "</color>";
        }
    }
    switch (level) {
        case Level::Error: Console::LogError(std::move(line)); break;
        case Level::Info: Console::Log(std::move(line)); break;
        case Level::Warning: Console::LogWarning(std::move(line)); break;
        case Level::Assert: break;
    }
}

}  // namespace Corvane
