// A fresh temporary folder per test, removed afterwards.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace Corvane::Runtime::Testing {

class TempFolder {
public:
    explicit TempFolder(const std::string& tag) {
        // The process id keeps test programs that run side by side apart. Within one process the
        // tag must differ between folders alive at the same time, since the constructor deletes
        // what it finds there.
        path_ = std::filesystem::temp_directory_path() / ("corvane_res_" + tag + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ec;
        // The overload with an error code keeps a failed removal from throwing out of the
        // destructor.
        std::filesystem::remove_all(path_, ec);
    }
    std::string Str(const std::string& rel = {}) const { return rel.empty() ? path_.string() : (path_ / rel).string(); }
    void Write(const std::string& rel, const std::string& content) const {
        auto p = path_ / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << content;
    }
    // A file that cannot be opened reads as an empty string.
    std::string Read(const std::string& rel) const {
        std::ifstream in(path_ / rel, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::filesystem::path path_;
};

}  // namespace Corvane::Runtime::Testing
