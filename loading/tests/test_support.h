// Shared helpers of the loading tests: a content folder laid out as the
// loaders read it and the test modules' bytes.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "loading/crypto.h"
#include "platform/app/application.h"
#include "platform/base/statics.h"
#include "testing/console_capture.h"
#include "testing/poll.h"
#include "testing/temp_folder.h"

namespace LoadingTest {

using Corvane::Runtime::Bytes;
using Corvane::Testing::ConsoleCapture;
using Corvane::Testing::PollUntil;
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

inline void WriteText(const fs::path& p, const std::string& s) { WriteFile(p, Bytes(s.begin(), s.end())); }

inline Bytes ModuleBytes(const std::string& name) {
    return ReadFile(fs::path(CORVANE_TEST_MODULE_DIR) / (name + ".so"));
}

// A download directory and a built-in directory under a fresh temporary folder.
class ContentDirs {
public:
    ContentDirs() : root(temp.Path()) {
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
    static std::string CodeDir() { return "Dll/Unsupported/"; }
    Corvane::Testing::TempFolder temp{"loading"};
    fs::path root, download, builtIn;
};

}  // namespace LoadingTest
