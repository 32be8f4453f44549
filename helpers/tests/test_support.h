// Shared pieces of the helpers tests: a clean process per test, a capture of
// console lines, and a temporary folder.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/statics.h"
#include "platform/console/console.h"

namespace HelpersTest {

namespace fs = std::filesystem;

// Every console line at or above error level.
class ErrorLines {
public:
    ErrorLines() {
        m_id = Corvane::Platform::Console::AddThreadedListener(
            [this](const std::string& m, const std::string&, Corvane::Platform::LogType t) {
                if (t != Corvane::Platform::LogType::Error) return;
                std::lock_guard g(m_lock);
                m_lines.push_back(m);
            });
    }
    ~ErrorLines() { Corvane::Platform::Console::RemoveListener(m_id); }
    std::vector<std::string> Lines() {
        std::lock_guard g(m_lock);
        return m_lines;
    }

private:
    std::mutex m_lock;
    std::vector<std::string> m_lines;
    Corvane::Platform::Console::ListenerId m_id;
};

class TempDir {
public:
    TempDir() {
        static int counter = 0;
        m_path = fs::temp_directory_path() /
                 ("corvane_helpers_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
        fs::remove_all(m_path);
        fs::create_directories(m_path);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    const fs::path& Path() const { return m_path; }
    std::string Str(const std::string& rel = {}) const { return rel.empty() ? m_path.string() : (m_path / rel).string(); }
    void Write(const std::string& rel, const std::string& content) const {
        fs::create_directories((m_path / rel).parent_path());
        std::ofstream(m_path / rel, std::ios::binary) << content;
    }

private:
    fs::path m_path;
};

class Clean : public ::testing::Test {
protected:
    void SetUp() override { Corvane::Platform::ResetAllStatics(); }
    void TearDown() override { Corvane::Platform::ResetAllStatics(); }
};

}  // namespace HelpersTest
