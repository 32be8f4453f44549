// Fixed clock, temporary download folder and console capture for the logger tests.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "logging/wall_clock.h"
#include "platform/base/statics.h"
#include "platform/console/console.h"
#include "resources/path_manager.h"

namespace Corvane::Runtime::Testing {

class FixedClock : public WallClock {
public:
    explicit FixedClock(LocalDateTime t) : time(t) {}
    LocalDateTime Now() const override { return time; }
    LocalDateTime time;
};

struct ConsoleLine {
    Corvane::Platform::LogType type;
    std::string message;
    bool operator==(const ConsoleLine&) const = default;
};

inline std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each test starts from a clean process with the download folder in a fresh temp folder.
class LoggerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Corvane::Platform::ResetAllStatics();
        root = std::filesystem::temp_directory_path() /
               ("corvane_log_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        PathManager::SetDownloadDataPath(root.string());
        Corvane::Platform::Console::SetSink([this](Corvane::Platform::LogType t, const std::string& m) {
            std::lock_guard<std::mutex> g(lock);
            console.push_back({t, m});
        });
    }
    void TearDown() override {
        Corvane::Platform::ResetAllStatics();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    std::vector<ConsoleLine> TakeConsole() {
        std::lock_guard<std::mutex> g(lock);
        return std::exchange(console, {});
    }

    std::filesystem::path root;
    std::mutex lock;
    std::vector<ConsoleLine> console;
};

}  // namespace Corvane::Runtime::Testing
