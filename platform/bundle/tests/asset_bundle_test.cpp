/*
 * Tests asset bundles from raw container bytes to the objects loaded out of them. Container packs
 * a list of Item entries, and the tests hand the result to AssetBundle directly or through
 * WriteFile, which puts filler bytes in front to exercise the prefix offset. AssetBundleTest
 * resets the engine's static state around each test and gathers console errors, so that a refused
 * bundle or asset can be checked by its message. AssetBundleContract runs its tests once on a file
 * and once on memory, since both must behave alike.
 */
#include "platform/bundle/asset_bundle.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/base/statics.h"
#include "platform/console/console.h"
#include "platform/loop/frame_loop.h"
#include "testing/temp_folder.h"

namespace Corvane::Platform {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends the low n bytes of v, lowest first, whatever the host's byte order: Put(b, 258, 2) adds
// 02 01. Higher bytes are dropped silently, and n may be at most 8, because a wider shift is
// undefined.
void Put(Bytes& b, std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
// The length prefix counts bytes, not characters, and must fit in lenBytes: at most 65535 for a
// path and 255 for a type name.
void PutText(Bytes& b, std::string_view s, int lenBytes) {
    Put(b, s.size(), lenBytes);
    b.insert(b.end(), s.begin(), s.end());
}

struct Item {
    std::string path, type;
    Bytes data;
};

// Lays out header, index, then the data in order, as FORMAT.md describes.
Bytes Container(const std::vector<Item>& items) {
    Bytes b = {0x43, 0x56, 0x42, 0x44};
    Put(b, 1, 2);
    Put(b, 0, 2);
    Put(b, items.size(), 4);
    // Offsets count from the container's first byte, so the index size must be known before any
    // entry is written. For a single entry Assets/a of type data it is 12 + 2 + 8 + 1 + 4 + 16 =
    // 43, which is where its data starts.
    std::size_t indexSize = 12;
    for (auto& it : items) indexSize += 2 + it.path.size() + 1 + it.type.size() + 16;
    std::uint64_t offset = indexSize;
    for (auto& it : items) {
        PutText(b, it.path, 2);
        PutText(b, it.type, 1);
        Put(b, offset, 8);
        Put(b, it.data.size(), 8);
        // Has to advance in the order in which the last loop appends the data, or entries would
        // point at each other's bytes.
        offset += it.data.size();
    }
    for (auto& it : items) b.insert(b.end(), it.data.begin(), it.data.end());
    return b;
}

Bytes Str(std::string_view s) { return Bytes(s.begin(), s.end()); }

// rgba must hold w * h * 4 bytes; the row stride of 0 passed below tells libpng that the rows are
// packed without padding.
Bytes WritePng(int w, int h, const Bytes& rgba) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(w);
    img.height = static_cast<png_uint_32>(h);
    img.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With a null buffer libpng only reports the size needed. The second call takes that as the
    // buffer's capacity and stores the bytes really written, to which the result is then cut.
    EXPECT_TRUE(png_image_write_to_memory(&img, nullptr, &size, 0, rgba.data(), 0, nullptr));
    Bytes out(size);
    EXPECT_TRUE(png_image_write_to_memory(&img, out.data(), &size, 0, rgba.data(), 0, nullptr));
    out.resize(size);
    return out;
}

class Probe : public Component {
public:
    // Counts over all instances and has no reset hook, so SetUp puts it back to 0 for each test.
    static inline int awakeCount = 0;
    void Awake() override { ++awakeCount; }
};
CORVANE_REGISTER_TYPE(Probe, "Corvane.Tests.BundleProbe", Component)

class AssetBundleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must run before the listener is added, because the reset empties the console's listener
        // lists.
        ResetAllStatics();
        Probe::awakeCount = 0;
        m_temp.emplace("bundle");
        m_dir = m_temp->Path();
        Console::AddThreadedListener([this](const std::string& m, const std::string&, LogType t) {
            if (t == LogType::Error) errors.push_back(m);
        });
    }
    void TearDown() override {
        m_temp.reset();
        // Drops the listener that captured this fixture before the fixture is destroyed; a later
        // log line would otherwise call into a dead object.
        ResetAllStatics();
    }
    std::string WriteFile(const std::string& name, const Bytes& prefix, const Bytes& body) {
        auto p = (m_dir / name).string();
        // Binary mode keeps bytes such as 0x0A unchanged on Windows. The stream closes on return,
        // so the caller finds a complete file.
        std::ofstream f(p, std::ios::binary);
        f.write(reinterpret_cast<const char*>(prefix.data()), static_cast<std::streamsize>(prefix.size()));
        f.write(reinterpret_cast<const char*>(body.data()), static_cast<std::streamsize>(body.size()));
        return p;
    }
    std::optional<Corvane::Testing::TempFolder> m_temp;
    std::filesystem::path m_dir;
    std::vector<std::string> errors;
};

TEST_F(AssetBundleTest, LoadsTypedAssetsFromFileBehindPrefix) {
    // Four pixels, two of them with partial alpha (128 and 40), so a decoder that dropped alpha or
    // multiplied it into the colours would fail the exact comparison below.
    const Bytes rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 255, 10, 20, 30, 40};
    const Bytes body = Container({
        {"Assets/Text/Hello.txt", "data", Str("héllo")},
        {"Assets/UI/Dot.png", "image", WritePng(2, 2, rgba)},
    });
    // The container's offsets ignore these 89 bytes, so the test passes only if the loader counts
    // them from the end of the prefix.
    const auto path = WriteFile("a.bundle", Bytes(89, 0xEE), body);
    auto b = AssetBundle::LoadFromFile(path, 89);
    ASSERT_TRUE(b);
    EXPECT_EQ(AssetBundle::LoadedCount(), 1u);
    EXPECT_EQ(b->GetAllAssetNames(), (std::vector<std::string>{"Assets/Text/Hello.txt", "Assets/UI/Dot.png"}));

    auto text = b->LoadAsset("Assets/Text/Hello.txt", TypeOf<DataAsset>()).As<DataAsset>();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->Text(), "héllo");
    // An asset is named after its path without folder and extension.
    EXPECT_EQ(text->Name(), "Hello");
    // Same object on a second load; wrong type or wrong case gives none.
    EXPECT_EQ(b->LoadAsset("Assets/Text/Hello.txt").Address(), text.Address());
    EXPECT_FALSE(b->LoadAsset("Assets/Text/Hello.txt", TypeOf<ImageAsset>()));
    EXPECT_FALSE(b->LoadAsset("assets/text/hello.txt"));

    auto img = b->LoadAsset("Assets/UI/Dot.png", TypeOf<ImageAsset>()).As<ImageAsset>();
    ASSERT_TRUE(img);
    EXPECT_EQ(img->Width(), 2);
    EXPECT_EQ(img->Height(), 2);
    EXPECT_EQ(img->Pixels(), rgba);
    EXPECT_TRUE(errors.empty());
}

// The same behaviour from both backends: a mapped file behind the prefix, and memory.
enum class Backend { File, Memory };

class AssetBundleContract : public AssetBundleTest, public ::testing::WithParamInterface<Backend> {
protected:
    // Also sets source to the name that error messages give the bundle, so a test must call Load
    // before it builds an expected message.
    std::shared_ptr<AssetBundle> Load(const Bytes& container) {
        if (GetParam() == Backend::Memory) {
            source = "(memory)";
            return AssetBundle::LoadFromMemory(container);
        }
        // The counter gives each load within a test its own file (c0, c1, ...), so a file that an
        // earlier bundle may still have open is not overwritten.
        source = WriteFile("c" + std::to_string(n++), Bytes(89, 0xAB), container);
        return AssetBundle::LoadFromFile(source, 89);
    }
    std::string source;
    int n = 0;
};

INSTANTIATE_TEST_SUITE_P(Backends, AssetBundleContract, ::testing::Values(Backend::File, Backend::Memory),
                         [](const auto& info) { return info.param == Backend::File ? "File" : "Memory"; });

TEST_P(AssetBundleContract, UnloadMakesEveryHandleTestFalse) {
    const Bytes body = Container({{"Assets/a.bytes", "data", Str("A")}, {"Assets/b.bytes", "data", Str("B")}});
    auto b = Load(body);
    ASSERT_TRUE(b);
    Ref<EngineObject> a = b->LoadAsset("Assets/a.bytes");
    Ref<DataAsset> a2 = a.As<DataAsset>();
    // Asking for the base type must find the asset too, although it was stored as data.
    Ref<EngineObject> bb = b->LoadAsset("Assets/b.bytes", TypeOf<EngineObject>());
    // Proves the handles were live, so that their testing false later can only come from the
    // unload.
    ASSERT_TRUE(a && a2 && bb);
    b->Unload();
    EXPECT_FALSE(a);
    EXPECT_FALSE(a2);
    EXPECT_FALSE(bb);
    EXPECT_TRUE(b->IsUnloaded());
    // The shared pointer keeps the bundle object itself alive, so it can still be called and has
    // to answer that it holds nothing.
    EXPECT_FALSE(b->LoadAsset("Assets/a.bytes"));
    EXPECT_FALSE(b->Contains("Assets/a.bytes"));
    EXPECT_EQ(AssetBundle::LoadedCount(), 0u);
    b->Unload();  // twice is harmless
    EXPECT_EQ(AssetBundle::LoadedCount(), 0u);
}

TEST_F(AssetBundleTest, TemplateInstantiatesObjectsWithComponents) {
    const char* json = R"({"name":"Root","layer":3,"tag":"Player","position":[1,2,3],
        "components":["Corvane.Tests.BundleProbe","No.Such.Type"],
        "children":[{"name":"Kid","active":false,"components":["Corvane.Tests.BundleProbe"]}]})";
    auto b = AssetBundle::LoadFromMemory(Container({{"Assets/P/Hero.prefab", "template", Str(json)}}));
    ASSERT_TRUE(b);
    auto tpl = b->LoadAsset("Assets/P/Hero.prefab", TypeOf<SceneTemplate>()).As<SceneTemplate>();
    ASSERT_TRUE(tpl);
    // Listening starts after the template is loaded, so only warnings from Instantiate and later
    // are collected.
    std::vector<std::string> warnings;
    Console::AddThreadedListener([&](const std::string& m, const std::string&, LogType t) {
        if (t == LogType::Warning) warnings.push_back(m);
    });
    Ref<SceneObject> go = tpl->Instantiate();
    ASSERT_TRUE(go);
    EXPECT_EQ(go->Name(), "Root");
    EXPECT_EQ(go->Layer(), 3);
    EXPECT_EQ(go->Tag(), "Player");
    EXPECT_EQ(go->GetTransform()->LocalPosition().z, 3.0f);
    EXPECT_TRUE(go->GetComponent<Probe>());
    ASSERT_EQ(go->GetTransform()->ChildCount(), 1);
    auto kid = go->GetTransform()->GetChild(0)->GetSceneObject();
    EXPECT_EQ(kid->Name(), "Kid");
    EXPECT_FALSE(kid->ActiveSelf());
    EXPECT_EQ(Probe::awakeCount, 1);  // the inactive child's component has not woken
    // The warning names the template after its asset path (Hero), not after its root node (Root).
    // Comparing the whole list also shows that the unknown type is reported exactly once.
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            "The component type 'No.Such.Type' of template 'Hero' is missing."}));
    // Instantiated objects belong to the scene and outlive the bundle.
    b->Unload();
    EXPECT_FALSE(tpl);
    EXPECT_TRUE(go);
}

TEST_F(AssetBundleTest, BadAssetDataFailsOnlyThatAsset) {
    // Well-formed JSON nested 100 levels deep, so it is the limit of 32 (SceneTemplate::kMaxDepth)
    // that rejects it and not a syntax error.
    const std::string deep = std::string(100, '[') + std::string(100, ']');
    auto b = AssetBundle::LoadFromMemory(Container({
        {"Assets/bad.png", "image", Str("not a png")},
        {"Assets/bad.prefab", "template", Str("{\"name\": 5}")},
        {"Assets/deep.prefab", "template", Str(deep)},
        {"Assets/ok.txt", "data", Str("ok")},
    }));
    // The container itself is sound, so the bundle loads; each bad entry costs one error line and
    // an empty Ref while the last one still loads.
    ASSERT_TRUE(b);
    EXPECT_FALSE(b->LoadAsset("Assets/bad.png"));
    EXPECT_FALSE(b->LoadAsset("Assets/bad.prefab"));
    EXPECT_FALSE(b->LoadAsset("Assets/deep.prefab"));
    EXPECT_TRUE(b->LoadAsset("Assets/ok.txt"));
    // One error for each bad asset, in load order. The text of errors[0] is left unchecked because
    // it carries the PNG decoder's own reason.
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[1], "Failed to load the asset Assets/bad.prefab from (memory): Template field name must be a text.");
    EXPECT_EQ(errors[2],
              "Failed to load the asset Assets/deep.prefab from (memory): Template nests deeper than 32 levels.");
}

TEST_P(AssetBundleContract, MalformedContainersAreRefused) {
    // 46 bytes: a header of 12, an index entry of 31 and 3 bytes of data. The cases below each
    // spoil one spot; cutting at 32, for example, ends inside the offset field, which covers bytes
    // 27 to 34.
    const Bytes good = Container({{"Assets/a", "data", Str("xyz")}});
    // Returns a changed copy, so good stays intact for the next case.
    auto with = [&](std::size_t at, std::uint8_t v) {
        Bytes b = good;
        b[at] = v;
        return b;
    };
    Bytes twice = Container({{"Assets/a", "data", Str("1")}, {"Assets/a", "data", Str("2")}});
    Bytes pastEnd = good;
    pastEnd.pop_back();  // the entry's last data byte is missing
    Bytes intoIndex = good;
    intoIndex[12 + 2 + 8 + 1 + 4] = 11;  // offset 11 points into the header
    // Index entry layout for "Assets/a": 2 + 8 path, 1 + 4 type, then offset at 12 + 15.
    struct Case {
        const char* name;
        Bytes bytes;
        // A count of 2 cannot fit: two entries need at least 2 * 19 = 38 bytes for their fixed
        // fields, while only 34 follow the header.
        const char* reason;
    } cases[] = {
        {"short header", Bytes(good.begin(), good.begin() + 11), "Bundle container is truncated in the header."},
        {"magic", with(0, 0x44), "Bundle container has a wrong magic."},
        {"version", with(4, 2), "Bundle container version 2 is not supported."},
        {"flags", with(6, 1), "Bundle container flags 1 are not supported."},
        {"count too large", with(8, 2), "Bundle container entry count 2 exceeds its size."},
        {"index cut", Bytes(good.begin(), good.begin() + 32), "Bundle container is truncated in the index."},
        {"unknown type", with(12 + 2 + 8 + 1, 'x'), "Bundle container entry Assets/a has the unknown type 'xata'."},
        {"empty path", Container({{"", "data", Str("x")}}), "Bundle container entry 0 has an empty path."},
        {"data past end", pastEnd, "Bundle container entry Assets/a lies outside the data."},
        {"data in index", intoIndex, "Bundle container entry Assets/a lies outside the data."},
        {"duplicate", twice, "Bundle container holds the path Assets/a twice."},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing here lets the size check prove that each refusal logs exactly one error.
        errors.clear();
        EXPECT_FALSE(Load(c.bytes));
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], "Failed to load the asset bundle " + source + ": " + c.reason);
    }
    // A refused container must not stay behind as a loaded bundle.
    EXPECT_EQ(AssetBundle::LoadedCount(), 0u);
}

TEST_F(AssetBundleTest, FileEdgeCases) {
    const Bytes body = Container({{"Assets/a", "data", Str("xyz")}});
    struct Case {
        const char* name;
        // The body is kept apart from the prefix so that the cases can sit right at the boundary:
        // 88 bytes is one short of the prefix, and 89 leaves an empty container.
        Bytes prefix, body;
        bool loads;
    } cases[] = {
        {"88 bytes: shorter than the prefix", Bytes(88, 1), {}, false},
        {"89 bytes: prefix only", Bytes(89, 1), {}, false},
        {"prefix and container", Bytes(89, 1), body, true},
        {"container one byte short", Bytes(89, 1), Bytes(body.begin(), body.end() - 1), false},
    };
    int n = 0;
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto path = WriteFile("f" + std::to_string(n++), c.prefix, c.body);
        auto b = AssetBundle::LoadFromFile(path, 89);
        EXPECT_EQ(static_cast<bool>(b), c.loads);
        if (b) {
            EXPECT_EQ(b->LoadAsset("Assets/a").As<DataAsset>()->Text(), "xyz");
        }
    }
    // Forgets the errors of the cases above, so the count of 2 below covers just the empty memory
    // block and the missing file.
    errors.clear();
    EXPECT_FALSE(AssetBundle::LoadFromMemory({}));
    EXPECT_EQ(errors.back(), "Failed to load the asset bundle (memory): Bundle container is truncated in the header.");
    EXPECT_FALSE(AssetBundle::LoadFromFile((m_dir / "missing").string(), 89));
    EXPECT_EQ(errors.size(), 2u);
    // This path exists, unlike the missing one, but is no file; only the null result is checked,
    // not the message.
    EXPECT_FALSE(AssetBundle::LoadFromFile(m_dir.string(), 0));  // a folder
}

}  // namespace
}  // namespace Corvane::Platform
