/*
 * Keeps preferences in one in-memory store that is filled from the file on first access. Setters,
 * getters and deletions touch only memory, and Save writes the whole store out through a temporary
 * file. PrefsFormat does the conversion to and from text.
 */
#include "platform/prefs/player_prefs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <variant>

#include "platform/app/application.h"
#include "platform/base/errors.h"
#include "platform/base/statics.h"
#include "platform/console/console.h"
#include "platform/prefs/prefs_format.h"

namespace Corvane::Platform {

namespace {

using Entry = PrefsFormat::Entry;

struct Store {
    bool loaded = false;
    PrefsFormat::Values values;
};

Store& S() {
    static Store s;
    return s;
}
// Drops unsaved values too. The next access reads the file again.
const bool kReset = RegisterResetHook([] { S() = Store{}; });

void Load() {
    Store& s = S();
    if (s.loaded) return;
    // Set before reading, so a missing or damaged file is tried once and not on each access.
    s.loaded = true;
    std::ifstream in(PlayerPrefs::FilePath(), std::ios::binary);
    if (!in) return;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    try {
        // Parse returns a complete set or throws, so after a failure the store is empty and not
        // partly filled.
        s.values = PrefsFormat::Parse(text);
    } catch (const FormatException& e) {
        Console::LogWarning(std::string(e.what()) + "; starting with an empty store.");
    }
}

// The stored kind must match T exactly, with no conversion: after SetInt("a", 1), GetFloat("a")
// gives its default although HasKey("a") is true.
template <class T>
std::optional<T> Read(const std::string& key) {
    Load();
    auto it = S().values.find(key);
    if (it == S().values.end()) return std::nullopt;
    if (auto* v = std::get_if<T>(&it->second)) return *v;
    return std::nullopt;
}

void Write(const std::string& key, Entry e) {
    // Loading must come first. Otherwise the first later Load would replace the values and lose
    // this one.
    Load();
    S().values[key] = std::move(e);
}

}  // namespace

void PlayerPrefs::SetInt(const std::string& key, int value) { Write(key, value); }
int PlayerPrefs::GetInt(const std::string& key, int defaultValue) { return Read<int>(key).value_or(defaultValue); }
void PlayerPrefs::SetFloat(const std::string& key, float value) { Write(key, value); }
float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) {
    return Read<float>(key).value_or(defaultValue);
}
void PlayerPrefs::SetString(const std::string& key, const std::string& value) { Write(key, value); }
std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    return Read<std::string>(key).value_or(defaultValue);
}
bool PlayerPrefs::HasKey(const std::string& key) {
    Load();
    return S().values.count(key) != 0;
}
void PlayerPrefs::DeleteKey(const std::string& key) {
    Load();
    S().values.erase(key);
}
void PlayerPrefs::DeleteAll() {
    Load();
    S().values.clear();
}

std::string PlayerPrefs::FilePath() {
    return (std::filesystem::path(Application::PersistentDataPath()) / kFileName).string();
}

void PlayerPrefs::Save() {
    // Without this, a Save before any other access would overwrite the existing file with an empty
    // store.
    Load();
    std::string text = PrefsFormat::Write(S().values);
    std::string path = FilePath(), temp = path + ".tmp";
    std::error_code ec;
    // The error code is not examined, because a folder that is still missing makes the open below
    // fail with its own message.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    // The temporary file is in the same folder as the target, so the rename stays on one file
    // system. Mode 0600 limits a newly created file to its owner, and O_TRUNC drops remains of an
    // interrupted save.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) throw IOException("Could not write '" + temp + "': " + std::strerror(errno));
    std::size_t done = 0;
    // write may accept only part of the text, so the loop continues from the count done so far. A
    // call interrupted by a signal is repeated.
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Saved first because close and unlink can overwrite errno.
            int err = errno;
            ::close(fd);
            ::unlink(temp.c_str());
            throw IOException("Could not write '" + temp + "': " + std::strerror(err));
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        ::unlink(temp.c_str());
        throw IOException("Could not write '" + temp + "': " + std::strerror(errno));
    }
    // Comes after fsync and close, so the final name never points at data not yet flushed. Until
    // this succeeds the old file stays untouched.
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        throw IOException("Could not replace '" + path + "': " + std::strerror(err));
    }
}

}  // namespace Corvane::Platform
