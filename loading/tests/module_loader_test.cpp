/*
 * Takes module images as bytes, damages copies of them and checks how ModuleLoader answers: with a
 * result code from Inspect and LoadMetadata, with an exception from LoadAssembly. The images come
 * from the small modules built for these tests, so the expected names, versions and types must
 * match their sources. Loaded modules stay in the process after a test ends, so a check must not
 * assume that it is the first to load one. The last test cuts images short or edits their headers
 * and does the loading in a child process.
 */
#include "loading/module_loader.h"
#include "loading/assembly_manager.h"

#include <elf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "loading/tests/test_support.h"

using namespace Corvane::Runtime;
using LoadingTest::ModuleBytes;

namespace {

bool Contains(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

// Offset of the module note's description inside an image.
std::size_t NoteDescOffset(const Bytes& image) {
    // Seven letters and the terminating NUL make 8 bytes. An ELF note pads its owner name to 4
    // bytes, so 8 needs no padding and the description starts right after it. The image must
    // contain this owner, or the returned offset points past its end.
    const char owner[8] = "Corvane";
    auto it = std::search(image.begin(), image.end(), owner, owner + 8);
    EXPECT_NE(it, image.end());
    return static_cast<std::size_t>(it - image.begin()) + 8;
}

}  // namespace

TEST(ModuleLoader, InspectRefusesForeignAndDamagedImages) {
    const Bytes good = ModuleBytes("test_module_a");
    // Each damaged copy differs from the good image in one respect, so the expected code can be
    // traced to that one change.
    Bytes otherMachine = good;
    const std::uint16_t arm = EM_ARM;
    std::memcpy(otherMachine.data() + offsetof(Elf64_Ehdr, e_machine), &arm, 2);
    Bytes otherAbi = good;
    // Changes one byte, the low byte of the first 32-bit description word on a little-endian
    // target.
    otherAbi[NoteDescOffset(good)] = 99;  // abiVersion word
    Bytes otherPointer = good;
    // Byte 12 begins the fourth 32-bit word, since 12 / 4 = 3 words come before it.
    otherPointer[NoteDescOffset(good) + 12] = 4;  // pointerSize word
    Bytes noNote = LoadingTest::ReadFile(LoadingTest::fs::path(CORVANE_TEST_MODULE_DIR) / "test_module_a.so");
    // Steps back over the 8 owner bytes, from the description to the first letter of the name.
    std::size_t at = NoteDescOffset(noNote) - 8;
    noNote[at] = 'X';  // owner no longer matches
    Bytes elf32 = good;
    // The class byte alone changes; the rest keeps its 64-bit layout, so the refusal has to come
    // from reading this byte.
    elf32[EI_CLASS] = ELFCLASS32;
    // The 64 header bytes still announce a program header table, but no byte of it is left in the
    // image.
    Bytes headerOnly(good.begin(), good.begin() + sizeof(Elf64_Ehdr));

    struct Row {
        const char* name;
        Bytes bytes;
        LoadImageErrorCode expected;
    };
    const Row rows[] = {
        {"empty", {}, LoadImageErrorCode::BAD_IMAGE_FORMAT},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o'}, LoadImageErrorCode::BAD_IMAGE_FORMAT},
        {"32-bit class", elf32, LoadImageErrorCode::BAD_IMAGE_FORMAT},
        {"program headers cut off", headerOnly, LoadImageErrorCode::BAD_IMAGE_FORMAT},
        {"another machine", otherMachine, LoadImageErrorCode::WRONG_MACHINE},
        {"note ABI version", otherAbi, LoadImageErrorCode::ABI_MISMATCH},
        {"pointer size", otherPointer, LoadImageErrorCode::ABI_MISMATCH},
        {"no module note", noNote, LoadImageErrorCode::NOT_A_MODULE},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ModuleImageInfo info;
        EXPECT_EQ(ModuleLoader::Inspect(r.bytes, info), r.expected);
        // The source image is a code module, which LoadMetadata would refuse for its kind.
        // Expecting the same code as Inspect shows that the image checks come before the kind
        // check.
        EXPECT_EQ(ModuleLoader::LoadMetadata(r.bytes, HomologousImageMode::SuperSet), r.expected);
    }
    ModuleImageInfo info;
    // The unchanged image must pass, otherwise the refusals above could have some cause other than
    // the damage.
    ASSERT_EQ(ModuleLoader::Inspect(good, info), LoadImageErrorCode::OK);
    EXPECT_EQ(info.Name, "Corvane.TestModuleA");
    EXPECT_EQ(info.Version, "1.2.0");
    EXPECT_EQ(info.Kind, ModuleKind::Code);
}

TEST(ModuleLoader, MetadataImageLoadsOnceByName) {
    const Bytes one = ModuleBytes("test_metadata_one");
    // The list of names belongs to the process, so an earlier load, for instance in a repeated
    // run, changes what the first call below returns. The second call must report ALREADY_LOADED
    // in both cases.
    const bool before = Contains(ModuleLoader::LoadedMetadataNames(), "Meta.One");
    EXPECT_EQ(ModuleLoader::LoadMetadata(one, HomologousImageMode::SuperSet),
              before ? LoadImageErrorCode::ALREADY_LOADED : LoadImageErrorCode::OK);
    EXPECT_EQ(ModuleLoader::LoadMetadata(one, HomologousImageMode::SuperSet), LoadImageErrorCode::ALREADY_LOADED);
    EXPECT_TRUE(Contains(ModuleLoader::LoadedMetadataNames(), "Meta.One"));
    EXPECT_STREQ(LoadImageErrorCodeName(LoadImageErrorCode::ALREADY_LOADED), "ALREADY_LOADED");
}

TEST(ModuleLoader, WrongKindAndUnresolvedSymbolsAreRefusedAtLoad) {
    EXPECT_EQ(ModuleLoader::LoadMetadata(ModuleBytes("test_module_b"), HomologousImageMode::SuperSet),
              LoadImageErrorCode::WRONG_MODULE_KIND);
    // Bound at load time: the missing function fails now, not at its first call.
    EXPECT_EQ(ModuleLoader::LoadMetadata(ModuleBytes("test_module_unresolved"), HomologousImageMode::SuperSet),
              LoadImageErrorCode::LINK_FAILED);
    // A failed link must leave no entry behind, or a later load of that name would be taken for a
    // repeat.
    EXPECT_FALSE(Contains(ModuleLoader::LoadedMetadataNames(), "Meta.Unresolved"));
    try {
        // LoadAssembly has no result code to return, so it throws. The exception carries the code,
        // and its text also names the module that was refused.
        ModuleLoader::LoadAssembly(ModuleBytes("test_metadata_two"));
        FAIL() << "metadata image accepted as code";
    } catch (const BadImageException& e) {
        EXPECT_EQ(e.Code(), LoadImageErrorCode::WRONG_MODULE_KIND);
        EXPECT_STREQ(e.what(), "Could not load assembly: WRONG_MODULE_KIND (Meta.Two)");
    }
}

// The two types are expected in the order in which module_a.cpp adds them, Alpha and then Shared.
// Resolving a qualified name must give the same record pointer as GetTypes; the version may be
// left out, but an unknown assembly name gives null.
TEST(ModuleLoader, CodeAssemblyRegistersItsTypesAndResolvesQualifiedNames) {
    const Bytes a = ModuleBytes("test_module_a");
    auto assembly = ModuleLoader::LoadAssembly(a);
    ASSERT_TRUE(assembly);
    EXPECT_EQ(assembly->GetName(), "Corvane.TestModuleA");
    EXPECT_EQ(assembly->FullName(), "Corvane.TestModuleA, Version=1.2.0");
    // The same bytes again give the same assembly, not a second copy.
    EXPECT_EQ(ModuleLoader::LoadAssembly(a), assembly);

    auto types = assembly->GetTypes();
    ASSERT_EQ(types.size(), 2u);
    EXPECT_EQ(types[0]->FullName, "Corvane.Test.Alpha");
    EXPECT_EQ(types[1]->FullName, "Corvane.Test.Shared");
    EXPECT_TRUE(Corvane::Platform::CreateInstance(types[0]));

    auto all = ModuleLoader::GetAssemblies();
    ASSERT_FALSE(all.empty());
    EXPECT_NE(std::find(all.begin(), all.end(), assembly), all.end());

    // Unqualified names see only the runtime's own assemblies.
    EXPECT_EQ(ModuleLoader::ResolveType("Corvane.Test.Alpha"), nullptr);
    EXPECT_EQ(ModuleLoader::ResolveType("Corvane.Test.Alpha, Corvane.TestModuleA, Version=1.2.0"), types[0]);
    EXPECT_EQ(ModuleLoader::ResolveType("Corvane.Test.Alpha, Corvane.TestModuleA"), types[0]);
    EXPECT_EQ(ModuleLoader::ResolveType("Corvane.Test.Alpha, Nowhere, Version=1.0.0"), nullptr);
}

TEST(AssemblyManager, FindsNoDefaultGameScriptAssemblyAndItsCacheStaysEmpty) {
    Corvane::Platform::ResetAllStatics();
    EXPECT_EQ(AssemblyManager::DefaultGameScriptAssembly(), nullptr);
    EXPECT_EQ(AssemblyManager::GetDefaultAssemblyType("Corvane.Test.Alpha"), nullptr);
    // Loading through ModuleLoader does not fill AssemblyManager's own lookup: the name stays
    // unknown there, and its type list is nullopt rather than an empty list.
    ModuleLoader::LoadAssembly(ModuleBytes("test_module_a"));
    EXPECT_EQ(AssemblyManager::GetAssembly("Corvane.TestModuleA"), nullptr);
    EXPECT_EQ(AssemblyManager::GetTypeList("Corvane.TestModuleA"), std::nullopt);
    EXPECT_EQ(HotUpdateAssemblyManifest().AOTMetadataDlls,
              (std::vector<std::string>{"libstdc++.so.6", "libc.so.6", "libm.so.6"}));
}

// Damaged images used to reach the dynamic linker and fault inside it (bus
// error or segfault); their program headers are now checked first.
TEST(ModuleLoader, DamagedProgramHeadersAreRefusedBeforeTheLinkerSeesThem) {
    const Bytes good = ModuleBytes("test_metadata_two");
    Elf64_Ehdr eh;
    std::memcpy(&eh, good.data(), sizeof eh);
    // Reads entry i from e_phoff + i * 56, the size of Elf64_Phdr. The entry is copied out because
    // a byte buffer promises no alignment for a struct.
    auto phdr = [&](const Bytes& b, int i) {
        Elf64_Phdr ph;
        std::memcpy(&ph, b.data() + eh.e_phoff + i * sizeof(Elf64_Phdr), sizeof ph);
        return ph;
    };
    // Later matches overwrite earlier ones, so lastLoad ends as the last loadable segment. Both
    // start at -1, and the asserts below stop the test before a missing entry is used as an index.
    int lastLoad = -1, dynamic = -1;
    for (int i = 0; i < eh.e_phnum; ++i) {
        if (phdr(good, i).p_type == PT_LOAD) lastLoad = i;
        if (phdr(good, i).p_type == PT_DYNAMIC) dynamic = i;
    }
    ASSERT_GE(lastLoad, 0);
    ASSERT_GE(dynamic, 0);
    const Elf64_Phdr last = phdr(good, lastLoad);
    // Returns a copy with one bit of a header field inverted, counting from the field's lowest bit
    // on a little-endian target. Bit 20 is in byte 20 / 8 = 2 with mask 1 << 4, so the value
    // changes by 1048576.
    auto flip = [&](int index, std::size_t field, int bit) {
        Bytes b = good;
        b[eh.e_phoff + index * sizeof(Elf64_Phdr) + field + bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
        return b;
    };
    auto cut = [&](std::uint64_t size) { return Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size)); };
    struct Row {
        const char* why;
        Bytes bytes;
    };
    // With p_offset 8192 and p_filesz 600, the two cuts keep 8492 and 8791 bytes, where the
    // segment needs 8792. The offset flips differ in purpose: bit 3 moves the offset by 8 and
    // breaks its match with the address modulo the alignment, while bit 12 moves it by 4096, which
    // keeps that match for 4096-byte pages and so leaves the overlap to be found. Bit 1 of p_flags
    // is the write permission.
    const Row rows[] = {
        {"cut inside the last loaded segment", cut(last.p_offset + last.p_filesz / 2)},
        {"cut one byte short of it", cut(last.p_offset + last.p_filesz - 1)},
        {"segment size beyond the file", flip(lastLoad, offsetof(Elf64_Phdr, p_filesz), 40)},
        {"segment offset beyond the file", flip(lastLoad, offsetof(Elf64_Phdr, p_offset), 30)},
        {"offset no longer matches the address", flip(lastLoad, offsetof(Elf64_Phdr, p_offset), 3)},
        {"alignment not a power of two", flip(lastLoad, offsetof(Elf64_Phdr, p_align), 0)},
        {"dynamic section moved off its segment", flip(dynamic, offsetof(Elf64_Phdr, p_vaddr), 20)},
        {"loaded segments overlap", flip(lastLoad, offsetof(Elf64_Phdr, p_offset), 12)},
        {"writable segment made read-only", flip(lastLoad, offsetof(Elf64_Phdr, p_flags), 1)},
        {"header table beyond the file", [&] {
             Bytes b = good;
             // A table that starts at the file size has its first entry wholly outside the file.
             const std::uint64_t far = good.size();
             std::memcpy(b.data() + offsetof(Elf64_Ehdr, e_phoff), &far, sizeof far);
             return b;
         }()},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        ModuleImageInfo info;
        // Inspect runs in this process, the load in a child that hands its code back as the exit
        // status. A status keeps 8 bits, so the enum value must stay below 256. A child killed by
        // a signal fails the check without ending the test run.
        EXPECT_EQ(ModuleLoader::Inspect(r.bytes, info), LoadImageErrorCode::BAD_IMAGE_FORMAT);
        // In a child: before the check this faulted the whole process.
        EXPECT_EXIT(std::exit(static_cast<int>(ModuleLoader::LoadMetadata(r.bytes, HomologousImageMode::SuperSet))),
                    ::testing::ExitedWithCode(static_cast<int>(LoadImageErrorCode::BAD_IMAGE_FORMAT)), "");
    }
}
