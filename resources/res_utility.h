// Folder names of the resource layout, the bundle prefix length and the name
// of the running platform.
//
//   std::string manifest = "Res/" + PathManager::PlatformName() + "/manifest.bytes";
//   stream.seekg(ResUtility::offsetBundle);
//
// Constants are safe from any thread; popLocalFrame is set on the main thread.
#pragma once

#include <atomic>
#include <string>

namespace Corvane::Runtime {

class ResUtility {
public:
    inline static const std::string dllPath = "Dll";
    inline static const std::string resPath = "Res";
    inline static const std::string luaPath = "Src";
    inline static const std::string audioPath = "Audio/GeneratedSoundBanks";
    inline static const std::string logPath = "Log";
    inline static const std::string unsupportedPlatform = "Unsupported";
    // Bytes in front of the engine bundle data in every bundle file.
    static constexpr int offsetBundle = 89;
    // Whether a device package reader wraps each call in its own Java
    // local-reference frame; the desktop backends have no Java frames.
    static std::atomic<bool> popLocalFrame;

    // "Android", "Windows", "iOS", "MacOS", "WebGL", else "Unsupported" (also editors).
    static std::string GetPlatformName();
};

}  // namespace Corvane::Runtime
