// The process's loaded manifest, and the wipe of downloaded resources.
//
//   Versions::Initialize();   // after the resource files are in place
//   const std::vector<std::string>* deps = nullptr;
//   if (Versions::GetDependencies("UI/Logo.png", deps)) ...;   // (*deps)[0] is the own bundle
//
// Initialize throws what the manifest reader throws (the previous manifest
// then stays). Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "resources/manifest.h"

namespace Corvane::Runtime {

class Versions {
public:
    static std::shared_ptr<Runtime::Manifest> Manifest;
    static bool isBuiltIn;
    // Read by no part of the runtime.
    static bool SimulationMode;

    static void Initialize();
    static bool Contains(std::string_view assetPath);
    // The dependency array of the path (with "Assets/" in front when missing); null and false when unknown.
    static bool GetDependencies(std::string_view assetPath, const BundleNames*& dependencies);
    static void Clear();
    // Deletes the download folders "Src", "Audio", "Res" and "Dll"; failures are ignored per folder.
    static void ClearDownload();
};

}  // namespace Corvane::Runtime
