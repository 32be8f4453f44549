// Resolves a resource path relative to a resource root against the download
// folder, the registered asset-pack folders and the built-in folder of the
// application package, in that order.
//
//   PathManager::AddAssetPack("/data/packs/base");
//   bool builtIn = false;
//   std::string p = PathManager::GetActualPath("Res/Android/manifest.bytes", builtIn);
//
// The folders are read from Application at first use (PlayerDataPath: the
// streaming-assets folder, DownloadDataPath: the persistent data folder).
// Safe from any thread; asset packs are registered on the main thread before
// the first resource is loaded. A `file` that is rooted or climbs out of its
// folder, or reaches out of it through a link, throws ArgumentException.
#pragma once

#include <string>
#include <vector>

namespace Corvane::Runtime {

// Where the winning copy of a relative path lies: its folder and full path.
struct ResourceLocation {
    std::string root;  // the download, asset-pack or built-in folder
    std::string path;  // root joined with the relative path
    bool isAppPath = false;
};

class PathManager {
public:
    static std::string PlayerDataPath();
    static void SetPlayerDataPath(std::string path);
    static std::string DownloadDataPath();
    static void SetDownloadDataPath(std::string path);
    static std::string PlatformName();
    static void SetPlatformName(std::string name);
    // Registered asset-pack folders in registration order (a copy).
    static std::vector<std::string> AssetPackPaths();

    static std::string GetPlayerDataPath(const std::string& file);
    static std::string GetDownloadDataPath(const std::string& file);
    // Appends unless an equal text is already registered.
    static void AddAssetPack(const std::string& path);

    // The winning copy; isAppPath is true only for the built-in path, which is
    // not tested for existence.
    static std::string GetActualPath(const std::string& file, bool& isAppPath);
    static std::string GetActualPath(const std::string& file);
    // GetActualPath with the folder the copy was found in, so that the file
    // (and files beside it) can be opened without leaving that folder.
    static ResourceLocation Locate(const std::string& file);
};

}  // namespace Corvane::Runtime
