// Boots the sample game from its built content folder through the splash,
// the eight procedures, the metadata loading and the script packs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/fsm_manager.h"
#include "loading/hot_update_loader.h"
#include "loading/lua_cache.h"
#include "loading/module_loader.h"
#include "loading/procedure_component.h"
#include "loading/procedure_manager.h"
#include "loading/splash_screen_script.h"
#include "platform/base/statics.h"
#include "platform/console/console.h"
#include "platform/loop/frame_loop.h"
#include "platform/scene/scene_manager.h"
#include "samples/game/sample_game.h"
#include "testing/console_capture.h"
#include "testing/poll.h"
#include "testing/temp_folder.h"

using namespace Corvane::Runtime;
namespace P = Corvane::Platform;

namespace {

// The host's part in the boot, as its start routine and rotation run it:
// the machine owners registered, the packs indexed on a worker, the
// procedure routine nested, the machines ticked every frame.
class BootHost : public P::Component {
public:
    void Awake() override {
        fsm = std::make_shared<FsmManager>();
        fsm->Active();
        procedures = std::make_shared<ProcedureManager>();
        procedures->Active();
    }
    P::Routine Start() override {
        LuaCache::LoadSync();
        ProcedureComponent component;
        co_await component.StartProcedure(ProcedureManager::Instance());
    }
    void Update() override { FsmManager::Instance()->OnUpdate(); }
    void OnDestroy() override {
        HotUpdateLoader::JoinWorkers();
        LuaCache::JoinWorker();
        procedures->Release();
        fsm->Release();
    }
    std::shared_ptr<FsmManager> fsm;
    std::shared_ptr<ProcedureManager> procedures;
};

std::size_t FileSize(const std::filesystem::path& p) { return static_cast<std::size_t>(std::filesystem::file_size(p)); }

}  // namespace

TEST(SampleGame, BootsThroughTheEightProceduresFromItsContentFolder) {
    P::ResetAllStatics();
    Corvane::Testing::ConsoleCapture console;
    auto count = [&](const std::string& prefix) { return console.CountPrefix(prefix); };
    Corvane::Testing::TempFolder download("sample");
    Corvane::Sample::SampleGame::Configure([] { P::SceneObject::Create("Game")->AddComponent<BootHost>(); },
                                           Corvane::Sample::SampleGame::ContentDir(), download.Str());
    P::SceneManager::LoadScene(0);

    // Until the code initialisation has started the metadata worker.
    ASSERT_TRUE(Corvane::Testing::PollUntil([&] { return count("[Procedure] CodeInit: loading metadata") > 0; },
                                            Corvane::Testing::kPollDeadline, [] { P::FrameLoop::Step(0.05f); }));
    ASSERT_EQ(count("[Procedure] CodeInit: loading metadata"), 1);
    HotUpdateLoader::JoinWorkers();
    P::FrameLoop::StepFrames(20, 0.05f);  // start of the game and the 0.5 s fade

    std::vector<std::string> steps;
    for (auto& [t, m] : console.Lines())
        if (m.rfind("[Procedure] ", 0) == 0) steps.push_back(m.substr(12, m.find(':') - 12));
    EXPECT_EQ(steps, (std::vector<std::string>{"Launch", "Splash", "CheckVersion", "ResourcesUpdate", "ResourcesInit",
                                               "ResourcesVerify", "CodeInit", "CodeInit", "StartGame", "StartGame",
                                               "StartGame"}));
    // The game's scripts ran from the packs: fixed-point arithmetic and a
    // message encoded by the script, through the host's functions.
    EXPECT_EQ(count("[Procedure] StartGame: main.lua says: speed 0.75, version request 15 bytes, game version 1.0.0"),
              1);
    EXPECT_EQ(count("SplashScreenScript Awake time= "), 1);
    EXPECT_EQ(count("loadScene end "), 1);
    EXPECT_EQ(count("[App::LoadMetadataForAotAssembly] load complete"), 1);
    EXPECT_EQ(count("CodeInit LoadMetadata Cost = "), 1);
    auto names = ModuleLoader::LoadedMetadataNames();
    for (const char* n : {"Corvane.Meta.Base", "Corvane.Meta.Collections", "Corvane.Meta.Tasks"})
        EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << n;
    // Loaded in reverse list order.
    EXPECT_EQ(names.back(), "Corvane.Meta.Base");

    // Five packs indexed; pack 3's config.lua wins over pack 0's.
    const std::filesystem::path scripts = CORVANE_SAMPLE_SCRIPTS_DIR;
    EXPECT_TRUE(LuaCache::Initialized());
    EXPECT_EQ(LuaCache::Count(), 7u);  // eight files, config.lua twice
    EXPECT_EQ(LuaCache::ReadAllBytes("main.lua", 0).size(), FileSize(scripts / "pack0/main.lua"));
    EXPECT_EQ(LuaCache::ReadAllBytes("config.lua", 0).size(), FileSize(scripts / "pack3/config.lua"));
    EXPECT_EQ(LuaCache::ReadAllBytes("locale/zh.lua", 0).size(), FileSize(scripts / "pack4/locale/zh.lua"));
    EXPECT_EQ(count("[Procedure] StartGame: main.lua is " + std::to_string(FileSize(scripts / "pack0/main.lua")) +
                    " bytes, config.lua is " + std::to_string(FileSize(scripts / "pack3/config.lua")) + " bytes"),
              1);

    // The splash faded out and is gone; nothing went wrong on the way.
    EXPECT_FALSE(SplashScreenScript::Instance());
    EXPECT_EQ(ProcedureManager::Instance()->CurrentProcedure()->GetType()->FullName,
              "Corvane.Runtime.ProcedureStartGame");
    EXPECT_EQ(P::Console::CountOf(P::LogType::Error) + P::Console::CountOf(P::LogType::Exception) +
                  P::Console::CountOf(P::LogType::Warning),
              0u);

    P::FrameLoop::Quit();
    P::ResetAllStatics();
}
