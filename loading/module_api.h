// What a delivered code module compiles in: a description note that the
// loader checks before anything of the module runs, and the one versioned
// entry point that registers the module's types under its assembly name.
//
//   CORVANE_MODULE(Code, "Corvane.Procedure", "1.0.0") {
//       registrar.Add<ProcedureLaunch, ProcedureBase>("Corvane.Runtime.ProcedureLaunch");
//   }
//
// The module links against the runtime's shared libraries, so it shares the
// process's singletons and type registry. It is never unloaded. Register the
// module's types through the registrar (not CORVANE_REGISTER_TYPE), so that
// they belong to the module's assembly.
#pragma once

#include <cstdint>
#include <string>
#include <typeinfo>

#include "platform/base/type_registry.h"

namespace Corvane::Runtime {

// Bumped whenever the note layout, the entry signature or the registrar change.
inline constexpr std::uint32_t kModuleAbiVersion = 1;
inline constexpr std::uint32_t kModuleNoteType = 0x56524F43u;  // "CORV"

enum class ModuleKind : std::uint32_t {
    Code = 1,      // an assembly of types (the procedure module)
    Metadata = 2,  // a supplementary module that only has to be present
};

struct ModuleNoteDesc {
    std::uint32_t abiVersion;
    std::uint32_t kind;
    std::uint32_t cxxAbi;       // the compiler's C++ ABI version
    std::uint32_t pointerSize;
    char name[64];              // assembly name, NUL-terminated
    char version[16];           // "1.0.0"
};

// An ELF note: header, "Corvane\0", description; every part 4-byte aligned.
struct ModuleNote {
    std::uint32_t namesz;
    std::uint32_t descsz;
    std::uint32_t type;
    char owner[8];
    ModuleNoteDesc desc;
};

inline constexpr char kModuleNoteOwner[8] = "Corvane";

// Handed to the entry point; registers types under the module's assembly name.
class ModuleRegistrar {
public:
    explicit ModuleRegistrar(std::string assemblyName) : m_assembly(std::move(assemblyName)) {}
    const std::string& AssemblyName() const { return m_assembly; }

    template <class T, class... Bases>
    void Add(const char* fullName) {
        Platform::detail::RegisterTypeFor(typeid(T), fullName, m_assembly.c_str(),
                                          Platform::detail::BasesOf<Bases...>(), std::is_abstract_v<T>,
                                          Platform::detail::FactoryFor<T>(), &Platform::detail::ThrowNullPointer<T>);
        ++m_count;
    }
    int Count() const { return m_count; }

private:
    std::string m_assembly;
    int m_count = 0;
};

}  // namespace Corvane::Runtime

#define CORVANE_MODULE_ENTRY_SYMBOL "corvane_module_entry_v1"

// Declares the module note and opens the body of the entry point; the body
// receives `registrar`.
#define CORVANE_MODULE(Kind, NameLiteral, VersionLiteral)                                                       \
    extern "C" __attribute__((section(".note.corvane"), used, aligned(4)))                                      \
    const ::Corvane::Runtime::ModuleNote corvane_module_note = {                                                \
        8, sizeof(::Corvane::Runtime::ModuleNoteDesc), ::Corvane::Runtime::kModuleNoteType, "Corvane",          \
        {::Corvane::Runtime::kModuleAbiVersion, static_cast<std::uint32_t>(::Corvane::Runtime::ModuleKind::Kind), \
         __GXX_ABI_VERSION, sizeof(void*), NameLiteral, VersionLiteral}};                                        \
    static void corvane_module_register(::Corvane::Runtime::ModuleRegistrar& registrar);                        \
    extern "C" __attribute__((visibility("default"))) int corvane_module_entry_v1(                               \
        ::Corvane::Runtime::ModuleRegistrar* registrar) {                                                       \
        if (!registrar) return 1;                                                                               \
        corvane_module_register(*registrar);                                                                    \
        return 0;                                                                                               \
    }                                                                                                           \
    static void corvane_module_register([[maybe_unused]] ::Corvane::Runtime::ModuleRegistrar& registrar)
