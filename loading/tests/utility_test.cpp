#include <gtest/gtest.h>

#include "loading/code_settings.h"
#include "loading/module_loader.h"
#include "loading/tests/test_support.h"
#include "loading/utility_assembly.h"
#include "loading/utility_asset.h"
#include "loading/xxtea.h"

using namespace Corvane::Runtime;
using namespace LoadingTest;
namespace P = Corvane::Platform;

class UtilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        P::ResetAllStatics();
        dirs.Apply();
    }
    void TearDown() override { P::ResetAllStatics(); }
    ContentDirs dirs;
};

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
    EXPECT_EQ(Utility::Text::Format("{{{0}}}", {"x"}), "{x}");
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
    CodeSettings::SetSignaturePublicKey(Crypto::Ed25519PublicKey(seed));
    const Bytes code{1, 2, 3, 4, 5};
    WriteFile(dirs.download / "Dll/Unsupported/A.bytes", code);
    WriteFile(dirs.builtIn / "Dll/Unsupported/B.bytes", code);
    ConsoleCapture console;

    // No signature: treated as missing, reported once by path.
    EXPECT_EQ(Utility::Assembly::LoadDllBytes("A", false), std::nullopt);
    EXPECT_EQ(Utility::Assembly::LoadDllBytes("A", false), std::nullopt);
    const std::string rejected = "Ignored unverified file '" + (dirs.download / "Dll/Unsupported/A.bytes").string() +
                                 "': missing or invalid signature";
    EXPECT_EQ(console.Count(rejected), 1);

    // A signature over other bytes is no better.
    WriteFile(dirs.download / "Dll/Unsupported/A.bytes.sig", Crypto::SignEd25519(seed, Bytes{9}));
    EXPECT_EQ(Utility::Assembly::LoadDllBytes("A", false), std::nullopt);

    WriteFile(dirs.download / "Dll/Unsupported/A.bytes.sig", Crypto::SignEd25519(seed, code));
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

TEST_F(UtilityTest, LoadDllBytesDecryptsWithTheConfiguredKey) {
    CodeSettings::SetCodeFileKey("SampleKey123456789");
    const Bytes plain{10, 20, 30, 40, 50, 60, 70};
    WriteFile(dirs.builtIn / "Dll/Unsupported/M.bytes", XXTEA::Encrypt(plain, std::string_view("SampleKey123456789")));
    EXPECT_EQ(Utility::Assembly::LoadDllBytes("M", true), plain);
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
    WriteFile(dirs.builtIn / "Dll/Unsupported/Corvane.Procedure.bytes", ModuleBytes("test_module_b"));
    try {
        Utility::Assembly::GetType("");
        FAIL();
    } catch (const P::Exception& e) {
        EXPECT_STREQ(e.what(), "Type name is invalid.");
    }
    try {
        Utility::Assembly::GetTypes(nullptr);
        FAIL();
    } catch (const P::Exception& e) {
        EXPECT_STREQ(e.what(), "Results is invalid.");
    }
}

// A missing procedure file used to leave the utility half set up; now every use fails alike.
TEST_F(UtilityTest, MissingProcedureFileFailsEveryLaterUseWithTheSameError) {
    const std::string expected =
        "The procedure assembly 'Corvane.Procedure' could not be loaded: file not found";
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        try {
            Utility::Assembly::GetType("Corvane.Runtime.ProcedureLaunch");
            FAIL();
        } catch (const P::InvalidOperationException& e) {
            EXPECT_EQ(e.what(), expected);
        }
    }
    // The file appearing later does not help: initialisation runs once.
    WriteFile(dirs.builtIn / "Dll/Unsupported/Corvane.Procedure.bytes", ModuleBytes("test_module_b"));
    EXPECT_THROW(Utility::Assembly::GetAssemblies(), P::InvalidOperationException);
    EXPECT_THROW(Utility::Assembly::assemblyProcedureMD5(), P::InvalidOperationException);
}

TEST_F(UtilityTest, CorruptProcedureFileFailsWithTheLoaderReason) {
    WriteFile(dirs.builtIn / "Dll/Unsupported/Corvane.Procedure.bytes", Bytes{'n', 'o', 'p', 'e'});
    try {
        Utility::Assembly::GetType("X");
        FAIL();
    } catch (const P::InvalidOperationException& e) {
        EXPECT_STREQ(e.what(),
                     "The procedure assembly 'Corvane.Procedure' could not be loaded: Could not load assembly: "
                     "BAD_IMAGE_FORMAT");
    }
}
