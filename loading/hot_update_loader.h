// The host's code-loading members: OnStartGame starts the loading of the
// ahead-of-time metadata images named by "Dll/<platform>/HotUpdateAssemblyManifest.json"
// on a worker thread; IsAOTLoaded tells the polling procedure when it is done.
// The host component forwards its members of the same names here.
//
//   HotUpdateLoader::OnStartGame();
//   if (HotUpdateLoader::IsAOTLoaded()) ...
//
// LoadAOT reads the list on the calling thread (the main thread). Workers are
// owned by this class and joined by JoinWorkers (host shut-down, process exit).
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "loading/module_loader.h"

namespace Corvane::Runtime {

class HotUpdateLoader {
public:
    static void OnStartGame();
    static void LoadAOT();
    static bool IsAOTLoaded();
    // The per-image loop the worker runs (names in the order to load).
    static void LoadMetadataForAOTAssembly(const std::vector<std::string>& names);

    // Waits for every worker started so far.
    static void JoinWorkers();

    // The runtime operation that applies one image; the module loader by default.
    using MetadataLoader = std::function<LoadImageErrorCode(std::span<const std::uint8_t>, HomologousImageMode)>;
    static void SetMetadataLoader(MetadataLoader loader);

    // The list file's names, in file order. Throws for a missing text
    // (ArgumentNullException), malformed JSON, or anything but an array of strings.
    static std::vector<std::string> ParseCodeList(const std::optional<std::string>& text);

    static constexpr const char* kManifestFileName = "HotUpdateAssemblyManifest.json";
};

}  // namespace Corvane::Runtime
