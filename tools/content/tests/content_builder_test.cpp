/*
 * Exercises packing, building and inspecting on real files in temporary folders, with prebuilt
 * test modules as images. The main test builds a complete folder, inspects it, then damages it
 * step by step and checks which problems appear. The others pin down the pack bytes, the refused
 * inputs, the naming of linked scripts and the escaped, streamed listing. Most checks on a report
 * search its lines for a fragment, so the wording of inspection messages is part of what is
 * tested.
 */
#include "tools/content/content_builder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "loading/lua_cache.h"
#include "loading/xxtea.h"
#include "testing/temp_folder.h"

using namespace Corvane::Content;
namespace fs = std::filesystem;
using Corvane::Runtime::LuaCache;
namespace Crypto = Corvane::Runtime::Crypto;

namespace {

fs::path Module(const std::string& name) { return fs::path(CORVANE_TEST_MODULE_DIR) / (name + ".so"); }

// The order of the members matters: root is initialized from temp, so temp has to be declared
// first.
struct Folder {
    Corvane::Testing::TempFolder temp{"content"};
    fs::path root = temp.Path();
};

// Counts every line that contains the text, not just problems. It needs a report from the
// collecting form, because the streaming form leaves the lines empty.
int Problems(const InspectReport& r, const std::string& needle) {
    int n = 0;
    for (auto& l : r.lines) n += l.find(needle) != std::string::npos;
    return n;
}

}  // namespace

TEST(ContentBuilder, PackLayoutMatchesHandWrittenBytes) {
    // A name of 130 bytes is past 127, the largest length that fits one varint byte, so the
    // two-byte form 82 01 is covered. Its empty content covers a zero length.
    Bytes pack = WriteScriptPack({{"a", {'x', 'y'}}, {std::string(130, 'n'), {}}});
    Bytes expected{2, 0, 0, 0, 1, 'a', 2, 0, 0, 0, 'x', 'y', 0x82, 0x01};
    expected.insert(expected.end(), 130, 'n');
    expected.insert(expected.end(), {0, 0, 0, 0});
    EXPECT_EQ(pack, expected);
}

TEST(ContentBuilder, BuildsAFolderThatInspectsCleanAndCatchesDamage) {
    Folder f;
    fs::create_directories(f.root / "scripts/sub");
    WriteAll(f.root / "scripts/main.lua", Bytes{'-', '-'});
    WriteAll(f.root / "scripts/sub/x.lua", Bytes(300, 'x'));
    const Bytes seed(32, 5);
    ContentPlan plan;
    plan.outDir = f.root / "out";
    plan.platform = "Android";
    plan.codeKey = "ToolTestKey0123456";
    plan.signingSeed = seed;
    plan.procedureModule = Module("test_procedure_full");
    plan.metadata = {{"Meta.One", Module("test_metadata_one")}};
    plan.packs = {{2, f.root / "scripts"}};
    auto written = BuildContent(plan);
    // The order is that of writing: each signature follows its file, and the image list comes
    // after the images, without a signature.
    EXPECT_EQ(written, (std::vector<std::string>{
                           "Dll/Android/Corvane.Procedure.bytes", "Dll/Android/Corvane.Procedure.bytes.sig",
                           "Dll/Android/Meta.One.bytes", "Dll/Android/Meta.One.bytes.sig",
                           "Dll/Android/HotUpdateAssemblyManifest.json", "Src/data_2.bytes", "Src/data_2.bytes.sig"}));
    Bytes list = ReadAll(plan.outDir / "Dll/Android/HotUpdateAssemblyManifest.json");
    EXPECT_EQ(std::string(list.begin(), list.end()), "[\"Meta.One\"]");
    EXPECT_EQ(Corvane::Runtime::XXTEA::Decrypt(ReadAll(plan.outDir / "Dll/Android/Meta.One.bytes"),
                                               std::string_view("ToolTestKey0123456")),
              ReadAll(Module("test_metadata_one")));

    // The public key comes from the same seed that signed the files, so every signature should
    // verify.
    InspectOptions o{plan.outDir, "Android", std::string("ToolTestKey0123456"), Crypto::Ed25519PublicKey(seed)};
    InspectReport clean = InspectContent(o);
    EXPECT_EQ(clean.problems, 0);
    EXPECT_EQ(Problems(clean, "pack Src/data_2.bytes: 2 scripts"), 1);
    EXPECT_EQ(Problems(clean, "  sub/x.lua 300"), 1);
    EXPECT_EQ(Problems(clean, "decrypts, module Meta.One 1.0.0 (metadata)"), 1);

    o.codeKey = "WrongKey0000000000";
    EXPECT_EQ(Problems(InspectContent(o), "does not decrypt with the given key"), 1);
    o.codeKey = "ToolTestKey0123456";
    Bytes pack = ReadAll(plan.outDir / "Src/data_2.bytes");
    // Flips a bit in the last content byte, which belongs to sub/x.lua as the last name in order.
    // The pack structure stays intact, so only the digest comparison can notice.
    pack.back() ^= 1;
    WriteAll(plan.outDir / "Src/data_2.bytes", pack);
    fs::remove(plan.outDir / "Dll/Android/Corvane.Procedure.bytes.sig");
    InspectReport damaged = InspectContent(o);
    // Exactly two: the changed pack and the removed signature. The right key was restored above,
    // so decryption adds none.
    EXPECT_EQ(damaged.problems, 2);
    EXPECT_EQ(Problems(damaged, "signature: content differs"), 1);
    EXPECT_EQ(Problems(damaged, "signature: missing"), 1);
}

TEST(ContentBuilder, RefusesWrongInputs) {
    Folder f;
    ContentPlan plan;
    plan.outDir = f.root / "out";
    plan.platform = "Android";
    plan.procedureModule = Module("test_module_a");  // a code module, but not the procedure one
    EXPECT_THROW(BuildContent(plan), ContentError);
    plan.procedureModule = Module("test_procedure_full");
    plan.metadata = {{"Meta.One", Module("test_metadata_one")}};
    EXPECT_THROW(BuildContent(plan), ContentError);  // no key for the metadata images
    // With a key present, the next two refusals must come from the image name and the image kind.
    plan.codeKey = "k";
    plan.metadata = {{"../escape", Module("test_metadata_one")}};
    EXPECT_THROW(BuildContent(plan), ContentError);
    plan.metadata = {{"Code", Module("test_module_a")}};  // code where metadata belongs
    EXPECT_THROW(BuildContent(plan), ContentError);
    // Clearing the images leaves the platform name as the only invalid input.
    plan.metadata.clear();
    plan.platform = "../x";
    EXPECT_THROW(BuildContent(plan), ContentError);
}

// A linked script used to be named after its target.
TEST(ContentBuilder, LinkedScriptKeepsItsOwnName) {
    Folder f;
    fs::create_directories(f.root / "scripts" / "ui");
    fs::create_directories(f.root / "elsewhere");
    std::ofstream(f.root / "elsewhere" / "target.lua") << "t";
    std::ofstream(f.root / "scripts" / "main.lua") << "m";
    fs::create_symlink(f.root / "elsewhere" / "target.lua", f.root / "scripts" / "ui" / "hud.lua");
    auto scripts = CollectScripts(f.root / "scripts");
    // The file in "elsewhere" lies outside the collected folder, so its content can arrive only
    // through the link.
    ASSERT_EQ(scripts.size(), 2u);
    EXPECT_EQ(scripts[0].name, "main.lua");
    EXPECT_EQ(scripts[1].name, "ui/hud.lua");
    EXPECT_EQ(scripts[1].content, Bytes{'t'});
}

// Listings were cut at a NUL byte in a name, and inspect kept every name of
// a pack in memory.
TEST(ContentBuilder, InspectStreamsEscapedNames) {
    Folder f;
    // The explicit length 3 keeps the NUL inside the first name, as a plain literal would end
    // there. The two empty names show that duplicates are kept and counted.
    const Bytes pack = WriteScriptPack({{std::string("a\0b", 3), {'x'}}, {"\x1b[2J", {}}, {"", {}}, {"", {}}});
    WriteAll(f.root / "Src/data_0.bytes", pack);
    InspectOptions o;
    o.dir = f.root;
    o.platform = "Android";
    std::vector<std::string> streamed;
    InspectReport r = InspectContent(o, [&](const std::string& l) { streamed.push_back(l); });
    EXPECT_TRUE(r.lines.empty());
    // Four scripts and the pack line make five. More lines follow because this folder has no
    // procedure module, so the exact number is left open.
    ASSERT_GE(streamed.size(), 5u);
    EXPECT_EQ(streamed[0], "pack Src/data_0.bytes: 4 scripts");
    EXPECT_EQ(streamed[1], "  a\\x00b 1");
    EXPECT_EQ(streamed[2], "  \\x1b[2J 0");
    // Two spaces of indent, an empty name, the separating space and the length 0.
    EXPECT_EQ(streamed[3], "   0");
}
