// Shared pieces of the engine-side helper tests: a clean process per test.
#pragma once

#include <gtest/gtest.h>

#include "platform/base/statics.h"

namespace EngineHelpersTest {

class Clean : public ::testing::Test {
protected:
    void SetUp() override { Corvane::Platform::ResetAllStatics(); }
    void TearDown() override { Corvane::Platform::ResetAllStatics(); }
};

}  // namespace EngineHelpersTest
