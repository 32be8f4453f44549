#include "platform/prefs/player_prefs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <variant>

#include <nlohmann/json.hpp>

#include "platform/app/application.h"
#include "platform/base/errors.h"
#include "platform/base/statics.h"
#include "platform/console/console.h"

namespace Corvane::Platform {

namespace {

using Entry = std::variant<int, float, std::string>;

struct Store {
    bool loaded = false;
    std::map<std::string, Entry> values;
};

Store& S() {
    static Store s;
    return s;
}
const bool kReset = RegisterResetHook([] { S() = Store{}; });

// File layout: {"<key>": {"int": 1}} / {"float": 0.5} / {"string": "x"}.
void Load() {
    Store& s = S();
    if (s.loaded) return;
    s.loaded = true;
    std::ifstream in(PlayerPrefs::FilePath(), std::ios::binary);
    if (!in) return;
    try {
        auto j = nlohmann::json::parse(in);
        std::map<std::string, Entry> values;
        for (auto it = j.begin(); it != j.end(); ++it) {
            const auto& v = it.value();
            if (!v.is_object() || v.size() != 1) throw std::runtime_error("bad entry '" + it.key() + "'");
            if (v.contains("int")) values[it.key()] = v.at("int").get<int>();
            else if (v.contains("float")) values[it.key()] = v.at("float").get<float>();
            else if (v.contains("string")) values[it.key()] = v.at("string").get<std::string>();
            else throw std::runtime_error("bad entry '" + it.key() + "'");
        }
        s.values = std::move(values);
    } catch (const std::exception& e) {
        Console::LogWarning("Player preferences could not be read, starting empty: " + std::string(e.what()));
    }
}

template <class T>
std::optional<T> Read(const std::string& key) {
    Load();
    auto it = S().values.find(key);
    if (it == S().values.end()) return std::nullopt;
    if (auto* v = std::get_if<T>(&it->second)) return *v;
    return std::nullopt;
}

void Write(const std::string& key, Entry e) {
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
    Load();
    nlohmann::json j = nlohmann::json::object();
    for (const auto& [k, v] : S().values) {
        if (auto* i = std::get_if<int>(&v)) j[k] = {{"int", *i}};
        else if (auto* f = std::get_if<float>(&v)) j[k] = {{"float", *f}};
        else j[k] = {{"string", std::get<std::string>(v)}};
    }
    std::string text = j.dump(1);
    std::string path = FilePath(), temp = path + ".tmp";
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) throw IOException("Could not write '" + temp + "': " + std::strerror(errno));
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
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
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        throw IOException("Could not replace '" + path + "': " + std::strerror(err));
    }
}

}  // namespace Corvane::Platform
