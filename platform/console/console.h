// The engine's log console. Every line goes to the output sink (the player
// sets standard output), to the threaded listeners on the logging thread, and
// to the main-thread listeners: at once when logged on the main thread, else
// at the start of the next frame.
//
//   Console::Log("Game.SetMainCamera");
//   auto h = Console::AddThreadedListener([](const std::string& m, const std::string& st, LogType t) { ... });
//
// Safe from any thread. Listeners may log; a line they log is delivered to them too.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace Corvane::Platform {

enum class LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

const char* LogTypeName(LogType t);

class Console {
public:
    using Listener = std::function<void(const std::string& message, const std::string& stackTrace, LogType type)>;
    using Sink = std::function<void(LogType type, const std::string& message)>;
    using ListenerId = std::uint64_t;

    static void Write(LogType type, std::string message, std::string stackTrace = {});
    static void Log(std::string message) { Write(LogType::Log, std::move(message)); }
    static void LogWarning(std::string message) { Write(LogType::Warning, std::move(message)); }
    static void LogError(std::string message) { Write(LogType::Error, std::move(message)); }
    static void LogAssertion(std::string message) { Write(LogType::Assert, std::move(message)); }
    // Writes "<Kind>: <what()>" at exception level.
    static void LogException(const std::exception& e);
    static void LogException(std::exception_ptr e);

    static ListenerId AddThreadedListener(Listener l);
    static ListenerId AddMainThreadListener(Listener l);
    static void RemoveListener(ListenerId id);

    // The sink sees every line as it is written; empty means no output.
    static void SetSink(Sink sink);
    // A sink that writes "message" (with a level prefix for warnings and worse) to stdout.
    static Sink StandardOutputSink();

    static std::uint64_t CountOf(LogType type);

    static bool IsMainThread();

    // Frame loop only: hands lines logged on other threads to main-thread listeners.
    struct Internal {
        static void DeliverPending();
        static void SetMainThreadToCurrent();
    };
};

}  // namespace Corvane::Platform
