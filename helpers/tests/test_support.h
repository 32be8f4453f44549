// Shared pieces of the helpers tests: a clean process per test and the
// console's error lines.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/statics.h"
#include "testing/console_capture.h"
#include "testing/temp_folder.h"

namespace HelpersTest {

namespace fs = std::filesystem;

// Made after any reset of the statics (a reset drops console listeners).
class ErrorLines {
public:
    std::vector<std::string> Lines() const { return m_capture.Texts(Corvane::Platform::LogType::Error); }

private:
    Corvane::Testing::ConsoleCapture m_capture;
};

class Clean : public ::testing::Test {
protected:
    void SetUp() override { Corvane::Platform::ResetAllStatics(); }
    void TearDown() override { Corvane::Platform::ResetAllStatics(); }
};

}  // namespace HelpersTest
