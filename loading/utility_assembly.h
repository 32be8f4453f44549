// Delivered code: the procedure assembly "Corvane.Procedure" is loaded on the
// first use of this class, and type names resolve across every known assembly
// with a cache of the hits.
//
//   const TypeInfo* t = Utility::Assembly::GetType("Corvane.Runtime.ProcedureLaunch");
//   std::optional<Bytes> b = Utility::Assembly::LoadDllBytes("Meta.One", true);
//
// Main thread only (LoadDllBytes is safe from any thread). When the procedure
// file cannot be read or loaded, the first use and every later one throw the
// same InvalidOperationException.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "loading/crypto.h"
#include "loading/module_loader.h"

namespace Corvane::Runtime::Utility {

class Assembly {
public:
    static constexpr const char* kProcedureAssemblyName = "Corvane.Procedure";

    // "Dll/<platform>/<dllName>.bytes", decrypted with the code-file key when
    // asked. nullopt when missing, unverified or rejected by the cipher.
    static std::optional<Bytes> LoadDllBytes(const std::string& dllName, bool decrypt);

    static const std::vector<std::shared_ptr<const Runtime::Assembly>>& GetAssemblies();
    static std::vector<const Platform::TypeInfo*> GetTypes();
    // Throws Exception("Results is invalid.") for a null list.
    static void GetTypes(std::vector<const Platform::TypeInfo*>* results);
    // Throws Exception("Type name is invalid.") for an empty name; null when unknown.
    static const Platform::TypeInfo* GetType(std::string_view typeName);

    // Base64 of the MD5 digest of the procedure file as read.
    static const std::string& assemblyProcedureMD5();

private:
    static void EnsureInitialized();
};

}  // namespace Corvane::Runtime::Utility
