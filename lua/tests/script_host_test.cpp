// The script runner over real script packs in a temporary built-in folder.
#include "lua/script_host.h"

#include <gtest/gtest.h>

#include <optional>

#include "loading/lua_cache.h"
// The definition has to stand above the include of test_support.h, since a macro is visible only
// to the text after it.
#define CORVANE_TEST_MODULE_DIR ""
#include "loading/tests/test_support.h"
#include "logging/log_util.h"
#include "lua/lua_proxy.h"
#include "platform/app/application.h"
#include "platform/base/statics.h"
#include "resources/app_config.h"

namespace {

using Corvane::Runtime::LuaCache;
using Corvane::Runtime::LuaScriptHost;
namespace P = Corvane::Platform;
using namespace LoadingTest;

// Pack layout: a header word, then per entry a base-128 name length, the
// name, a 32-bit little-endian length and the content.
Bytes Pack(std::initializer_list<std::pair<std::string, std::string>> entries) {
    // The header word is four zero bytes, so Pack({}) gives a pack of just these four bytes with
    // no entries.
    Bytes out = {0, 0, 0, 0};
    for (const auto& [name, content] : entries) {
        // One length byte is enough only for names below 128 bytes, since base-128 needs a second
        // byte from there on. "lib/util.lua" has 12 bytes and gets the single byte 12.
        out.push_back(static_cast<std::uint8_t>(name.size()));
        out.insert(out.end(), name.begin(), name.end());
        auto n = static_cast<std::uint32_t>(content.size());
        // Lowest byte first: a content of 300 bytes (0x12C) is written as 2C 01 00 00.
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
        out.insert(out.end(), content.begin(), content.end());
    }
    return out;
}

// Each test gets fresh statics, its own content folders and a console capture. Packs then writes a
// full set of script packs and loads them, and a test may call it repeatedly to start over with
// other scripts.
class ScriptHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        P::ResetAllStatics();
        dirs.Apply();
        P::Console::Internal::SetMainThreadToCurrent();
        capture.emplace();
    }
    void TearDown() override { P::ResetAllStatics(); }
    void Packs(std::initializer_list<std::pair<std::string, std::string>> entries) {
        // The order matters when Packs runs again, as in the loop over broken scripts: the cache's
        // worker is joined before the statics are reset, and the folders are applied again after
        // the reset. Replacing the capture drops the lines of the previous round, so counts cover
        // one round.
        LuaCache::JoinWorker();
        P::ResetAllStatics();
        dirs.Apply();
        capture.emplace();
        WriteFile(dirs.builtIn / "Src/data_0.bytes", Pack(entries));
        // The scripts all go into pack 0; the other packs up to kPackCount are written without
        // entries. Load comes last, when the whole set is on disk.
        for (int i = 1; i < LuaCache::kPackCount; ++i)
            WriteFile(dirs.builtIn / ("Src/data_" + std::to_string(i) + ".bytes"), Pack({}));
        LuaCache::Load();
    }
    ContentDirs dirs;
    // Optional so that it can be built after the statics are reset and rebuilt by Packs. Declared
    // after dirs, it is destroyed before them.
    std::optional<ConsoleCapture> capture;
};

TEST_F(ScriptHostTest, RunsMainFromThePacksWithTheModulesAndHostFunctions) {
    Packs({{"main.lua", "local util = require 'lib.util'\n"
                        "local fp = require 'fixedpoint'\n"
                        "return { start = function() logutil.info('started') return util.twice(fp.new(1) / 4) "
                        ".. ' ' .. host.version() end }"},
           {"lib/util.lua", "return { twice = function(x) return tostring(x * 2) end }"}});
    // Set after Packs, which resets the statics.
    P::Application::SetVersion("9.9");
    auto r = LuaScriptHost::RunMain("main");
    EXPECT_TRUE(r.ok) << r.error;
    // util.twice gets 1 / 4 = 0.25 and returns "0.5"; start appends a space and the version. The
    // dotted name lib.util is found as the entry lib/util.lua.
    EXPECT_EQ(r.result, "0.5 9.9");
    EXPECT_EQ(LuaScriptHost::LastResult().result, "0.5 9.9");
    EXPECT_EQ(capture->CountPrefix("["), 1);
}

TEST_F(ScriptHostTest, BrokenScriptsAreLoggedWithTheirTracebackAndReported) {
    struct Case {
        const char* why;
        const char* main;
        const char* expected;
    } cases[] = {
        {"syntax error", "return {", "main.lua:1:"},
        {"runtime error", "return { start = function() local t = nil return t.x end }", "attempt to index"},
        {"missing module", "require 'nowhere'", "no entry 'nowhere.lua' in the script packs"},
        {"error in a required module", "require 'bad'", "bad.lua:1: boom"},
    };
    // bad.lua is in the packs for each case, but only the last one requires it. The traceback is
    // expected even for the syntax error, where no line of the script has run.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Packs({{"main.lua", c.main}, {"bad.lua", "error('boom')"}});
        auto r = LuaScriptHost::RunMain("main");
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find(c.expected), std::string::npos) << r.error;
        EXPECT_NE(r.error.find("stack traceback:"), std::string::npos) << r.error;
        // Each match adds 1. A failure must give exactly one Error line holding both the prefix
        // and the case's text, so logging it twice fails the test too.
        int logged = 0;
        for (auto& l : capture->Lines())
            logged += l.type == P::LogType::Error && l.text.find("script 'main' failed: ") != std::string::npos &&
                      l.text.find(c.expected) != std::string::npos;
        EXPECT_EQ(logged, 1);
    }
}

TEST(AppConfigTest, InstanceIsInitialisedOnceAndTheConstructorKeepsItsValues) {
    P::ResetAllStatics();
    AppConfig& a = AppConfig::Instance();
    EXPECT_EQ(&a, &AppConfig::Instance());
    // Built after Instance has run, so the rows also show that initialising the shared object
    // leaves the constructor's own values alone.
    AppConfig fresh;
    struct Row {
        const char* field;
        std::string constructed, initialised;
    } rows[] = {
        {"assetBundleExt", fresh.assetBundleExt, a.assetBundleExt},
        {"assetBundleBuildRelPath", fresh.assetBundleBuildRelPath, a.assetBundleBuildRelPath},
        {"streamingBundlesFolderName", fresh.streamingBundlesFolderName, a.streamingBundlesFolderName},
        {"exeExportPath", fresh.exeExportPath, a.exeExportPath},
        {"assetsExportPath", fresh.assetsExportPath, a.assetsExportPath},
        {"scriptPath", fresh.scriptPath, a.scriptPath},
    };
    // Paired with rows by index: first is the constructor's value, second the one after
    // initialisation. A new field needs an entry at the same place in both tables.
    const std::pair<const char*, const char*> expected[] = {
        {".bytes", ".drm"},
        {"/Bundles", "../../Develop/Game/Res"},
        {"Bundles", "Res"},
        {"Bin1", "../../Develop/Game/../BinDev"},
        {"../../Develop/Game", "../../Develop/Game"},
        {"Src", "Src"},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].field);
        EXPECT_EQ(rows[i].constructed, expected[i].first);
        EXPECT_EQ(rows[i].initialised, expected[i].second);
    }
    EXPECT_EQ(a.perAbMax, 0x200000);
    EXPECT_TRUE(a.isLoadAssetBundle && a.isEditorLoadAsset);
    EXPECT_FALSE(a.isDebug);
}

TEST(LuaProxyTest, ReleaseCallsTheHookAndLogsItsFailureAsAWarning) {
    P::ResetAllStatics();
    ConsoleCapture capture;
    LuaProxy::ReleaseLuaDelegate(P::Value(1));  // no hook: nothing
    int calls = 0;
    // The hook holds a reference to the local calls, so it must not be invoked after this test
    // returns.
    LuaProxy::SetreleaseFunc([&](const P::Value& v) {
        // Counted before the throw, so the failing release is included: values 1 and 2 make two
        // calls, while the release before the hook was set and the empty value add none.
        ++calls;
        if (v.Get<int>() == 2) throw std::runtime_error("release failed");
    });
    LuaProxy::ReleaseLuaDelegate(P::Value());  // empty callback: nothing
    LuaProxy::ReleaseLuaDelegate(P::Value(1));
    LuaProxy::ReleaseLuaDelegate(P::Value(2));
    EXPECT_EQ(calls, 2);
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0].type, P::LogType::Warning);
    EXPECT_EQ(capture.Lines()[0].text, "release failed");
    P::ResetAllStatics();
}

}  // namespace
