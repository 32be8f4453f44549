/*
 * Makes a uniquely named folder, writes and reads files under it, and deletes it on destruction.
 * The text and byte forms share one path: bytes go out through the text Write and come back
 * through Read, both in binary mode, so no line ends are translated.
 */
#include "testing/temp_folder.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace Corvane::Testing {

TempFolder::TempFolder(std::string_view tag) {
    std::string pattern = (std::filesystem::temp_directory_path() / ("corvane_" + std::string(tag) + "_XXXXXX")).string();
    // mkdtemp replaces the X's in place, so pattern holds the real name afterwards.
    if (!::mkdtemp(pattern.data()))
        throw std::system_error(errno, std::generic_category(), "cannot make a temporary folder " + pattern);
    m_path = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ec;
    // The error_code form keeps a file system error from being thrown out of the destructor.
    std::filesystem::remove_all(m_path, ec);
}

std::string TempFolder::Str(const std::filesystem::path& relative) const {
    // Joining an empty path would add a trailing separator, so the folder is returned as it is.
    return relative.empty() ? m_path.string() : (m_path / relative).string();
}

std::string TempFolder::Write(const std::filesystem::path& relative, std::string_view content) const {
    const auto path = m_path / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    // Flushing first makes a failed write of buffered data show up in this check.
    if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
    return path.string();
}

std::string TempFolder::Write(const std::filesystem::path& relative, std::span<const std::uint8_t> content) const {
    return Write(relative, std::string_view(reinterpret_cast<const char*>(content.data()), content.size()));
}

std::string TempFolder::Read(const std::filesystem::path& relative) const {
    std::ifstream in(m_path / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::uint8_t> TempFolder::ReadBytes(const std::filesystem::path& relative) const {
    const std::string s = Read(relative);
    return std::vector<std::uint8_t>(s.begin(), s.end());
}

}  // namespace Corvane::Testing
