/*
 * Holds the process-wide resource folders and finds which of them has a given relative path. One
 * mutex guards the shared state; getters and setters go through Locked, which fills the folders
 * from Application on first use and hands out copies. Locate works on such copies, so no lock is
 * held while it tests files. The GetActualPath forms are wrappers around Locate.
 */
#include "resources/path_manager.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "platform/app/application.h"
#include "platform/base/errors.h"
#include "platform/base/statics.h"
#include "platform/package/path_guard.h"
#include "resources/res_utility.h"

namespace Corvane::Runtime {
namespace fs = std::filesystem;
using Corvane::Platform::Application;
using Corvane::Platform::PathGuard;

namespace {

struct State {
    std::mutex lock;
    bool ready = false;
    std::string playerDataPath, downloadDataPath, platformName;
    std::vector<std::string> assetPacks;
};

// Built on the first call, so code that runs during another file's static initialisation still
// gets a constructed State.
State& S() {
    static State s;
    return s;
}

// Like a static initialiser, but at first use, so that the player can set
// the application folders first. Caller holds the lock.
void EnsureReady(State& s) {
    // Setters pass through here too, so a folder set early is not overwritten later: the first
    // SetDownloadDataPath loads all three values, then replaces one.
    if (s.ready) return;
    s.playerDataPath = Application::StreamingAssetsPath();
    s.downloadDataPath = Application::PersistentDataPath();
    s.platformName = ResUtility::GetPlatformName();
    s.ready = true;
}

const bool kReset = Corvane::Platform::RegisterResetHook([] {
    auto& s = S();
    std::lock_guard<std::mutex> g(s.lock);
    // The next access reads Application again. The hook locks by hand because Locked would refill
    // the folders at once.
    s.ready = false;
    s.playerDataPath.clear();
    s.downloadDataPath.clear();
    s.platformName.clear();
    s.assetPacks.clear();
});

// Runs f on the filled state under the lock and returns its result by value. The mutex is not
// recursive, so f must not call a PathManager getter or setter.
template <class F>
auto Locked(F&& f) {
    auto& s = S();
    std::lock_guard<std::mutex> g(s.lock);
    EnsureReady(s);
    return f(s);
}

// The platform's joining rule: a separator only when the folder lacks one.
std::string Join(const std::string& dir, const std::string& file) {
    // An empty folder gives the bare file name, not "/" + file.
    if (dir.empty() || dir.back() == '/' || dir.back() == '\\') return dir + file;
    return dir + "/" + file;
}

// Refuses a candidate that leaves its folder through a link.
void CheckInside(const std::string& root, const std::string& candidate, const std::string& file) {
    if (!PathGuard::ResolvesInside(root, candidate))
        throw Corvane::Platform::ArgumentException(PathGuard::EscapeMessage(file), "file");
}

bool IsPlainFile(const std::string& p) {
    // The error-code form answers false for a missing or unreadable path instead of throwing.
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

}  // namespace

std::string PathManager::PlayerDataPath() {
    return Locked([](State& s) { return s.playerDataPath; });
}
void PathManager::SetPlayerDataPath(std::string path) {
    // The comma makes the lambda return an int, so Locked does not copy the assigned string out.
    Locked([&](State& s) { return s.playerDataPath = std::move(path), 0; });
}
std::string PathManager::DownloadDataPath() {
    return Locked([](State& s) { return s.downloadDataPath; });
}
void PathManager::SetDownloadDataPath(std::string path) {
    Locked([&](State& s) { return s.downloadDataPath = std::move(path), 0; });
}
std::string PathManager::PlatformName() {
    return Locked([](State& s) { return s.platformName; });
}
void PathManager::SetPlatformName(std::string name) {
    Locked([&](State& s) { return s.platformName = std::move(name), 0; });
}
std::vector<std::string> PathManager::AssetPackPaths() {
    return Locked([](State& s) { return s.assetPacks; });
}

std::string PathManager::GetPlayerDataPath(const std::string& file) { return PlayerDataPath() + "/" + file; }
std::string PathManager::GetDownloadDataPath(const std::string& file) { return DownloadDataPath() + "/" + file; }

void PathManager::AddAssetPack(const std::string& path) {
    Locked([&](State& s) {
        // Texts are compared as given: "/packs/a" and "/packs/a/" are two entries.
        if (std::find(s.assetPacks.begin(), s.assetPacks.end(), path) == s.assetPacks.end())
            s.assetPacks.push_back(path);
        return 0;
    });
}

std::string PathManager::GetActualPath(const std::string& file, bool& isAppPath) {
    // Set before the lookup so that it is false when Locate throws.
    isAppPath = false;
    ResourceLocation where = Locate(file);
    isAppPath = where.isAppPath;
    return where.path;
}

ResourceLocation PathManager::Locate(const std::string& file) {
    PathGuard::CheckRelative(file, "file");
    const std::string root = DownloadDataPath();
    // With an empty folder the candidate would be "/" + file, a path from the file system root.
    if (root.empty())
        throw Corvane::Platform::InvalidOperationException("The download folder is not set: no file can be looked up.");
    std::string download = GetDownloadDataPath(file);
    if (IsPlainFile(download)) {
        // A copy that exists but leaves its folder ends the search with an exception; the packs
        // are not tried.
        CheckInside(root, download, file);
        return {root, download, false};
    }
    for (const auto& pack : AssetPackPaths()) {
        std::string candidate = Join(pack, file);
        if (IsPlainFile(candidate)) {
            CheckInside(pack, candidate, file);
            return {pack, candidate, false};
        }
    }
    // Files in an application package need not be visible to std::filesystem, so a missing one
    // shows only when it is read.
    return {PlayerDataPath(), GetPlayerDataPath(file), true};
}

std::string PathManager::GetActualPath(const std::string& file) {
    bool isAppPath = false;
    return GetActualPath(file, isAppPath);
}

}  // namespace Corvane::Runtime
