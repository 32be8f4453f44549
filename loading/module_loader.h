// The runtime that runs delivered code: loads native code modules from the
// bytes that were read (never from a path), keeps them for the life of the
// process, and resolves type names across the process's assemblies.
//
//   auto asm = ModuleLoader::LoadAssembly(bytes);            // throws BadImageException
//   LoadImageErrorCode rc = ModuleLoader::LoadMetadata(bytes);  // OK, AlreadyLoaded, ...
//
// The bytes are copied into an anonymous memory file that is sealed before it
// is mapped, so what was checked is what runs; every symbol is bound at load.
// Safe from any thread (one lock around loading and the assembly list).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "loading/module_api.h"
#include "platform/base/errors.h"
#include "platform/base/type_registry.h"

namespace Corvane::Runtime {

// Result codes of image loading; their names appear in log lines.
enum class LoadImageErrorCode : int {
    OK = 0,
    BAD_IMAGE_FORMAT = 1,      // not a 64-bit shared object
    WRONG_MACHINE = 2,         // built for another machine
    NOT_A_MODULE = 3,          // no runtime module note
    WRONG_MODULE_KIND = 4,     // e.g. a code assembly given as metadata
    ABI_MISMATCH = 5,          // note ABI, C++ ABI or pointer size differ
    ALREADY_LOADED = 6,        // an image of that name is loaded
    MEMORY_FILE_FAILED = 7,    // the anonymous file could not be made or sealed
    LINK_FAILED = 8,           // the dynamic linker refused it (missing symbol, ...)
    ENTRY_POINT_MISSING = 9,
    ENTRY_POINT_FAILED = 10,
};
const char* LoadImageErrorCodeName(LoadImageErrorCode code);

// How a supplementary image relates to the code that is already loaded.
enum class HomologousImageMode { Consistent = 0, SuperSet = 1 };

class BadImageException : public Platform::Exception {
public:
    BadImageException(LoadImageErrorCode code, std::string message)
        : Platform::Exception(std::move(message)), m_code(code) {}
    LoadImageErrorCode Code() const { return m_code; }
    const char* KindName() const noexcept override { return "BadImageFormatException"; }

private:
    LoadImageErrorCode m_code;
};

struct ModuleImageInfo {
    ModuleKind Kind = ModuleKind::Code;
    std::string Name;
    std::string Version;
};

// One assembly of the process: the runtime's own or a loaded module.
class Assembly {
public:
    Assembly(std::string name, std::string version) : m_name(std::move(name)), m_version(std::move(version)) {}
    // Simple name: "Corvane.Procedure".
    const std::string& GetName() const { return m_name; }
    const std::string& Version() const { return m_version; }
    // Full display name: "Corvane.Procedure, Version=1.0.0".
    std::string FullName() const { return m_name + ", Version=" + m_version; }
    // The types registered under the assembly's name, in registration order.
    std::vector<const Platform::TypeInfo*> GetTypes() const { return Platform::TypesOfAssembly(m_name); }

private:
    std::string m_name;
    std::string m_version;
};

class ModuleLoader {
public:
    // Checks an image without running any of it: ELF class, machine, note, ABI.
    static LoadImageErrorCode Inspect(std::span<const std::uint8_t> bytes, ModuleImageInfo& info);

    // Loads a code assembly and appends it to the process's assemblies.
    static std::shared_ptr<const Assembly> LoadAssembly(std::span<const std::uint8_t> bytes);

    // Loads a supplementary (metadata) image once per name.
    static LoadImageErrorCode LoadMetadata(std::span<const std::uint8_t> bytes, HomologousImageMode mode);

    // The process's assemblies: the runtime's own assemblies (those that
    // registered types before the first load), then the loaded modules in load order.
    static std::vector<std::shared_ptr<const Assembly>> GetAssemblies();

    // Resolves "Full.Type.Name" in the runtime's own assembly, or
    // "Full.Type.Name, <assembly display name>" in that assembly. Null when absent.
    static const Platform::TypeInfo* ResolveType(std::string_view qualifiedName);

    // Names of the supplementary images loaded so far, in load order.
    static std::vector<std::string> LoadedMetadataNames();

    // Count of ResolveType calls (for tests of caching).
    static std::uint64_t ResolveCount();
};

}  // namespace Corvane::Runtime
