/*
 * Finds the game-script assembly by name in the module list, remembers it in process-wide state,
 * and answers type queries through the type registry or the assembly itself.
 */
#include "loading/assembly_manager.h"

#include <map>

#include "platform/base/statics.h"
#include "platform/base/type_registry.h"

CORVANE_REGISTER_TYPE(HotUpdateAssemblyManifest, "HotUpdateAssemblyManifest", Corvane::Platform::Object)

namespace Corvane::Runtime {
namespace {

struct State {
    std::shared_ptr<const Assembly> defaultAssembly;
    std::map<std::string, std::shared_ptr<const Assembly>, std::less<>> assemblyCache;
};

State& S() {
    static State s;
    return s;
}

// Dropping the whole state also drops the remembered assembly, so the next lookup searches the
// module list afresh.
const bool kReset = Platform::RegisterResetHook([] { S() = State{}; });

}  // namespace

// A miss is not remembered: each call walks the module list again until the assembly is there.
// After a hit the list is not consulted again before a reset.
std::shared_ptr<const Assembly> AssemblyManager::DefaultGameScriptAssembly() {
    State& s = S();
    if (s.defaultAssembly) return s.defaultAssembly;
    for (auto& a : ModuleLoader::GetAssemblies()) {
        if (a->GetName() == kDefaultGameScriptAssemblyName) {
            s.defaultAssembly = a;
            break;
        }
    }
    return s.defaultAssembly;
}

std::shared_ptr<const Assembly> AssemblyManager::GetAssembly(const std::string& name) {
    auto it = S().assemblyCache.find(name);
    return it == S().assemblyCache.end() ? nullptr : it->second;
}

const Platform::TypeInfo* AssemblyManager::GetDefaultAssemblyType(std::string_view typeName) {
    auto a = DefaultGameScriptAssembly();
    if (!a) return nullptr;
    return Platform::FindType(typeName, a->GetName());
}

std::optional<std::vector<const Platform::TypeInfo*>> AssemblyManager::GetTypeList(const std::string& assemblyName) {
    auto a = GetAssembly(assemblyName);
    if (!a) return std::nullopt;
    return a->GetTypes();
}

}  // namespace Corvane::Runtime
