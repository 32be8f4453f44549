/*
 * Turns the bytes of a shared object into a module mapped into this process and answers type
 * lookups across the process's assemblies. Loading runs in a fixed order: Inspect checks headers
 * and note without running anything, LoadImage takes the lock and looks for the name, MapAndLink
 * copies, seals and links the bytes, and RunEntry lets the module register its types. LoadAssembly
 * and LoadMetadata wrap that path, one throwing on failure and the other returning the code. One
 * mutex guards the list of loaded modules, which GetAssemblies, ResolveType and
 * LoadedMetadataNames read under the same lock.
 */
#include "loading/module_loader.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

#include "loading/crypto.h"

namespace Corvane::Runtime {
namespace {

#if defined(__x86_64__)
constexpr std::uint16_t kHostMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr std::uint16_t kHostMachine = EM_AARCH64;
#else
#error "unsupported machine"
#endif

struct LoadedModule {
    ModuleKind kind;
    std::string name;
    Bytes digest;  // MD5 of the image, to tell a repeated load from a clash
    // Null for a metadata module, which is how GetAssemblies leaves those out.
    std::shared_ptr<const Assembly> assembly;
    void* handle = nullptr;
    int fd = -1;  // kept open: the linker names the object by this descriptor's path
};

// Entries are appended under the lock and not changed afterwards, which lets LoadAssembly read one
// through a pointer after the lock has been released.
struct State {
    std::mutex lock;
    std::deque<LoadedModule> modules;  // stable addresses
};

State& TheState() {
    // Loaded code can never be unloaded, so this state is deliberately not reset between tests.
    static State* s = new State();
    return *s;
}

// Relaxed order is enough because the count guards no other data.
std::atomic<std::uint64_t> g_resolveCount{0};

// Copies instead of casting, since the offset may not be aligned for T. Returns false, with out
// untouched, when fewer than sizeof(T) bytes remain.
template <class T>
bool ReadAt(std::span<const std::uint8_t> bytes, std::uint64_t offset, T& out) {
    // Subtracting after the first test cannot wrap, whereas offset + sizeof(T) could for a huge
    // offset.
    if (offset > bytes.size() || bytes.size() - offset < sizeof(T)) return false;
    std::memcpy(&out, bytes.data() + offset, sizeof(T));
    return true;
}

// Bounded by max, so a field filled to its last byte without a NUL yields max characters instead
// of reading on.
std::string FixedText(const char* p, std::size_t max) {
    return std::string(p, strnlen(p, max));
}

// Looks for the module note inside one PT_NOTE segment.
bool FindNote(std::span<const std::uint8_t> bytes, std::uint64_t offset, std::uint64_t size, std::uint64_t align,
              ModuleNoteDesc& desc) {
    if (offset > bytes.size() || size > bytes.size() - offset) return false;
    const std::uint64_t a = align == 8 ? 8 : 4;
    // Rounds up to a multiple of a: with a = 4, a length of 5 gives (5 + 3) / 4 * 4 = 8.
    auto up = [a](std::uint64_t v) { return (v + a - 1) / a * a; };
    std::uint64_t pos = 0;
    // Keeps pos <= size, so the subtraction cannot wrap, and moves on by at least the 12-byte
    // header each round, so the loop ends. The module's own note has an 8-byte owner and a 96-byte
    // description: the name is at 12, the description at 20 and the next note at 116.
    while (size - pos >= 12) {
        std::uint32_t hdr[3];
        std::memcpy(hdr, bytes.data() + offset + pos, sizeof hdr);
        const std::uint64_t nameAt = pos + 12;
        const std::uint64_t nameLen = up(hdr[0]);
        if (nameLen > size - nameAt) return false;
        const std::uint64_t descAt = nameAt + nameLen;
        const std::uint64_t descLen = up(hdr[1]);
        if (descLen > size - descAt) return false;
        // The description size must match exactly, which makes the copy below fill the whole
        // struct with bytes already checked to lie in the segment.
        if (hdr[0] == sizeof(kModuleNoteOwner) && hdr[2] == kModuleNoteType && hdr[1] == sizeof(ModuleNoteDesc) &&
            std::memcmp(bytes.data() + offset + nameAt, kModuleNoteOwner, sizeof(kModuleNoteOwner)) == 0) {
            std::memcpy(&desc, bytes.data() + offset + descAt, sizeof desc);
            return true;
        }
        pos = descAt + descLen;
    }
    return false;
}

constexpr std::uint64_t kPageSize = 4096;

// Zero passes because ELF uses 0, like 1, for no alignment. 0x1000 & 0xFFF is 0 and passes; 6 & 5
// is 4 and fails.
bool IsPowerOfTwoOrZero(std::uint64_t v) { return (v & (v - 1)) == 0; }

// [start, start + size) with no wrap-around, inside [0, limit).
bool RangeWithin(std::uint64_t start, std::uint64_t size, std::uint64_t limit) {
    return start <= limit && size <= limit - start;
}

// Every program header must describe bytes the image really holds, laid out
// as the dynamic linker expects; a damaged one would fault inside the linker.
bool ProgramHeadersSound(std::span<const std::uint8_t> bytes, const Elf64_Ehdr& eh) {
    // PN_XNUM means that the real count is stored elsewhere, so such an image is refused. The
    // count is widened to 64 bits before the multiplication.
    if (eh.e_phnum == 0 || eh.e_phnum == PN_XNUM ||
        !RangeWithin(eh.e_phoff, std::uint64_t{eh.e_phnum} * sizeof(Elf64_Phdr), bytes.size()))
        return false;
    // Copied out because the table may sit at an unaligned position in the bytes.
    std::vector<Elf64_Phdr> phs(eh.e_phnum);
    std::memcpy(phs.data(), bytes.data() + eh.e_phoff, phs.size() * sizeof(Elf64_Phdr));
    std::uint64_t lastLoadEnd = 0, lastFileEnd = 0;
    bool anyLoad = false, anyCode = false;
    for (const Elf64_Phdr& ph : phs) {
        if (!RangeWithin(ph.p_offset, ph.p_filesz, bytes.size()) || !IsPowerOfTwoOrZero(ph.p_align)) return false;
        // Address and file position must agree modulo the alignment, or the segment could not be
        // mapped by pages. A wrapped difference still gives the right remainder, as the alignment
        // is a power of two here.
        if (ph.p_align > 1 && (ph.p_vaddr - ph.p_offset) % ph.p_align != 0) return false;
        if (ph.p_type != PT_LOAD) continue;
        // An alignment of 0 passes the page test, as do larger pages such as 0x4000. The last
        // comparison catches an address range that wraps past 2^64, which would make lastLoadEnd
        // meaningless.
        if (ph.p_filesz > ph.p_memsz || ph.p_align % kPageSize != 0 || ph.p_vaddr + ph.p_memsz < ph.p_vaddr)
            return false;
        // As every linker lays them out: readable, ascending in address and
        // in file position without overlap, zero-filled only where writable.
        if (!(ph.p_flags & PF_R) || (!(ph.p_flags & PF_W) && ph.p_filesz != ph.p_memsz)) return false;
        // For example, after a segment that ends at address 0x1800, one that starts at 0x1000 is
        // refused.
        if (anyLoad && (ph.p_vaddr < lastLoadEnd || ph.p_offset < lastFileEnd)) return false;
        lastLoadEnd = ph.p_vaddr + ph.p_memsz;
        lastFileEnd = ph.p_offset + ph.p_filesz;
        anyLoad = true;
        anyCode = anyCode || (ph.p_flags & PF_X);
    }
    // The entry point has to lie in an executable segment, so an image with none cannot be a
    // module.
    if (!anyCode) return false;
    // What the linker reads by address (dynamic section, notes, unwind and
    // thread-local images) must come from the file part of a loaded segment.
    auto inLoadedFile = [&](const Elf64_Phdr& ph) {
        // Address and file offset must lie equally far into the same segment, so that the bytes
        // checked here are those seen at that address. With a segment at address 0x2000 and offset
        // 0x1000, a note at 0x2040 and 0x1040 is 0x40 into both and matches. The >= tests come
        // first to keep the subtractions from wrapping.
        for (const Elf64_Phdr& load : phs)
            if (load.p_type == PT_LOAD && ph.p_vaddr >= load.p_vaddr && ph.p_offset >= load.p_offset &&
                ph.p_vaddr - load.p_vaddr == ph.p_offset - load.p_offset &&
                RangeWithin(ph.p_offset - load.p_offset, ph.p_filesz, load.p_filesz))
                return true;
        return false;
    };
    // The dynamic section and the part made read-only after relocation are written by the linker.
    auto inLoadedMemory = [&](const Elf64_Phdr& ph) {
        for (const Elf64_Phdr& load : phs)
            if (load.p_type == PT_LOAD && (load.p_flags & PF_W) && ph.p_vaddr >= load.p_vaddr &&
                RangeWithin(ph.p_vaddr - load.p_vaddr, ph.p_memsz, load.p_memsz))
                return true;
        return false;
    };
    for (const Elf64_Phdr& ph : phs) {
        // Loaded segments were checked above, the stack header matters for its flags alone, and
        // null entries are ignored.
        if (ph.p_type == PT_LOAD || ph.p_type == PT_GNU_STACK || ph.p_type == PT_NULL) continue;
        if (ph.p_type == PT_GNU_RELRO || ph.p_type == PT_DYNAMIC) {
            // The dynamic section has to pass both tests: it is written in memory and its content
            // comes from the file.
            if (!inLoadedMemory(ph) || (ph.p_type == PT_DYNAMIC && !inLoadedFile(ph))) return false;
        } else if (ph.p_filesz > 0 && !inLoadedFile(ph)) {
            return false;
        }
    }
    return true;
}

// The caller must hold the lock. The scan compares names alone, so a code module and a metadata
// module cannot share one.
const LoadedModule* FindModuleLocked(State& s, std::string_view name) {
    for (auto& m : s.modules)
        if (m.name == name) return &m;
    return nullptr;
}

// Maps the checked bytes through a sealed anonymous file and links it fully.
LoadImageErrorCode MapAndLink(std::span<const std::uint8_t> bytes, const std::string& name, void*& handle, int& fdOut,
                              std::string& error) {
    // Without MFD_ALLOW_SEALING the later request for seals would fail.
    int fd = memfd_create(name.c_str(), MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) {
        error = std::strerror(errno);
        return LoadImageErrorCode::MEMORY_FILE_FAILED;
    }
    std::size_t done = 0;
    // write may take fewer bytes than asked, so the loop continues from what was done. An
    // interrupted call is retried, and a result of 0 counts as failure so that the loop cannot
    // spin.
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Read before close, which may overwrite errno.
            error = std::strerror(errno);
            ::close(fd);
            return LoadImageErrorCode::MEMORY_FILE_FAILED;
        }
        done += static_cast<std::size_t>(n);
    }
    // Has to come after the last write and before dlopen. The linker can still relocate, because
    // it writes to private copies of the pages and not to the file.
    if (fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
        error = std::strerror(errno);
        ::close(fd);
        return LoadImageErrorCode::MEMORY_FILE_FAILED;
    }
    // The open descriptor keeps its number from being reused, which makes this path unique per
    // module. With a reused path, dlopen could take the new image for the one it already has under
    // that name.
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    // Static initialisers of the module run inside this call, before its entry point and with the
    // loader's lock held by LoadImage.
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!h) {
        // Read once into a local, since a second dlerror call would return null.
        const char* e = dlerror();
        error = e ? e : "unknown dynamic linker error";
        ::close(fd);
        return LoadImageErrorCode::LINK_FAILED;
    }
    handle = h;
    fdOut = fd;
    return LoadImageErrorCode::OK;
}

using EntryFn = int (*)(ModuleRegistrar*);

LoadImageErrorCode RunEntry(void* handle, const std::string& name, std::string& error) {
    dlerror();
    void* sym = dlsym(handle, CORVANE_MODULE_ENTRY_SYMBOL);
    if (!sym) {
        error = "entry point " CORVANE_MODULE_ENTRY_SYMBOL " is missing";
        return LoadImageErrorCode::ENTRY_POINT_MISSING;
    }
    EntryFn entry = reinterpret_cast<EntryFn>(sym);
    // Uses the name from the note, so the types land under the same assembly name that ResolveType
    // searches.
    ModuleRegistrar registrar(name);
    try {
        if (entry(&registrar) != 0) {
            error = "entry point refused to start";
            return LoadImageErrorCode::ENTRY_POINT_FAILED;
        }
    } catch (const std::exception& e) {
        error = e.what();
        return LoadImageErrorCode::ENTRY_POINT_FAILED;
    }
    return LoadImageErrorCode::OK;
}

// Loads an image of the given kind; `existing` is set when that name is already loaded.
LoadImageErrorCode LoadImage(std::span<const std::uint8_t> bytes, ModuleKind kind, ModuleImageInfo& info,
                             const LoadedModule*& result, std::string& error) {
    result = nullptr;
    // The checks need no shared state and therefore run before the lock is taken.
    LoadImageErrorCode rc = ModuleLoader::Inspect(bytes, info);
    if (rc != LoadImageErrorCode::OK) return rc;
    if (info.Kind != kind) return LoadImageErrorCode::WRONG_MODULE_KIND;
    State& s = TheState();
    // Held from the name lookup until the entry returns, so two threads cannot both map the same
    // name. The mutex is not recursive: module initialisers and the entry must not call loader
    // functions that lock it.
    std::lock_guard<std::mutex> g(s.lock);
    if (const LoadedModule* m = FindModuleLocked(s, info.Name)) {
        result = m;
        return LoadImageErrorCode::ALREADY_LOADED;
    }
    LoadedModule mod;
    mod.kind = kind;
    mod.name = info.Name;
    mod.digest = Crypto::Md5(bytes);
    rc = MapAndLink(bytes, info.Name, mod.handle, mod.fd, error);
    if (rc != LoadImageErrorCode::OK) return rc;
    if (kind == ModuleKind::Code) mod.assembly = std::make_shared<Assembly>(info.Name, info.Version);
    // Recorded before the entry runs: the code is mapped for good even when the entry fails.
    s.modules.push_back(std::move(mod));
    // Goes through the stored element, because mod was moved from.
    rc = RunEntry(s.modules.back().handle, info.Name, error);
    result = &s.modules.back();
    return rc;
}

}  // namespace

// The switch has no default, so a compiler can warn about a missing enumerator; a value outside
// the enum ends at UNKNOWN.
const char* LoadImageErrorCodeName(LoadImageErrorCode code) {
    switch (code) {
        case LoadImageErrorCode::OK: return "OK";
        case LoadImageErrorCode::BAD_IMAGE_FORMAT: return "BAD_IMAGE_FORMAT";
        case LoadImageErrorCode::WRONG_MACHINE: return "WRONG_MACHINE";
        case LoadImageErrorCode::NOT_A_MODULE: return "NOT_A_MODULE";
        case LoadImageErrorCode::WRONG_MODULE_KIND: return "WRONG_MODULE_KIND";
        case LoadImageErrorCode::ABI_MISMATCH: return "ABI_MISMATCH";
        case LoadImageErrorCode::ALREADY_LOADED: return "ALREADY_LOADED";
        case LoadImageErrorCode::MEMORY_FILE_FAILED: return "MEMORY_FILE_FAILED";
        case LoadImageErrorCode::LINK_FAILED: return "LINK_FAILED";
        case LoadImageErrorCode::ENTRY_POINT_MISSING: return "ENTRY_POINT_MISSING";
        case LoadImageErrorCode::ENTRY_POINT_FAILED: return "ENTRY_POINT_FAILED";
    }
    return "UNKNOWN";
}

// Fills info only once the note's ABI fields match, so earlier failures leave it as the caller
// passed it.
LoadImageErrorCode ModuleLoader::Inspect(std::span<const std::uint8_t> bytes, ModuleImageInfo& info) {
    Elf64_Ehdr eh;
    // ReadAt comes first, so that no header field is used when the image is shorter than an ELF
    // header.
    if (!ReadAt(bytes, 0, eh) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64 ||
        eh.e_ident[EI_DATA] != ELFDATA2LSB || eh.e_type != ET_DYN)
        return LoadImageErrorCode::BAD_IMAGE_FORMAT;
    if (eh.e_machine != kHostMachine) return LoadImageErrorCode::WRONG_MACHINE;
    // The table is read as an array of Elf64_Phdr, which is valid only if the image uses the same
    // entry size.
    if (eh.e_phentsize != sizeof(Elf64_Phdr) || !ProgramHeadersSound(bytes, eh))
        return LoadImageErrorCode::BAD_IMAGE_FORMAT;
    ModuleNoteDesc desc{};
    bool found = false;
    // An image may have several note segments; the search stops at the first that holds a matching
    // note.
    for (std::uint64_t i = 0; i < eh.e_phnum && !found; ++i) {
        Elf64_Phdr ph;
        if (eh.e_phoff > bytes.size() || !ReadAt(bytes, eh.e_phoff + i * sizeof(Elf64_Phdr), ph))
            return LoadImageErrorCode::BAD_IMAGE_FORMAT;
        if (ph.p_type == PT_NOTE) found = FindNote(bytes, ph.p_offset, ph.p_filesz, ph.p_align, desc);
    }
    if (!found) return LoadImageErrorCode::NOT_A_MODULE;
    // Tested before the kind and the texts, whose meaning depends on the ABI version.
    if (desc.abiVersion != kModuleAbiVersion || desc.cxxAbi != __GXX_ABI_VERSION || desc.pointerSize != sizeof(void*))
        return LoadImageErrorCode::ABI_MISMATCH;
    if (desc.kind != static_cast<std::uint32_t>(ModuleKind::Code) &&
        desc.kind != static_cast<std::uint32_t>(ModuleKind::Metadata))
        return LoadImageErrorCode::NOT_A_MODULE;
    info.Kind = static_cast<ModuleKind>(desc.kind);
    info.Name = FixedText(desc.name, sizeof desc.name);
    info.Version = FixedText(desc.version, sizeof desc.version);
    if (info.Name.empty()) return LoadImageErrorCode::NOT_A_MODULE;
    return LoadImageErrorCode::OK;
}

std::shared_ptr<const Assembly> ModuleLoader::LoadAssembly(std::span<const std::uint8_t> bytes) {
    ModuleImageInfo info;
    const LoadedModule* mod = nullptr;
    std::string error;
    LoadImageErrorCode rc = LoadImage(bytes, ModuleKind::Code, info, mod, error);
    // Loading the same bytes again returns the assembly already recorded, while different bytes
    // under a loaded name fall through to the exception.
    if (rc == LoadImageErrorCode::ALREADY_LOADED && mod && mod->digest == Crypto::Md5(bytes)) return mod->assembly;
    if (rc != LoadImageErrorCode::OK) {
        // Builds for example "Could not load assembly: ENTRY_POINT_FAILED (Corvane.Procedure):
        // entry point refused to start". The name is left out when the image failed before its
        // note was accepted.
        std::string message = std::string("Could not load assembly: ") + LoadImageErrorCodeName(rc);
        if (!info.Name.empty()) message += " (" + info.Name + ")";
        if (!error.empty()) message += ": " + error;
        throw BadImageException(rc, message);
    }
    return mod->assembly;
}

LoadImageErrorCode ModuleLoader::LoadMetadata(std::span<const std::uint8_t> bytes, HomologousImageMode) {
    ModuleImageInfo info;
    const LoadedModule* mod = nullptr;
    std::string error;
    return LoadImage(bytes, ModuleKind::Metadata, info, mod, error);
}

std::vector<std::shared_ptr<const Assembly>> ModuleLoader::GetAssemblies() {
    State& s = TheState();
    std::lock_guard<std::mutex> g(s.lock);
    std::vector<std::shared_ptr<const Assembly>> out;
    // Names of loaded modules are skipped, so a code module is listed once, by the loop below,
    // with the version from its note. The others get a fixed version, which is then part of their
    // display name.
    for (auto& name : Platform::AssemblyNames())
        if (!FindModuleLocked(s, name)) out.push_back(std::make_shared<Assembly>(name, "1.0.0"));
    for (auto& m : s.modules)
        if (m.assembly) out.push_back(m.assembly);
    return out;
}

const Platform::TypeInfo* ModuleLoader::ResolveType(std::string_view qualifiedName) {
    g_resolveCount.fetch_add(1, std::memory_order_relaxed);
    // Splits at the first separator, as the display name contains one too: "A.B,
    // Corvane.Procedure, Version=1.0.0" gives "A.B" and "Corvane.Procedure, Version=1.0.0".
    auto comma = qualifiedName.find(", ");
    if (comma == std::string_view::npos) {
        // Unqualified names are looked up in the runtime's own assemblies only.
        State& s = TheState();
        std::lock_guard<std::mutex> g(s.lock);
        for (auto& name : Platform::AssemblyNames()) {
            // A type from a loaded module is therefore found only by its qualified name.
            if (FindModuleLocked(s, name)) continue;
            if (auto* t = Platform::FindType(qualifiedName, name)) return t;
        }
        return nullptr;
    }
    std::string_view typeName = qualifiedName.substr(0, comma);
    std::string_view display = qualifiedName.substr(comma + 2);
    // GetAssemblies takes the lock itself, so it must not be held here. Either the simple or the
    // full display name matches, and the first match decides, even if the type is absent there.
    for (auto& a : GetAssemblies())
        if (a->FullName() == display || a->GetName() == display) return Platform::FindType(typeName, a->GetName());
    return nullptr;
}

std::vector<std::string> ModuleLoader::LoadedMetadataNames() {
    State& s = TheState();
    std::lock_guard<std::mutex> g(s.lock);
    std::vector<std::string> out;
    for (auto& m : s.modules)
        if (m.kind == ModuleKind::Metadata) out.push_back(m.name);
    return out;
}

std::uint64_t ModuleLoader::ResolveCount() { return g_resolveCount.load(std::memory_order_relaxed); }

}  // namespace Corvane::Runtime
