/*
 * Loads the metadata images named by a list on a worker thread and raises a flag that can be
 * polled. LoadAOT reads the list on the calling thread and hands the text to Worker, which parses
 * it, reverses it and runs LoadMetadataForAOTAssembly over the names. Failures are logged and the
 * flag still rises, so it says that the run has ended, not that every image loaded. One mutex
 * guards both the thread list and the replaceable loader.
 */
#include "loading/hot_update_loader.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>

#include "loading/internal/resource_access.h"
#include "loading/utility_asset.h"
#include "loading/utility_assembly.h"
#include "platform/base/errors.h"
#include "platform/base/statics.h"
#include "platform/console/console.h"

namespace Corvane::Runtime {
namespace {

std::atomic<bool> _isAOTLoaded{false};

struct Workers {
    std::mutex lock;
    std::vector<std::thread> threads;
    HotUpdateLoader::MetadataLoader loader;
    // Destroying a std::thread that is still joinable ends the process, so the threads are joined
    // first.
    ~Workers() { JoinAll(); }
    void JoinAll() {
        std::vector<std::thread> taken;
        {
            // Threads are swapped out under the lock but joined outside it: a worker takes the
            // same lock in CurrentLoader, so joining while holding it could deadlock.
            std::lock_guard<std::mutex> g(lock);
            taken.swap(threads);
        }
        for (auto& t : taken)
            if (t.joinable()) t.join();
    }
};

Workers& W() {
    static Workers w;
    return w;
}

// Returns a copy, so the lock is not held while images load and a run under way keeps its loader
// when another is set.
HotUpdateLoader::MetadataLoader CurrentLoader() {
    std::lock_guard<std::mutex> g(W().lock);
    if (W().loader) return W().loader;
    return [](std::span<const std::uint8_t> b, HomologousImageMode m) { return ModuleLoader::LoadMetadata(b, m); };
}

const bool kReset = Platform::RegisterResetHook([] {
    // Joining comes first, since a worker still running would raise the flag again after it is
    // cleared below.
    W().JoinAll();
    {
        std::lock_guard<std::mutex> g(W().lock);
        W().loader = nullptr;
    }
    _isAOTLoaded.store(false, std::memory_order_release);
});

void Worker(std::optional<std::string> manifest) {
    // No Java VM in this runtime build: nothing to attach or detach.
    try {
        auto start = std::chrono::steady_clock::now();
        auto names = HotUpdateLoader::ParseCodeList(manifest);
        // Images load in the reverse of file order: a list of A, B, C loads C, B, A.
        std::reverse(names.begin(), names.end());
        HotUpdateLoader::LoadMetadataForAOTAssembly(names);
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        Platform::Console::Log(
            Utility::Text::Format("CodeInit LoadMetadata Cost = {0}ms", {std::to_string(ms.count())}));
    } catch (const std::exception& e) {
        Platform::Console::LogWarning(e.what());
    } catch (...) {
        Platform::Console::LogWarning("Unknown error while loading metadata.");
    }
    // Stands after the handlers so that a failed run also ends the polling. The release pairs with
    // the acquire in IsAOTLoaded, so a thread that sees true also sees what the worker wrote
    // before.
    _isAOTLoaded.store(true, std::memory_order_release);
}

}  // namespace

void HotUpdateLoader::OnStartGame() { LoadAOT(); }

void HotUpdateLoader::LoadAOT() {
    const std::string listPath = "Dll/" + ResourceAccess::PlatformName() + "/" + kManifestFileName;
    std::optional<std::string> manifest;
    try {
        manifest = Utility::Asset::LoadStringFile(listPath, FileKind::CodeList);
    } catch (const std::exception& e) {
        // A refused list counts as missing: the worker still runs and raises the flag.
        Utility::Asset::ReportIgnored(listPath, e.what());
    }
    std::lock_guard<std::mutex> g(W().lock);
    W().threads.emplace_back(Worker, std::move(manifest));
}

bool HotUpdateLoader::IsAOTLoaded() { return _isAOTLoaded.load(std::memory_order_acquire); }

// Each name stands alone: a refused path, a failed read or a failed load is logged and the loop
// goes on.
void HotUpdateLoader::LoadMetadataForAOTAssembly(const std::vector<std::string>& names) {
    MetadataLoader load = CurrentLoader();
    for (const std::string& name : names) {
        // Names come from a downloadable list: they must stay inside the code folder.
        if (!ResourceAccess::IsContainedRelativePath(name)) {
            Utility::Asset::ReportIgnored(name, "the name leaves the code folder");
            continue;
        }
        std::optional<Bytes> bytes;
        try {
            bytes = Utility::Assembly::LoadDllBytes(name, true);
        } catch (const std::exception& e) {
            Utility::Asset::ReportIgnored(name, e.what());
        }
        // Empty after a caught read error, and also when LoadDllBytes returned nothing; the second
        // case is passed over without a message here.
        if (!bytes) continue;
        try {
            LoadImageErrorCode code = load(*bytes, HomologousImageMode::SuperSet);
            if (code != LoadImageErrorCode::OK)
                Platform::Console::LogWarning(Utility::Text::Format("[App::LoadMetadataForAotAssembly] load {0} ret:{1}",
                                                                    {name, LoadImageErrorCodeName(code)}));
        } catch (const std::exception& e) {
            Platform::Console::LogError("[App::LoadMetadataForAotAssembly] load " + name + " exception " + e.what());
        } catch (...) {
            Platform::Console::LogError("[App::LoadMetadataForAotAssembly] load " + name + " exception unknown");
        }
    }
    Platform::Console::Log("[App::LoadMetadataForAotAssembly] load complete");
}

void HotUpdateLoader::JoinWorkers() { W().JoinAll(); }

// An empty function brings back the default, because CurrentLoader falls back to ModuleLoader when
// none is set.
void HotUpdateLoader::SetMetadataLoader(MetadataLoader loader) {
    std::lock_guard<std::mutex> g(W().lock);
    W().loader = std::move(loader);
}

}  // namespace Corvane::Runtime
