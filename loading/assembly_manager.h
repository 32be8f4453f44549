// An older lookup of the engine's default game-script assembly, kept for the
// delivered code; nothing in the runtime calls it. Also the settings asset
// that once listed the metadata images (the list file replaced it).
//
//   auto a = AssemblyManager::DefaultGameScriptAssembly();   // null when absent
//
// Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "loading/module_loader.h"
#include "platform/base/object.h"

namespace Corvane::Runtime {

class AssemblyManager {
public:
    static constexpr const char* kDefaultGameScriptAssemblyName = "GameScripts";

    // The cached one, else the first assembly of the process of the default name (cached when found).
    static std::shared_ptr<const Assembly> DefaultGameScriptAssembly();
    // The assembly cached under the name; the cache is never filled, so always null.
    static std::shared_ptr<const Assembly> GetAssembly(const std::string& name);
    static const Platform::TypeInfo* GetDefaultAssemblyType(std::string_view typeName);
    // All types of GetAssembly(assemblyName); nullopt when none is cached under the name.
    static std::optional<std::vector<const Platform::TypeInfo*>> GetTypeList(const std::string& assemblyName);
};

}  // namespace Corvane::Runtime

// Settings asset listing metadata images; not read by the runtime.
class HotUpdateAssemblyManifest : public Corvane::Platform::Object {
public:
    std::vector<std::string> AOTMetadataDlls{"libstdc++.so.6", "libc.so.6", "libm.so.6"};
};
