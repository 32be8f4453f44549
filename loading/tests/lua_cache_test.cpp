/*
 * Tests the cache that indexes Lua files packed into numbered data files. PackWriter builds packs
 * byte by byte without the cache's own code, so a shared mistake in the format cannot hide. The
 * fixture tests write packs to temporary folders, call Load and read entries back by name,
 * covering overrides, damaged packs, reloads, the worker and signatures. The last test feeds the
 * index directly and compares it with a std::map.
 */
#include "loading/lua_cache.h"
#include "loading/content_statement.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "loading/code_settings.h"
#include "loading/tests/test_support.h"
#include "platform/loop/frame_loop.h"

using namespace Corvane::Runtime;
using namespace LoadingTest;
namespace P = Corvane::Platform;

namespace {

// Independent pack writer: header, then varint name length, name, int32 length, content.
struct PackWriter {
    Bytes out;
    PackWriter() { Int(0x1234); }  // header: any value
    // Seven bits per byte, lowest first, with the high bit set while more follow: 200 becomes 0xC8
    // 0x01. The do loop makes zero still write one byte.
    PackWriter& Varint(std::uint64_t v) {
        do {
            std::uint8_t b = v & 0x7F;
            v >>= 7;
            out.push_back(static_cast<std::uint8_t>(b | (v ? 0x80 : 0)));
        } while (v);
        return *this;
    }
    // Lowest byte first whatever the host's byte order, so 0x1234 becomes 34 12 00 00. The
    // unsigned cast lets -1 come out as four 0xFF bytes.
    PackWriter& Int(std::int32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
        return *this;
    }
    PackWriter& Raw(const std::string& s) {
        out.insert(out.end(), s.begin(), s.end());
        return *this;
    }
    PackWriter& Entry(const std::string& name, const std::string& content) {
        return Varint(name.size()).Raw(name).Int(static_cast<std::int32_t>(content.size())).Raw(content);
    }
};

std::string Str(const LuaCache::ByteView& v) { return std::string(v.bytes.begin(), v.bytes.end()); }

}  // namespace

class LuaCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        P::ResetAllStatics();
        dirs.Apply();
        capture.emplace();
    }
    void TearDown() override { P::ResetAllStatics(); }
    // Writing the same number again replaces the earlier pack.
    void Pack(int i, const Bytes& b) { WriteFile(dirs.builtIn / ("Src/data_" + std::to_string(i) + ".bytes"), b); }
    // A damaged pack shows up as a console entry of type Exception and not as a throw from Load,
    // so tests count those entries.
    int Exceptions() {
        int n = 0;
        for (auto& l : capture->Lines()) n += l.type == P::LogType::Exception;
        return n;
    }
    ContentDirs dirs;
    std::optional<ConsoleCapture> capture;
};

TEST_F(LuaCacheTest, LaterEntriesAndLaterPacksWin) {
    Pack(0, PackWriter().Entry("a.lua", "pack0-a").Entry("b.lua", "first").Entry("b.lua", "second").out);
    Pack(3, PackWriter().Entry("a.lua", "pack3-a").out);
    // Numbers 1 and 2 are absent, which shows that a gap does not end the search for packs.
    Pack(4, PackWriter().out);  // header only: no entries, no error
    LuaCache::Load();
    EXPECT_TRUE(LuaCache::Initialized());
    EXPECT_EQ(LuaCache::Count(), 2u);
    EXPECT_EQ(Str(LuaCache::ReadAllBytes("a.lua", 0)), "pack3-a");
    EXPECT_EQ(Str(LuaCache::ReadAllBytes("b.lua", 0)), "second");
    EXPECT_EQ(Exceptions(), 0);
}

TEST_F(LuaCacheTest, ReadAllBytesViewsAndOffsets) {
    Pack(1, PackWriter().Entry("ten.lua", "0123456789").Entry("empty.lua", "").Entry(std::string(200, 'n'), "long name").out);
    LuaCache::Load();
    EXPECT_EQ(Str(LuaCache::ReadAllBytes("ten.lua", 3)), "3456789");
    // An offset equal to the length is valid and gives an empty view; 11, one past it, throws
    // below.
    EXPECT_EQ(Str(LuaCache::ReadAllBytes("ten.lua", 10)), "");
    EXPECT_TRUE(LuaCache::ReadAllBytes("empty.lua", 0).empty());
    EXPECT_TRUE(LuaCache::ReadAllBytes("unknown.lua", 0).empty());
    // An unknown name gives an empty view whatever the offset, so the range check applies to found
    // entries alone.
    EXPECT_TRUE(LuaCache::ReadAllBytes("unknown.lua", 99).empty());
    EXPECT_EQ(Str(LuaCache::ReadAllBytes(std::string(200, 'n'), 0)), "long name");  // two-byte length prefix
    EXPECT_THROW(LuaCache::ReadAllBytes("ten.lua", 11), P::ArgumentOutOfRangeException);
    EXPECT_THROW(LuaCache::ReadAllBytes("ten.lua", -1), P::ArgumentOutOfRangeException);
    // The view points into the pack, not at a copy.
    auto v1 = LuaCache::ReadAllBytes("ten.lua", 0);
    auto v2 = LuaCache::ReadAllBytes("empty.lua", 0);
    // Even an entry without content carries the pack as owner, the same one as its neighbour in
    // that pack.
    EXPECT_EQ(v1.owner, v2.owner);
    EXPECT_GE(v1.bytes.data(), v1.owner->data());
}

TEST_F(LuaCacheTest, MalformedPacksKeepTheEntriesBeforeTheFault) {
    const Bytes good = PackWriter().Entry("keep.lua", "kept").out;
    // Replaces the new writer's bytes, header included, with the good pack and then appends the
    // damage, so that keep.lua precedes each fault built this way.
    auto with = [&](auto&& f) {
        PackWriter w;
        w.out = good;
        f(w);
        return w.out;
    };
    struct Row {
        const char* name;
        Bytes pack;
        int exceptions;
        std::size_t count;
    };
    // The count covers the damaged pack alone. In the first row a length of 10 is followed by
    // three bytes; a varint for 32 bits needs at most five bytes, so six are refused. The last row
    // must stay last, because the check after the loop reads the index it leaves behind.
    const Row rows[] = {
        {"truncated inside a name", with([](PackWriter& w) { w.Varint(10).Raw("abc"); }), 1, 1},
        {"truncated inside the length", with([](PackWriter& w) { w.Varint(1).Raw("x").out.push_back(1); }), 1, 1},
        {"length prefix cut short", with([](PackWriter& w) { w.out.push_back(0x80); }), 1, 1},
        {"length prefix of six bytes", with([](PackWriter& w) { w.Raw("\x80\x80\x80\x80\x80\x01"); }), 1, 1},
        {"negative content length", with([](PackWriter& w) { w.Varint(1).Raw("x").Int(-1); }), 1, 1},
        {"huge name length", with([](PackWriter& w) { w.Varint(0xFFFFFFFFu).Raw("x"); }), 1, 1},
        {"shorter than its header", Bytes{1, 2}, 1, 0},
        // Stored as read: the loop ends quietly, the read fails later.
        {"content past the end", with([](PackWriter& w) { w.Varint(4).Raw("over").Int(100).Raw("abc"); }), 0, 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // A filled index is not loaded again, so without this reset the later rows would test the
        // first row's entries.
        P::ResetAllStatics();
        dirs.Apply();
        capture.emplace();
        Pack(0, r.pack);
        // A pack numbered after the damaged one shows that a fault ends the reading of its own
        // pack and not of the rest.
        Pack(2, PackWriter().Entry("other.lua", "still read").out);
        LuaCache::Load();
        EXPECT_EQ(Exceptions(), r.exceptions);
        EXPECT_EQ(LuaCache::Count(), r.count + 1);
        EXPECT_EQ(Str(LuaCache::ReadAllBytes("other.lua", 0)), "still read");
        if (r.count > 0) {
            EXPECT_EQ(Str(LuaCache::ReadAllBytes("keep.lua", 0)), "kept");
        }
    }
    // The entry claims 100 bytes where three exist, so the range is refused on reading.
    EXPECT_THROW(LuaCache::ReadAllBytes("over", 0), P::ArgumentOutOfRangeException);
}

TEST_F(LuaCacheTest, NoPacksLeaveAnEmptyIndexThatLoadRetries) {
    // A load that finds nothing still marks the cache as initialized, so that flag alone does not
    // mean there are entries.
    LuaCache::Load();
    EXPECT_TRUE(LuaCache::Initialized());
    EXPECT_EQ(LuaCache::Count(), 0u);
    Pack(2, PackWriter().Entry("late.lua", "here").out);
    LuaCache::Load();
    EXPECT_EQ(Str(LuaCache::ReadAllBytes("late.lua", 0)), "here");
    // Replaces the pack on disk; a second read would find later.lua, so its absence proves that
    // Load kept the old index.
    Pack(2, PackWriter().Entry("later.lua", "not read").out);
    LuaCache::Load();  // filled now: nothing is read again
    EXPECT_TRUE(LuaCache::ReadAllBytes("later.lua", 0).empty());
}

TEST_F(LuaCacheTest, LoadWaitsForTheWorkerAndTheTaskIsClearedAFrameLater) {
    Pack(0, PackWriter().Entry("main.lua", "print(1)").out);
    LuaCache::LoadSync();
    // LoadSync leaves a pending task behind, and the Load that follows must wait for it before its
    // entries can be read.
    EXPECT_TRUE(LuaCache::HasTask());
    LuaCache::Load();
    EXPECT_TRUE(LuaCache::Initialized());
    EXPECT_EQ(Str(LuaCache::ReadAllBytes("main.lua", 0)), "print(1)");
    LuaCache::LoadSync();  // filled: no second worker
    // The task is cleared at the first frame after the worker marked itself ended.
    EXPECT_TRUE(PollUntil([] {
        // No frame loop runs by itself in a test, so frames are stepped by hand. Polling is needed
        // because the moment the worker marks its end is not fixed.
        P::FrameLoop::StepFrames(1, 1.0f / 60);
        return !LuaCache::HasTask();
    }));
}

TEST_F(LuaCacheTest, DownloadedPacksNeedASignature) {
    Bytes seed(32, 3);
    // The public key comes from the same seed that signs below, so the signature can be verified.
    CodeSettings::SetSignaturePublicKey(Crypto::Ed25519PublicKey(seed));
    Bytes signedPack = PackWriter().Entry("signed.lua", "ok").out;
    WriteFile(dirs.download / "Src/data_0.bytes", signedPack);
    // The signed statement includes the pack's relative path along with its bytes, and the
    // signature lies beside the pack with ".sig" added.
    WriteFile(dirs.download / "Src/data_0.bytes.sig", ContentStatement::Of("Src/data_0.bytes", 0, signedPack).Sign(seed));
    // Has no signature file and must be left out, unlike the built-in packs of the other tests,
    // which load unsigned.
    WriteFile(dirs.download / "Src/data_1.bytes", PackWriter().Entry("unsigned.lua", "no").out);
    LuaCache::Load();
    EXPECT_EQ(Str(LuaCache::ReadAllBytes("signed.lua", 0)), "ok");
    EXPECT_TRUE(LuaCache::ReadAllBytes("unsigned.lua", 0).empty());
}

TEST(LuaPackIndex, MatchesAMapModelOverRandomPacks) {
    // A fixed seed gives the same packs on every run, so a failure can be repeated.
    std::mt19937 rng(11);
    LuaCache::PackIndex index;
    std::map<std::string, std::string> model;
    // Enough packs and names to make the table grow several times, with repeats.
    for (int p = 0; p < 12; ++p) {
        PackWriter w;
        const int entries = 500 + static_cast<int>(rng() % 1500);
        for (int e = 0; e < entries; ++e) {
            // Numbers run from 0 to 8999, so names repeat within and across packs, while
            // "s9001.lua" below can never exist.
            std::string name = "s" + std::to_string(rng() % 9000) + ".lua";
            std::string content(rng() % 20, static_cast<char>('a' + p));
            // The entry number makes repeats of a name within one pack differ, so keeping the
            // wrong one is noticed. It also keeps the content from being empty.
            content += std::to_string(e);
            w.Entry(name, content);
            // Assignment overwrites, which is the rule the index must follow: the last entry of a
            // name wins.
            model[name] = content;
        }
        index.AddPack(std::make_shared<const Bytes>(w.out));
        // Checked after each pack, so that a fault while the table grows is tied to the pack that
        // caused it.
        ASSERT_EQ(index.Size(), model.size()) << "after pack " << p;
    }
    for (auto& [name, content] : model) {
        const LuaCache::LuaFileInfo* info = index.Find(name);
        ASSERT_NE(info, nullptr) << name;
        // The entry holds a position and length inside the pack's bytes, so the text is cut out of
        // the pack itself.
        ASSERT_EQ(std::string(info->data->begin() + info->start, info->data->begin() + info->start + info->length),
                  content);
        // The local writers are gone by now, so the index must still know the owner of each buffer
        // its entries point into.
        ASSERT_NE(index.Owner(info->data), nullptr);
    }
    EXPECT_EQ(index.Find("s9001.lua"), nullptr);
    EXPECT_EQ(index.Find(""), nullptr);
    index.Clear();
    EXPECT_EQ(index.Size(), 0u);
    // Uses a name that was certainly present, so a null result shows that Clear removed the
    // entries and did not just set the size to zero.
    EXPECT_EQ(index.Find(model.begin()->first), nullptr);
}
