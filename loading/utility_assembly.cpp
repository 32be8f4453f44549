/*
 * Loads the procedure assembly on first use and answers type lookups over it and the assemblies
 * already in the process. The public methods other than LoadDllBytes pass through
 * EnsureInitialized, which makes one attempt and keeps its result or its error in a shared State.
 * GetType reads and fills the type cache in that State. A reset of the statics replaces the State,
 * and the next use loads again.
 */
#include "loading/utility_assembly.h"

#include <map>

#include "loading/code_settings.h"
#include "loading/internal/resource_access.h"
#include "loading/utility_asset.h"
#include "loading/xxtea.h"
#include "platform/base/errors.h"
#include "platform/base/statics.h"

namespace Corvane::Runtime::Utility {
namespace {

struct State {
    bool initialized = false;
    std::string initError;  // non-empty when the one initialisation failed
    std::vector<std::shared_ptr<const Runtime::Assembly>> s_Assemblies;
    std::map<std::string, const Platform::TypeInfo*, std::less<>> s_CachedTypes;
    std::string assemblyProcedureMD5;
};

// A local static is built on the first call, so static initialisers and the reset hook can use it
// in whatever order they run.
State& S() {
    static State s;
    return s;
}

const bool kReset = Platform::RegisterResetHook([] { S() = State{}; });

}  // namespace

std::optional<Bytes> Assembly::LoadDllBytes(const std::string& dllName, bool decrypt) {
    auto bytes = Asset::LoadVerifiedByteFile("Dll/" + ResourceAccess::PlatformName() + "/" + dllName + ".bytes",
                                              FileKind::Code);
    if (!bytes || !decrypt) return bytes;
    return XXTEA::Decrypt(*bytes, std::string_view(CodeSettings::CodeFileKey()));
}

void Assembly::EnsureInitialized() {
    State& s = S();
    if (!s.initialized) {
        // Set before the attempt, so a failed load is not tried again; later uses find initError
        // instead.
        s.initialized = true;
        try {
            auto processAssemblies = ModuleLoader::GetAssemblies();
            auto bytes = LoadDllBytes(kProcedureAssemblyName, false);
            // Caught below, where the text becomes the end of initError.
            if (!bytes) throw Platform::IOException("file not found");
            std::string md5 = Crypto::Base64Encode(Crypto::Md5(*bytes));
            auto loaded = ModuleLoader::LoadAssembly(*bytes);
            // State is filled after the load has succeeded, so a failure leaves the list and the
            // digest empty.
            s.assemblyProcedureMD5 = std::move(md5);
            s.s_Assemblies = std::move(processAssemblies);
            // A reload after a state reset finds the module already in the process list.
            std::erase(s.s_Assemblies, loaded);
            s.s_Assemblies.push_back(std::move(loaded));
        } catch (const std::exception& e) {
            s.initError = std::string("The procedure assembly '") + kProcedureAssemblyName +
                          "' could not be loaded: " + e.what();
        }
    }
    if (!s.initError.empty()) throw Platform::InvalidOperationException(s.initError);
}

const std::vector<std::shared_ptr<const Runtime::Assembly>>& Assembly::GetAssemblies() {
    EnsureInitialized();
    return S().s_Assemblies;
}

std::vector<const Platform::TypeInfo*> Assembly::GetTypes() {
    std::vector<const Platform::TypeInfo*> out;
    GetTypes(&out);
    return out;
}

void Assembly::GetTypes(std::vector<const Platform::TypeInfo*>* results) {
    EnsureInitialized();
    if (!results) throw Platform::Exception("Results is invalid.");
    results->clear();
    for (auto& a : S().s_Assemblies)
        for (auto* t : a->GetTypes()) results->push_back(t);
}

const Platform::TypeInfo* Assembly::GetType(std::string_view typeName) {
    EnsureInitialized();
    if (typeName.empty()) throw Platform::Exception("Type name is invalid.");
    State& s = S();
    if (auto it = s.s_CachedTypes.find(typeName); it != s.s_CachedTypes.end()) return it->second;
    // The plain name goes first; a hit here ends the search before the listed assemblies are asked
    // one by one.
    const Platform::TypeInfo* type = ModuleLoader::ResolveType(typeName);
    if (type) {
        s.s_CachedTypes.emplace(std::string(typeName), type);
        return type;
    }
    for (auto& a : s.s_Assemblies) {
        type = ModuleLoader::ResolveType(Text::Format("{0}, {1}", {std::string(typeName), a->FullName()}));
        if (type) {
            s.s_CachedTypes.emplace(std::string(typeName), type);
            return type;
        }
    }
    // A miss is not stored, so the next call for this name asks the loader again.
    return nullptr;
}

const std::string& Assembly::assemblyProcedureMD5() {
    EnsureInitialized();
    return S().assemblyProcedureMD5;
}

}  // namespace Corvane::Runtime::Utility
