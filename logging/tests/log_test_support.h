// Fixed clock, temporary download folder and console capture for the logger tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "logging/wall_clock.h"
#include "platform/base/statics.h"
#include "platform/console/console.h"
#include "resources/path_manager.h"
#include "testing/temp_folder.h"

namespace Corvane::Runtime::Testing {

class FixedClock : public WallClock {
public:
    // The time stays public, so a test can move the clock after handing it to a logger.
    explicit FixedClock(LocalDateTime t) : time(t) {}
    LocalDateTime Now() const override { return time; }
    LocalDateTime time;
};

struct ConsoleLine {
    Corvane::Platform::LogType type;
    std::string message;
    bool operator==(const ConsoleLine&) const = default;
};

// Binary mode keeps line breaks byte for byte. A file that cannot be opened also reads as "", so
// an empty result does not prove that it exists.
inline std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each test starts from a clean process with the download folder in a fresh temp folder.
class LoggerFixture : public ::testing::Test {
protected:
    // The reset comes first because it would clear a download path set earlier.
    void SetUp() override {
        Corvane::Platform::ResetAllStatics();
        temp.emplace("log");
        root = temp->Path();
        PathManager::SetDownloadDataPath(root.string());
        Corvane::Platform::Console::SetSink([this](Corvane::Platform::LogType t, const std::string& m) {
            // Logging tests write from several threads, so the sink may run on any of them.
            std::lock_guard<std::mutex> g(lock);
            console.push_back({t, m});
        });
    }
    // The sink holds this fixture's address, so statics are reset while the fixture is still
    // alive, and the folder goes last.
    void TearDown() override {
        Corvane::Platform::ResetAllStatics();
        temp.reset();
    }
    // Empties the list as it reads, so each call returns just the lines since the previous one.
    std::vector<ConsoleLine> TakeConsole() {
        std::lock_guard<std::mutex> g(lock);
        return std::exchange(console, {});
    }

    std::optional<::Corvane::Testing::TempFolder> temp;
    std::filesystem::path root;
    std::mutex lock;
    std::vector<ConsoleLine> console;
};

}  // namespace Corvane::Runtime::Testing
