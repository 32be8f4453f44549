/*
 * Tests how content and code files are found, checked, decrypted and turned into types. The
 * fixture resets the statics and points the path settings at a fresh download and built-in folder,
 * so a test writes files there and then calls the Utility classes. What a call has done stays in
 * statics until the next reset: the one attempt to load the procedure assembly, the cached types
 * and the paths already warned about. That makes the order of writes and calls part of several
 * tests here.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "loading/code_settings.h"
#include "loading/content_statement.h"
#include "loading/module_loader.h"
#include "loading/tests/test_support.h"
#include "loading/utility_assembly.h"
#include "loading/utility_asset.h"
#include "loading/xxtea.h"
#include "testing/throws.h"

using namespace Corvane::Runtime;
using namespace LoadingTest;
using Corvane::Testing::ThrowsExactly;
namespace P = Corvane::Platform;

// Gives each test its own folders and fresh statics; a procedure assembly loaded by one test would
// otherwise answer for the next.
class UtilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        P::ResetAllStatics();
        // The dirs member already set the paths in its constructor, before this reset, so they are
        // set again here.
        dirs.Apply();
    }
    void TearDown() override { P::ResetAllStatics(); }
    ContentDirs dirs;
};

// The prefix has to include the slash: "Assets" alone does not count as prefixed and becomes
// "Assets/Assets", and an empty path becomes the bare folder "Assets/".
TEST_F(UtilityTest, NormalizeAssetPathPrefixesOnlyWhenMissing) {
    struct Row {
        const char* in;
        const char* out;
    };
    for (Row r : {Row{"Assets/a.png", "Assets/a.png"}, Row{"a.png", "Assets/a.png"},
                  Row{"assets/a.png", "Assets/assets/a.png"},  // the test is case-sensitive
                  Row{"", "Assets/"}, Row{"Assets", "Assets/Assets"}}) {
        SCOPED_TRACE(r.in);
        EXPECT_EQ(Utility::Asset::NormalizeAssetPath(r.in), r.out);
    }
}

TEST_F(UtilityTest, FormatFillsPlaceholdersAndRejectsMalformedText) {
    EXPECT_EQ(Utility::Text::Format("{0}, {1}", {"T", "A, Version=1"}), "T, A, Version=1");
    EXPECT_EQ(Utility::Text::Format("{1}{0}{1}", {"a", "b"}), "bab");
    // The first two braces give one literal brace, {0} gives x, and the last two give the closing
    // brace.
    EXPECT_EQ(Utility::Text::Format("{{{0}}}", {"x"}), "{x}");
    // With two arguments the highest valid index is 1, so {2} fails on range; the other texts fail
    // on their form.
    for (const char* bad : {"{", "}", "{a}", "{0", "{2}", "{}"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(Utility::Text::Format(bad, {"a", "b"}), P::FormatException);
    }
}

TEST_F(UtilityTest, FilesResolveDownloadFirstAndMissingFilesAreNull) {
    WriteText(dirs.builtIn / "Src/x.txt", "built-in");
    WriteText(dirs.builtIn / "Src/y.txt", "only built-in");
    WriteText(dirs.download / "Src/x.txt", "downloaded");
    EXPECT_EQ(Utility::Asset::LoadStringFile("Src/x.txt"), "downloaded");
    EXPECT_EQ(Utility::Asset::LoadStringFile("Src/y.txt"), "only built-in");
    EXPECT_EQ(Utility::Asset::LoadStringFile("Src/none.txt"), std::nullopt);
    EXPECT_EQ(Utility::Asset::LoadByteFile("Src/none.txt"), std::nullopt);
}

TEST_F(UtilityTest, DownloadedCodeIsUsedOnlyWithAValidSignature) {
    Bytes seed(32, 7);
    // The public key is derived from the seed, so statements signed with this seed verify and
    // those signed with another do not.
    CodeSettings::SetSignaturePublicKey(Crypto::Ed25519PublicKey(seed));
    const Bytes code{1, 2, 3, 4, 5};
    const std::string rel = "Dll/Unsupported/A.bytes";
    WriteFile(dirs.download / rel, code);
    WriteFile(dirs.builtIn / "Dll/Unsupported/B.bytes", code);
    ConsoleCapture console;

    // No signature: treated as missing, reported once by its relative path.
    EXPECT_EQ(Utility::Assembly::LoadDllBytes("A", false), std::nullopt);
    // The second refusal adds no warning, as ReportIgnored remembers the path.
    EXPECT_EQ(Utility::Assembly::LoadDllBytes("A", false), std::nullopt);
    EXPECT_EQ(console.Count("Ignored file '" + rel + "': missing signature"), 1);

    // A statement of other bytes, or signed with another key, is no better.
    WriteFile(dirs.download / (rel + ".sig"), ContentStatement::Of(rel, 0, Bytes{9}).Sign(seed));
    // This statement verifies, but it names one byte where the file has five, so the content check
    // refuses it.
    EXPECT_EQ(Utility::Assembly::LoadDllBytes("A", false), std::nullopt);
    WriteFile(dirs.download / (rel + ".sig"), ContentStatement::Of(rel, 0, code).Sign(Bytes(32, 8)));
    EXPECT_EQ(Utility::Assembly::LoadDllBytes("A", false), std::nullopt);

    // Path, bytes and key now agree, and version 0 is accepted because the minimum content version
    // is not above 0.
    WriteFile(dirs.download / (rel + ".sig"), ContentStatement::Of(rel, 0, code).Sign(seed));
    EXPECT_EQ(Utility::Assembly::LoadDllBytes("A", false), code);

    // Copies in the application package are trusted as they are.
    EXPECT_EQ(Utility::Assembly::LoadDllBytes("B", false), code);

    // Development builds may switch the check off.
    WriteFile(dirs.download / "Dll/Unsupported/C.bytes", code);
    EXPECT_EQ(Utility::Assembly::LoadDllBytes("C", false), std::nullopt);
    CodeSettings::SetSignatureCheck(false);
    EXPECT_EQ(Utility::Assembly::LoadDllBytes("C", false), code);
    // The plain reader never checks.
    CodeSettings::SetSignatureCheck(true);
    EXPECT_EQ(Utility::Asset::LoadByteFile("Dll/Unsupported/C.bytes"), code);
}

TEST(ContentStatement, LayoutAndRefusals) {
    const Bytes seed(32, 5);
    const Bytes pub = Crypto::Ed25519PublicKey(seed);
    const Bytes data{'a', 'b', 'c'};
    const Bytes sig = ContentStatement::Of("Src/p", 0x0102030405060708ull, data).Sign(seed);
    // "CVST", format 1, path length 5, the path, version, size, digest, signature.
    ASSERT_EQ(sig.size(), 7u + 5 + 8 + 8 + 32 + 64);
    // The path length takes two bytes, low byte first: 5, 0. The header is 4 + 1 + 2 = 7 bytes, so
    // the path ends at offset 12.
    EXPECT_EQ(Bytes(sig.begin(), sig.begin() + 12), (Bytes{'C', 'V', 'S', 'T', 1, 5, 0, 'S', 'r', 'c', '/', 'p'}));
    // Version and size are 64-bit values, low byte first: offsets 12 to 19 hold 8 down to 1,
    // offsets 20 to 27 hold the size 3.
    EXPECT_EQ(Bytes(sig.begin() + 12, sig.begin() + 28), (Bytes{8, 7, 6, 5, 4, 3, 2, 1, 3, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Crypto::ToHex(std::span(sig).subspan(28, 32)),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");  // SHA-256 of "abc"
    ContentStatement s = ContentStatement::Verify(sig, pub);
    EXPECT_EQ(s.path, "Src/p");
    EXPECT_EQ(s.version, 0x0102030405060708ull);
    EXPECT_EQ(s.size, 3u);

    struct Row {
        const char* why;
        Bytes bytes;
        const char* error;
    };
    Bytes flipped = sig;
    // Byte 14 is the third byte of the version, 6 becoming 7. The length and layout stay valid, so
    // the refusal has to come from the signature.
    flipped[14] ^= 1;  // the version, under the signature
    Bytes longer = sig;
    longer.push_back(0);
    const Row rows[] = {
        {"empty", {}, "malformed signature statement"},
        {"cut short", Bytes(sig.begin(), sig.end() - 1), "malformed signature statement"},
        {"trailing byte", longer, "malformed signature statement"},
        {"signed field changed", flipped, "invalid signature"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        EXPECT_THAT([&] { ContentStatement::Verify(r.bytes, pub); },
                    Corvane::Testing::ThrowsExactly<P::FormatException>(r.error));
    }
}

TEST_F(UtilityTest, LoadDllBytesDecryptsWithTheConfiguredKey) {
    CodeSettings::SetCodeFileKey("SampleKey123456789");
    const Bytes plain{10, 20, 30, 40, 50, 60, 70};
    WriteFile(dirs.builtIn / "Dll/Unsupported/M.bytes", XXTEA::Encrypt(plain, std::string_view("SampleKey123456789")));
    EXPECT_EQ(Utility::Assembly::LoadDllBytes("M", true), plain);
    // Under the other key the deciphered length word falls outside 5 to 8, the range for a 12-byte
    // file, and Decrypt returns nullopt.
    CodeSettings::SetCodeFileKey("OtherKey0000000000");
    EXPECT_EQ(Utility::Assembly::LoadDllBytes("M", true), std::nullopt);
    EXPECT_EQ(Utility::Assembly::LoadDllBytes("missing", true), std::nullopt);
}

TEST_F(UtilityTest, TypeLookupOrderRetryAndCacheOverTwoModules) {
    // A is in the process before the first use; B is the procedure file.
    auto a = ModuleLoader::LoadAssembly(ModuleBytes("test_module_a"));
    const Bytes b = ModuleBytes("test_module_b");
    WriteFile(dirs.builtIn / "Dll/Unsupported/Corvane.Procedure.bytes", b);

    const auto& assemblies = Utility::Assembly::GetAssemblies();
    ASSERT_GE(assemblies.size(), 2u);
    // The procedure assembly goes to the end of the list, and it keeps the name in its module, not
    // that of its file.
    EXPECT_EQ(assemblies.back()->GetName(), "Corvane.TestModuleB");
    EXPECT_NE(std::find(assemblies.begin(), assemblies.end(), a), assemblies.end());
    EXPECT_EQ(Utility::Assembly::assemblyProcedureMD5(), Crypto::Base64Encode(Crypto::Md5(b)));
    EXPECT_EQ(Utility::Assembly::assemblyProcedureMD5().size(), 24u);

    // The name both modules use resolves to the assembly listed first.
    const P::TypeInfo* shared = Utility::Assembly::GetType("Corvane.Test.Shared");
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->AssemblyName, "Corvane.TestModuleA");

    // Only in the procedure assembly: found by the qualified retry, then cached.
    const auto before = ModuleLoader::ResolveCount();
    const P::TypeInfo* beta = Utility::Assembly::GetType("Corvane.Test.Beta");
    ASSERT_NE(beta, nullptr);
    EXPECT_EQ(beta->AssemblyName, "Corvane.TestModuleB");
    // One lookup by the plain name, then one per assembly; B is last in the list, so the search
    // reaches the end. With two assemblies that is 3 calls.
    EXPECT_EQ(ModuleLoader::ResolveCount() - before, 1 + assemblies.size());
    const auto afterHit = ModuleLoader::ResolveCount();
    EXPECT_EQ(Utility::Assembly::GetType("Corvane.Test.Beta"), beta);
    EXPECT_EQ(ModuleLoader::ResolveCount(), afterHit);

    // Misses are not cached: every call asks again.
    EXPECT_EQ(Utility::Assembly::GetType("Corvane.Test.Nothing"), nullptr);
    const auto afterMiss = ModuleLoader::ResolveCount();
    EXPECT_EQ(Utility::Assembly::GetType("Corvane.Test.Nothing"), nullptr);
    EXPECT_EQ(ModuleLoader::ResolveCount() - afterMiss, 1 + assemblies.size());

    // All types, assembly by assembly.
    auto types = Utility::Assembly::GetTypes();
    auto posA = std::find_if(types.begin(), types.end(), [](auto* t) { return t->FullName == "Corvane.Test.Alpha"; });
    auto posB = std::find(types.begin(), types.end(), beta);
    ASSERT_NE(posA, types.end());
    ASSERT_NE(posB, types.end());
    EXPECT_LT(posA, posB);
}

TEST_F(UtilityTest, InvalidArgumentsThrowTheirTexts) {
    // The procedure file must be there: both methods initialise before they look at their
    // arguments, and a failed load would throw InvalidOperationException instead.
    WriteFile(dirs.builtIn / "Dll/Unsupported/Corvane.Procedure.bytes", ModuleBytes("test_module_b"));
    EXPECT_THAT([&] { Utility::Assembly::GetType(""); }, ThrowsExactly<P::Exception>("Type name is invalid."));
    EXPECT_THAT([&] { Utility::Assembly::GetTypes(nullptr); }, ThrowsExactly<P::Exception>("Results is invalid."));
}

// A missing procedure file used to leave the utility half set up; now every use fails alike.
TEST_F(UtilityTest, MissingProcedureFileFailsEveryLaterUseWithTheSameError) {
    const std::string expected =
        "The procedure assembly 'Corvane.Procedure' could not be loaded: file not found";
    // The first pass tries to load and stores the error; the later passes throw the stored text
    // without looking for the file.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_THAT([&] { Utility::Assembly::GetType("Corvane.Runtime.ProcedureLaunch"); },
                    ThrowsExactly<P::InvalidOperationException>(expected));
    }
    // The file appearing later does not help: initialisation runs once.
    WriteFile(dirs.builtIn / "Dll/Unsupported/Corvane.Procedure.bytes", ModuleBytes("test_module_b"));
    EXPECT_THROW(Utility::Assembly::GetAssemblies(), P::InvalidOperationException);
    EXPECT_THROW(Utility::Assembly::assemblyProcedureMD5(), P::InvalidOperationException);
}

TEST_F(UtilityTest, CorruptProcedureFileFailsWithTheLoaderReason) {
    // The file is found and read, so the failure comes from ModuleLoader, and its text follows the
    // colon in place of "file not found".
    WriteFile(dirs.builtIn / "Dll/Unsupported/Corvane.Procedure.bytes", Bytes{'n', 'o', 'p', 'e'});
    EXPECT_THAT([&] { Utility::Assembly::GetType("X"); },
                ThrowsExactly<P::InvalidOperationException>(
                    "The procedure assembly 'Corvane.Procedure' could not be loaded: Could not load assembly: "
                    "BAD_IMAGE_FORMAT"));
}
