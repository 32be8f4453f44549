/*
 * Compares containers, bundle files and manifests with bytes written out by hand, then builds a
 * small set of bundles on disk and reads it back through the runtime's manifest and asset bundle
 * loaders. The fixture gives each test a temporary folder: asset files go into its src subfolder,
 * while out is left for the build to create. The last test depends on that, since a refused
 * description must leave out absent.
 */
#include "tools/bundles/bundle_writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "platform/base/statics.h"
#include "platform/bundle/asset_bundle.h"
#include "resources/manifest.h"
#include "testing/temp_folder.h"
#include "testing/throws.h"

namespace Corvane::Tools {
namespace {

using Corvane::Testing::ThrowsExactly;

// Adds neither a terminator nor a length, so the expected bytes below spell out each length in
// front of its text.
Bytes Chars(std::string_view s) { return Bytes(s.begin(), s.end()); }
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(BundleWriter, ContainerAndManifestBytes) {
    const Bytes container = WriteContainer({{"Assets/a", "data", Chars("hi")}});
    // Lengths, offsets and sizes are little-endian: two bytes for the path length, one for the
    // type length, eight each for data offset and data length. The offset 43 counts from the start
    // of the container: 12 header bytes plus 2 + 8 + 1 + 4 + 8 + 8 = 31 bytes of index.
    EXPECT_EQ(container, Cat({{0x43, 0x56, 0x42, 0x44, 1, 0, 0, 0, 1, 0, 0, 0},
                              {8, 0}, Chars("Assets/a"), {4}, Chars("data"),
                              {43, 0, 0, 0, 0, 0, 0, 0}, {2, 0, 0, 0, 0, 0, 0, 0}, Chars("hi")}));
    // The literal 89 is used instead of kPrefixSize, so a changed constant fails here. The
    // container must follow the prefix unchanged, which keeps its inner offsets independent of the
    // prefix.
    const Bytes file = WriteBundleFile({{"Assets/a", "data", Chars("hi")}});
    ASSERT_EQ(file.size(), 89 + container.size());
    EXPECT_EQ(Bytes(file.begin() + 89, file.end()), container);

    // Bundles are referred to by their position: Assets/x carries index 0 for bundle a. The needs
    // come after all bundle entries, so a ends with count 1 and index 1 for b, and b with count 0.
    // The sizes 100 and 7 are taken as given, not computed.
    BuildDescription d{"v", {{"a", {"b"}, {{"Assets/x", "data", {}}}}, {"b", {}, {}}}};
    EXPECT_EQ(WriteManifest(d, {100, 7}),
              Cat({{0x4F, 0x4F, 0x59, 0x00}, {1, 0}, Chars("v"), {1, 0, 0, 0},
                   {8, 0}, Chars("Assets/x"), {0, 0, 0, 0}, {2, 0, 0, 0},
                   {1, 0}, Chars("a"), {100, 0, 0, 0, 0, 0, 0, 0},
                   {1, 0}, Chars("b"), {7, 0, 0, 0, 0, 0, 0, 0},
                   {1, 0}, {1, 0, 0, 0}, {0, 0}}));
}

class BundleBuildTest : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::ResetAllStatics();
        std::filesystem::create_directories(dir / "src");
    }
    // The unnamed stream is destroyed at the end of the statement, so the file is flushed and
    // closed before a description reads it. SetUp must have created src first.
    void Source(const std::string& name, const std::string& content) {
        std::ofstream(dir / "src" / name, std::ios::binary) << content;
    }
    // Must stay declared before dir, which is initialised from it.
    Corvane::Testing::TempFolder temp{"bundle_tool"};
    std::filesystem::path dir = temp.Path();
};

TEST_F(BundleBuildTest, BuildsFilesTheRuntimeReads) {
    Source("hello.txt", "hello");
    Source("box.json", R"({"name":"Box","children":[{"name":"Lid"}]})");
    // The first asset names no type and the second bundle no needs, so the defaults are covered
    // too: the listing at the end shows data for the one and an empty list for the other.
    const std::string json = R"({"version":"2.1","bundles":[
        {"name":"main","needs":["shared"],"assets":[{"path":"Assets/T/Hello.txt","file":"hello.txt"}]},
        {"name":"shared","assets":[{"path":"Assets/P/Box.prefab","type":"template","file":"box.json"}]}]})";
    WriteBuild(ReadDescription(json, dir / "src"), dir / "out");

    auto read = [&](const char* n) {
        std::ifstream f(dir / "out" / n, std::ios::binary);
        return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    };
    Runtime::Manifest m;
    m.LoadFromBinary(read("manifest.bytes"));
    EXPECT_EQ(m.version, "2.1");
    // The asset's own bundle comes first, then the one it needs.
    const auto deps = m.GetDependencies("Assets/T/Hello.txt");
    EXPECT_EQ(std::vector<std::string_view>(deps.begin(), deps.end()), (std::vector<std::string_view>{"main", "shared"}));
    // The manifest records the size of the whole file on disk, prefix included.
    EXPECT_EQ(m.bundleList[0].size, static_cast<std::int64_t>(std::filesystem::file_size(dir / "out" / "main")));

    // The offset 89 skips the prefix, so the loader starts at the container.
    auto b = Platform::AssetBundle::LoadFromFile((dir / "out" / "shared").string(), 89);
    ASSERT_TRUE(b);
    auto tpl = b->LoadAsset("Assets/P/Box.prefab").As<Platform::SceneTemplate>();
    ASSERT_TRUE(tpl);
    EXPECT_EQ(tpl->Root().children.at(0).name, "Lid");

    // Bundles keep the order of the description, but assets are listed by path: Box.prefab comes
    // before Hello.txt although its bundle is described second.
    EXPECT_EQ(ListManifest(read("manifest.bytes")),
              "version 2.1\nbundles 2\n  main size " + std::to_string(m.bundleList[0].size) +
                  " needs shared\n  shared size " + std::to_string(m.bundleList[1].size) +
                  " needs\nassets 2\n  Assets/P/Box.prefab in shared\n  Assets/T/Hello.txt in main\n");
    // 12 header bytes, then 2 + 18 + 1 + 4 + 16 bytes of index.
    EXPECT_EQ(ListBundleFile(read("main")), "assets 1\n  Assets/T/Hello.txt data offset 53 length 5\n");
}

TEST_F(BundleBuildTest, FaultyDescriptionsWriteNothing) {
    Source("a.txt", "a");
    // The file exists but holds plain text, so the image case gets past reading and fails in
    // decoding.
    Source("bad.png", "not a png");
    struct Case {
        const char* name;
        std::string json;
        std::string error;
    } cases[] = {
        {"bundle name climbs out", R"({"bundles":[{"name":"../x"}]})",
         "Bundle name must be a plain relative name: '../x'"},
        {"absolute bundle name", R"({"bundles":[{"name":"/tmp/x"}]})",
         "Bundle name must be a plain relative name: '/tmp/x'"},
        {"asset file climbs out", R"({"bundles":[{"name":"x","assets":[{"path":"Assets/a","file":"../a.txt"}]}]})",
         "Asset file must be a plain relative name: '../a.txt'"},
        {"twice", R"({"bundles":[{"name":"x"},{"name":"x"}]})", "Bundle x is described twice"},
        {"asset in two bundles",
         R"({"bundles":[{"name":"x","assets":[{"path":"Assets/a","file":"a.txt"}]},
                        {"name":"y","assets":[{"path":"Assets/a","file":"a.txt"}]}]})",
         "Asset Assets/a is in more than one bundle"},
        {"unknown need", R"({"bundles":[{"name":"x","needs":["y"]}]})", "Bundle x needs y, which is not described"},
        {"no Assets/ prefix", R"({"bundles":[{"name":"x","assets":[{"path":"a","file":"a.txt"}]}]})",
         "Asset path must begin with \"Assets/\": a"},
        {"unknown type", R"({"bundles":[{"name":"x","assets":[{"path":"Assets/a","type":"mesh","file":"a.txt"}]}]})",
         "Asset Assets/a has the unknown type 'mesh'"},
        {"bad image", R"({"bundles":[{"name":"x","assets":[{"path":"Assets/a","type":"image","file":"bad.png"}]}]})",
         "Asset Assets/a: PNG data does not decode: Not a PNG file"},
        {"not json", "[1,", "The description is not a JSON object"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reading and writing share one lambda because a fault may surface in either step; both
        // must report it as ToolError.
        EXPECT_THAT([&] { WriteBuild(ReadDescription(c.json, dir / "src"), dir / "out"); },
                    ThrowsExactly<ToolError>(c.error));
        // The cases share one folder, so if one of them created out, the later ones would fail
        // here as well.
        EXPECT_FALSE(std::filesystem::exists(dir / "out"));
    }
}

}  // namespace
}  // namespace Corvane::Tools
