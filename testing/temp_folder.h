// A fresh folder under the system's temporary folder, made with a unique name
// (mkdtemp) and removed with everything in it when the object goes.
//
//   Testing::TempFolder dir("bundles");
//   dir.Write("Res/a.bytes", "abc");  Load(dir.Str("Res/a.bytes"));
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Corvane::Testing {

class TempFolder {
public:
    // tag goes into the folder's name, to tell whose it is.
    explicit TempFolder(std::string_view tag = "test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    // The folder, or a path inside it.
    std::filesystem::path operator/(const std::filesystem::path& relative) const { return m_path / relative; }
    std::string Str(const std::filesystem::path& relative = {}) const;

    // Writes a file at a relative path, making its folders; returns its path.
    std::string Write(const std::filesystem::path& relative, std::string_view content) const;
    std::string Write(const std::filesystem::path& relative, std::span<const std::uint8_t> content) const;
    // The whole file; empty when it cannot be read.
    std::string Read(const std::filesystem::path& relative) const;
    std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& relative) const;

private:
    std::filesystem::path m_path;
};

}  // namespace Corvane::Testing
