/*
 * Checks how manifest bytes are decoded and how asset paths are then looked up. The first test
 * spells the bytes out by hand, while the later ones let ManifestBytes build them from a
 * ManifestLayout, load them with LoadFromBinary and query Contains and GetDependencies. The
 * VersionsTest cases put such bytes into a ResourceTree as files and go through
 * Versions::Initialize instead. Because Versions keeps its manifest in statics, that fixture
 * resets all statics before and after each test.
 */
#include "resources/manifest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "platform/base/errors.h"
#include "platform/base/statics.h"
#include "platform/console/console.h"
#include "resources/tests/fixtures.h"
#include "resources/manifest_asset.h"
#include "resources/versions.h"
#include "testing/throws.h"

namespace Corvane::Runtime {
namespace {

using namespace Testing;
using Strings = std::vector<std::string>;
using Names = std::vector<std::string_view>;
// Copies the list into a plain vector so that it compares with a literal list. The elements are
// only views, so the manifest must stay alive while the result is used.
Names V(BundleNames names) { return Names(names.begin(), names.end()); }
using Corvane::Testing::ThrowsExactly;

Bytes Chars(std::string_view s) { return Bytes(s.begin(), s.end()); }
// Joins the parts in order, which lets the hand-written manifest below show one field or record
// per line.
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(Manifest, ReadsHandWrittenBytes) {
    // Integers are little-endian. Text lengths and dependency counts take two bytes, the record
    // counts and the bundle and dependency indexes four, and bundle sizes eight. Each bundle has
    // one dependency record, in bundle order, after the whole bundle list.
    const Bytes bytes = Cat({
        {0x4F, 0x4F, 0x59, 0x00},                          // magic
        {0x02, 0x00}, Chars("v1"),                         // version
        {0x02, 0x00, 0x00, 0x00},                          // A = 2
        {0x08, 0x00}, Chars("Assets/a"), {0x01, 0, 0, 0},  // -> bundle 1
        {0x08, 0x00}, Chars("Assets/b"), {0x00, 0, 0, 0},  // -> bundle 0
        {0x02, 0x00, 0x00, 0x00},                          // B = 2
        {0x01, 0x00}, Chars("x"), {0x05, 0, 0, 0, 0, 0, 0, 0},
        {0x01, 0x00}, Chars("y"), {0x02, 0x01, 0, 0, 0, 0, 0, 0x80},
        {0x01, 0x00}, {0x01, 0, 0, 0},                     // x needs y
        {0x00, 0x00},                                      // y needs nothing
        {0xDE, 0xAD},                                      // trailing bytes are ignored
    });
    Manifest m;
    m.LoadFromBinary(bytes);
    EXPECT_EQ(m.version, "v1");
    ASSERT_EQ(m.bundleList.size(), 2u);
    EXPECT_EQ(m.bundleList[0].name, "x");
    EXPECT_EQ(m.bundleList[0].size, 5);
    // The size bytes 02 01 00 00 00 00 00 80 have the top bit set, so the signed value is
    // negative. Values at both ends of the field also show up a read that takes only four bytes or
    // swaps their order.
    EXPECT_EQ(m.bundleList[1].size, static_cast<std::int64_t>(0x8000000000000102ull));
    EXPECT_EQ(V(m.GetDependencies("Assets/a")), (Names{"y"}));       // D = 0: own name only
    EXPECT_EQ(V(m.GetDependencies("Assets/b")), (Names{"x", "y"}));  // own bundle first
    // The stored array itself, not a copy.
    EXPECT_EQ(&m.GetDependencies("Assets/b"), &m.bundleList[0].dependencies);
}

TEST(Manifest, LookupsWithAndWithoutAssetsPrefix) {
    Manifest m;
    // A layout lists the version, the assets as path and bundle index, the bundles as name and
    // size, and then one list of dependency indexes per bundle.
    m.LoadFromBinary(ManifestBytes({"", {{"Assets/UI/Logo.png", 0}}, {{"ui", 0}}, {{}}}));
    EXPECT_EQ(m.version, "");
    struct Row {
        const char* path;
        bool contains;
        bool depsFound;  // Manifest::GetDependencies uses the path unchanged
    } rows[] = {
        {"Assets/UI/Logo.png", true, true},
        {"UI/Logo.png", true, false},
        {"assets/UI/Logo.png", false, false},  // the prefix test is case-sensitive
        {"UI/logo.png", false, false},
        {"", false, false},
    };
    // Contains also tries the path with "Assets/" in front, while GetDependencies answers an
    // unknown path with an empty list. "UI/Logo.png" is therefore contained and yet has no
    // dependencies here, so a caller with a short path must add the prefix first, as
    // Versions::GetDependencies does.
    for (auto& r : rows) {
        SCOPED_TRACE(r.path);
        EXPECT_EQ(m.Contains(r.path), r.contains);
        EXPECT_EQ(m.GetDependencies(r.path).empty(), !r.depsFound);
    }
}

TEST(Manifest, EmptyManifestAndLongTexts) {
    Manifest empty;
    empty.LoadFromBinary(ManifestBytes({}));
    EXPECT_FALSE(empty.Contains("Assets/x"));
    EXPECT_TRUE(empty.GetDependencies("Assets/x").empty());

    // 65535 is the largest length a two-byte length field can hold, so a reader that took the
    // length as signed would fail here.
    const std::string longName(65535, 'n');
    Manifest m;
    m.LoadFromBinary(ManifestBytes({std::string(65535, 'v'), {{"Assets/a", 0}}, {{longName, 1}}, {{}}}));
    EXPECT_EQ(m.version.size(), 65535u);
    EXPECT_EQ(V(m.GetDependencies("Assets/a")), (Names{longName}));
}

TEST(Manifest, MalformedDataFailsWithClearErrors) {
    const ManifestLayout good{"v", {{"Assets/a", 1}, {"Assets/b", 0}}, {{"x", 1}, {"y", 2}}, {{1}, {}}};
    // Takes the layout by value, so each edit starts from the same good manifest and cannot leak
    // into the next case.
    auto patched = [](ManifestLayout m, auto edit) {
        edit(m);
        return ManifestBytes(m);
    };
    Bytes badMagic = ManifestBytes(good);
    badMagic[3] = 0x01;
    Bytes negativeA = ManifestBytes({"v", {}, {}, {}});
    // The asset count starts at offset 7: four bytes of magic, two of version length and one for
    // "v". Bytes 7 to 10 all set to FF give -1. Setting only byte 10, the highest of the four,
    // gives 0x7F000000, which is 2130706432.
    negativeA[7] = 0xFF;
    negativeA[8] = 0xFF;
    negativeA[9] = 0xFF;
    negativeA[10] = 0xFF;  // A = -1
    Bytes hugeA = ManifestBytes({"v", {}, {}, {}});
    hugeA[10] = 0x7F;  // A = 0x7F000000 with no records behind it
    struct Case {
        const char* name;
        Bytes bytes;
        std::string kind;
        std::string message;
    } cases[] = {
        {"wrong magic", badMagic, "Exception", "Invalid manifest file !"},
        {"duplicate path",
         patched(good, [](ManifestLayout& m) { m.assets.push_back({"Assets/a", 0}); }), "ArgumentException",
         "An item with the same key has already been added. Key: Assets/a"},
        {"negative asset count", negativeA, "FormatException", "Manifest asset count -1 is negative."},
        {"asset count beyond data", hugeA, "FormatException", "Manifest asset count 2130706432 exceeds the data."},
        {"dependency outside list",
         patched(good, [](ManifestLayout& m) { m.deps[1] = {0, 7}; }), "FormatException",
         "Manifest bundle y depends on bundle 7 outside the bundle list of 2."},
        {"dependency record missing",
         patched(good, [](ManifestLayout& m) { m.deps.pop_back(); }), "IOException",
         "Unable to read beyond the end of the stream."},
    };
    // Kind and message are both compared in full, so a reworded error breaks this test. The
    // dependency cases show the two ways a record can be bad: index 7 is readable but lies outside
    // the list of two bundles, while a dropped last record makes the reader run into the end of
    // the data at the count for y.
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Manifest m;
        try {
            m.LoadFromBinary(c.bytes);
            ADD_FAILURE() << "no error";
        } catch (const Platform::Exception& e) {
            EXPECT_EQ(e.KindName(), c.kind);
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

// Such an asset used to fail the whole load; only its own lookups fail.
TEST(Manifest, AssetNamingABundleOutsideTheListFailsAlone) {
    // With two bundles in the list, 2 is the first index past the end, -1 is below the start and
    // 0x7FFFFFFF is the largest index the signed field can hold.
    for (int bad : {2, -1, 0x7FFFFFFF}) {
        SCOPED_TRACE(bad);
        Manifest m;
        m.LoadFromBinary(ManifestBytes({"v", {{"Assets/a", 1}, {"Assets/bad", bad}}, {{"x", 1}, {"y", 2}}, {{}, {0}}}));
        // Index 1 is y, whose dependency list holds 0, which is x. The own bundle comes first, so
        // the answer is y, then x.
        EXPECT_EQ(V(m.GetDependencies("Assets/a")), (Names{"y", "x"}));
        // The load accepts the bad index and the path counts as known. The range error comes only
        // when its dependencies are asked for, so Contains returning true does not promise that
        // GetDependencies succeeds.
        EXPECT_TRUE(m.Contains("Assets/bad"));
        EXPECT_THAT([&] { m.GetDependencies("Assets/bad"); },
                    Corvane::Testing::ThrowsExactly<Platform::ArgumentOutOfRangeException>(
                        "Index was out of range. Must be non-negative and less than the size of the collection.", "index"));
    }
}

TEST(Manifest, EveryTruncationFailsWithoutReadingPastTheEnd) {
    const Bytes full = ManifestBytes({"1.2", {{"Assets/a", 1}, {"Assets/b", 0}}, {{"x", 3}, {"y", 4}}, {{1}, {0, 1}}});
    // Tries each shorter length, from no bytes at all up to one byte missing. The last field, a
    // dependency index of y, ends exactly at the last byte, so even the longest cut leaves a field
    // incomplete and must fail.
    for (std::size_t n = 0; n < full.size(); ++n) {
        SCOPED_TRACE(n);
        // A heap copy of exactly n bytes, so that the sanitizer sees any over-read.
        std::vector<std::uint8_t> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
        Manifest m;
        EXPECT_THROW(m.LoadFromBinary(cut), Platform::Exception);
    }
    // The uncut bytes must load, otherwise the loop above could pass merely because the manifest
    // was bad from the start.
    Manifest m;
    m.LoadFromBinary(full);
    EXPECT_EQ(V(m.GetDependencies("Assets/b")), (Names{"x", "y"}));
}

TEST(Manifest, IncompleteLoadKeepsAnsweringSafely) {
    // The reader stops in the bundle records: the asset table is filled, the list is short.
    Bytes bytes = ManifestBytes({"v", {{"Assets/a", 1}}, {{"x", 0}, {std::string(20, 'y'), 0}}, {{}, {}}});
    // Counted from the end: 4 bytes are the two empty dependency counts of two bytes each, 8 are
    // the size of the second bundle, and 5 are the last letters of its name. Its length field
    // still says 20 while only 15 letters remain.
    bytes.resize(bytes.size() - 4 - 8 - 5);  // the second bundle's name is cut
    Manifest m;
    EXPECT_THROW(m.LoadFromBinary(bytes), Platform::IOException);
    EXPECT_TRUE(m.Contains("Assets/a"));
    // The asset points at index 1, the bundle that was never completed. The lookup must report the
    // range error and not read past the short list.
    EXPECT_THAT([&] { m.GetDependencies("Assets/a"); },
                ThrowsExactly<Platform::ArgumentOutOfRangeException>(::testing::_, "index"));
}

TEST(Manifest2, AnswersFromItsTable) {
    Manifest2 m;
    EXPECT_EQ(m.version, "");
    EXPECT_FALSE(m.Contains("Assets/a"));
    // The table is filled directly, with no bytes to decode. Its lookups follow the same rule as
    // Manifest: Contains finds "a" through the stored "Assets/a", while GetDependencies needs the
    // exact key and returns an empty list for "a".
    m.nameWithBundles["Assets/a"] = {"x", "y"};
    EXPECT_TRUE(m.Contains("a"));
    EXPECT_EQ(m.GetDependencies("Assets/a"), (Strings{"x", "y"}));
    EXPECT_TRUE(m.GetDependencies("a").empty());
}

class VersionsTest : public ::testing::Test {
protected:
    // The reset comes first, so a manifest left by an earlier test is gone before the tree and the
    // listener are set up.
    void SetUp() override {
        Platform::ResetAllStatics();
        tree = std::make_unique<ResourceTree>();
        // Only lines of type Error are kept, so a test can compare the whole list without being
        // disturbed by ordinary log output.
        Platform::Console::AddThreadedListener([this](const std::string& m, const std::string&, Platform::LogType t) {
            if (t == Platform::LogType::Error) errors.push_back(m);
        });
    }
    void TearDown() override {
        tree.reset();
        Platform::ResetAllStatics();
    }
    std::unique_ptr<ResourceTree> tree;
    Strings errors;
};

TEST_F(VersionsTest, InitializeReadsDownloadCopyBeforeBuiltIn) {
    // The last argument true makes this the built-in copy. The same call without it, further down,
    // writes the copy in the download folder.
    tree->WriteRes("manifest.bytes", ManifestBytes({"builtin", {{"Assets/a", 0}}, {{"b", 0}}, {{}}}), true);
    Versions::Initialize();
    ASSERT_TRUE(Versions::Manifest);
    EXPECT_EQ(Versions::Manifest->version, "builtin");
    EXPECT_TRUE(Versions::isBuiltIn);

    tree->WriteRes("manifest.bytes", ManifestBytes({"download", {{"Assets/a", 1}}, {{"b", 0}, {"c", 0}}, {{}, {0}}}));
    // The built-in file is still there, so the changed version shows that the download copy wins.
    // A second Initialize replaces the manifest and the isBuiltIn flag together.
    Versions::Initialize();
    EXPECT_EQ(Versions::Manifest->version, "download");
    EXPECT_FALSE(Versions::isBuiltIn);

    const BundleNames* deps = nullptr;
    ASSERT_TRUE(Versions::GetDependencies("a", deps));  // finds the entry stored with "Assets/"
    // Asset index 1 is c, and c depends on index 0, which is b.
    EXPECT_EQ(V(*deps), (Names{"c", "b"}));
    EXPECT_EQ(deps, &Versions::Manifest->bundleList[1].dependencies);
    // The pointer still holds the earlier result at this point. A failed lookup must clear it, so
    // that the caller cannot go on using a stale list.
    EXPECT_FALSE(Versions::GetDependencies("Assets/zz", deps));
    EXPECT_EQ(deps, nullptr);
    EXPECT_TRUE(Versions::Contains("a"));
    EXPECT_TRUE(errors.empty());
}

TEST_F(VersionsTest, MissingAndBadFiles) {
    EXPECT_FALSE(Versions::Contains("Assets/a"));  // nothing loaded yet
    const BundleNames* deps = nullptr;
    EXPECT_FALSE(Versions::GetDependencies("Assets/a", deps));

    tree->WriteRes("manifest.bytes", ManifestBytes({"good", {{"Assets/a", 0}}, {{"b", 0}}, {{}}}));
    Versions::Initialize();
    auto good = Versions::Manifest;

    // A wrong magic keeps the previous manifest: Initialize does not complete.
    tree->WriteRes("manifest.bytes", Bytes{1, 2, 3, 4, 0, 0});
    // The error leaves Initialize before the new manifest is assigned, so the old shared pointer
    // stays in place and Versions goes on answering from it.
    EXPECT_THAT([&] { Versions::Initialize(); }, ThrowsExactly<Platform::Exception>("Invalid manifest file !"));
    EXPECT_EQ(Versions::Manifest, good);

    // A missing file empties it, with one error line.
    std::filesystem::remove_all(tree->root / "download");
    // A missing file is no exception, unlike a malformed one: the load completes with no manifest.
    // The flag turns true because a file found nowhere resolves to the built-in path, and this
    // test wrote no built-in copy.
    Versions::Initialize();
    EXPECT_FALSE(Versions::Manifest);
    EXPECT_TRUE(Versions::isBuiltIn);
    EXPECT_EQ(errors, (Strings{"Manifest data is null"}));
    EXPECT_FALSE(Versions::Contains("Assets/a"));
}

TEST_F(VersionsTest, CreatorMakesTheManifestFile) {
    std::string asked;
    // The creator receives the file name that Versions asks for but may return an asset that
    // points elsewhere. Here the request is for "manifest.bytes" while the bytes come from
    // "other.bytes", so Initialize must load whatever object it is handed.
    ManifestAsset::SetCreator([&](const std::string& name) {
        asked = name;
        auto m = std::make_shared<ManifestAsset>();
        m->SetPath("other.bytes");
        return m;
    });
    tree->WriteRes("other.bytes", ManifestBytes({"other", {}, {}, {}}));
    Versions::Initialize();
    EXPECT_EQ(asked, "manifest.bytes");
    ASSERT_TRUE(Versions::Manifest);
    EXPECT_EQ(Versions::Manifest->version, "other");
}

TEST_F(VersionsTest, ClearDownloadDeletesTheFourFoldersOnly) {
    Versions::ClearDownload();  // none present: nothing happens
    for (auto f : {"Src/data_1.bytes", "Audio/GeneratedSoundBanks/x.bnk", "Res/Android/manifest.bytes",
                   "Dll/Android/a.bytes", "Logs/2026_01_01/Log_1.log"})
        tree->Write(f, Bytes{1});
    // This name only begins like one of the wiped folders. Folders are matched by their whole
    // name, so the file must survive, as must the log written above.
    tree->Write("Res.txt", Bytes{1});
    Versions::ClearDownload();
    auto d = tree->root / "download";
    EXPECT_FALSE(std::filesystem::exists(d / "Src"));
    EXPECT_FALSE(std::filesystem::exists(d / "Audio"));
    EXPECT_FALSE(std::filesystem::exists(d / "Res"));
    EXPECT_FALSE(std::filesystem::exists(d / "Dll"));
    EXPECT_TRUE(std::filesystem::exists(d / "Logs/2026_01_01/Log_1.log"));
    EXPECT_TRUE(std::filesystem::exists(d / "Res.txt"));
}

// The flat asset table against a std::map over random manifests, repeats
// included: every path is found with its index, unknown ones are not, and
// iteration keeps file order.
TEST(Manifest, AssetTableMatchesAMapModel) {
    // The fixed seed makes each run produce the same manifests, so a failing round can be
    // repeated.
    std::mt19937 rng(5);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        const int count = static_cast<int>(rng() % 3000);
        ManifestLayout layout{"v", {}, {{"b", 0}}, {{}}};
        std::map<std::string, std::int32_t> model;
        for (int i = 0; i < count; ++i) {
            // Short, long and shared-prefix names.
            std::string path = "Assets/" + std::string(rng() % 40, 'p') + "/" + std::to_string(i);
            // The path ends in the loop counter, so no two paths in a round are equal, whatever
            // the length of the middle part.
            model.emplace(path, 0);
            layout.assets.push_back({path, 0});
        }
        // Rounds 3, 7, 11, 15 and 19 append a copy of a path already listed, unless the round has
        // no assets. The whole load must then fail, and there is nothing further to compare.
        const bool repeated = count > 0 && round % 4 == 3;
        if (repeated) layout.assets.push_back(layout.assets[rng() % layout.assets.size()]);
        Manifest m;
        if (repeated) {
            EXPECT_THROW(m.LoadFromBinary(ManifestBytes(layout)), Platform::ArgumentException);
            continue;
        }
        m.LoadFromBinary(ManifestBytes(layout));
        // An assertion and not an expectation, because the loop below indexes the layout by
        // position and would run past its end if the table held more entries.
        ASSERT_EQ(m.assetDict.size(), model.size());
        std::size_t i = 0;
        for (auto [path, index] : m.assetDict) {
            EXPECT_EQ(path, layout.assets[i++].first);
            EXPECT_EQ(index, 0);
        }
        for (auto& [path, index] : model) EXPECT_TRUE(m.Contains(path)) << path;
        EXPECT_FALSE(m.Contains("Assets/missing"));
        // The middle part has at most 39 letters, so 41 cannot occur. The probe shares a long
        // prefix with stored paths, which would mislead a table that compares only part of the
        // text.
        EXPECT_FALSE(m.Contains("Assets/" + std::string(41, 'p') + "/0"));
    }
}

}  // namespace
}  // namespace Corvane::Runtime
