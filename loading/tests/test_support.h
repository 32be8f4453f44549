// Shared helpers of the loading tests: a content folder laid out as the
// loaders read it, a console capture, and the test modules' bytes.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "loading/crypto.h"
#include "platform/app/application.h"
#include "platform/base/statics.h"
#include "platform/console/console.h"

namespace LoadingTest {

using Corvane::Runtime::Bytes;
namespace fs = std::filesystem;

inline Bytes ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    EXPECT_TRUE(in.good()) << p;
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteFile(const fs::path& p, const Bytes& b) {
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Polls until the condition holds or the deadline passes; true when it held.
inline bool WaitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds deadline = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

inline void WriteText(const fs::path& p, const std::string& s) { WriteFile(p, Bytes(s.begin(), s.end())); }

inline Bytes ModuleBytes(const std::string& name) {
    return ReadFile(fs::path(CORVANE_TEST_MODULE_DIR) / (name + ".so"));
}

// A download directory and a built-in directory under a fresh temporary folder.
class ContentDirs {
public:
    ContentDirs() {
        static int counter = 0;
        root = fs::temp_directory_path() /
               ("corvane_loading_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
        fs::remove_all(root);
        download = root / "download";
        builtIn = root / "builtin";
        fs::create_directories(download);
        fs::create_directories(builtIn);
        Apply();
    }
    // Points the path settings here (again, after a reset of the statics).
    void Apply() const {
        Corvane::Platform::Application::SetPersistentDataPath(download.string());
        Corvane::Platform::Application::SetStreamingAssetsPath(builtIn.string());
    }
    ~ContentDirs() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    static std::string CodeDir() { return "Dll/Unsupported/"; }
    fs::path root, download, builtIn;
};

// Every console line, from any thread.
class ConsoleCapture {
public:
    ConsoleCapture() {
        m_id = Corvane::Platform::Console::AddThreadedListener(
            [this](const std::string& m, const std::string&, Corvane::Platform::LogType t) {
                std::lock_guard<std::mutex> g(m_lock);
                m_lines.push_back({t, m});
            });
    }
    ~ConsoleCapture() { Corvane::Platform::Console::RemoveListener(m_id); }
    struct Line {
        Corvane::Platform::LogType type;
        std::string text;
    };
    std::vector<Line> Lines() {
        std::lock_guard<std::mutex> g(m_lock);
        return m_lines;
    }
    int Count(const std::string& text) {
        int n = 0;
        for (auto& l : Lines()) n += l.text == text;
        return n;
    }
    int CountPrefix(const std::string& prefix) {
        int n = 0;
        for (auto& l : Lines()) n += l.text.rfind(prefix, 0) == 0;
        return n;
    }

private:
    std::mutex m_lock;
    std::vector<Line> m_lines;
    Corvane::Platform::Console::ListenerId m_id = 0;
};

}  // namespace LoadingTest
