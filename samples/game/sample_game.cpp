/*
 * Prepares what the sample needs before its first scene loads. Configure sets the paths, platform
 * name, server address and code-file key, creates the download folder and registers two scene
 * builders. The scene objects are made later, when a builder runs. Scene 0 builds the splash,
 * whose script is told to go on to index 1, where the main camera and the caller's host are made.
 */
#include "samples/game/sample_game.h"

#include <cstdlib>
#include <filesystem>

#include "loading/code_settings.h"
#include "loading/splash_screen_script.h"
#include "platform/app/application.h"
#include "platform/scene/scene_manager.h"
#include "resources/path_manager.h"
#include "samples/game/sample_game_config.h"
#include "samples/game/sample_settings.h"

namespace Corvane::Sample {
using namespace Corvane::Platform;

std::string SampleGame::ContentDir() { return CORVANE_SAMPLE_CONTENT_DIR; }
std::string SampleGame::PlatformName() { return CORVANE_SAMPLE_PLATFORM; }

void SampleGame::Configure(std::function<void()> buildHost, const std::string& contentDir,
                           const std::string& downloadDir, const std::string& gameServer) {
    // For contentDir "/a/content" the default is "/a/download". With a trailing slash it becomes
    // "/a/content/download", because parent_path then drops just the slash.
    std::string download = downloadDir.empty()
                               ? (std::filesystem::path(contentDir).parent_path() / "download").string()
                               : downloadDir;
    std::filesystem::create_directories(download);
    Application::SetStreamingAssetsPath(contentDir);
    Application::SetPersistentDataPath(download);
    Runtime::PathManager::SetPlayerDataPath(contentDir);
    Runtime::PathManager::SetDownloadDataPath(download);
    Runtime::PathManager::SetPlatformName(PlatformName());
    SampleSettings::SetGameServer(gameServer);
    // The sample's own key, unless the environment overrides it at run time.
    if (!std::getenv("CORVANE_CODE_KEY")) Runtime::CodeSettings::SetCodeFileKey(CORVANE_SAMPLE_CODE_KEY);

    SceneManager::SetBuildList({
        {"Launch",
         [] {
             auto splash = SceneObject::Create("SplashScreen");
             auto logo = SceneObject::Create("Logo");
             logo->GetTransform()->SetParent(splash->GetTransform());
             auto renderer = logo->AddComponent<Runtime::SpriteRenderer>();
             auto camera = splash->AddComponent<Runtime::OrthographicCamera>();
             auto script = splash->AddComponent<SplashScreenScript>();
             script->LogoTransform = logo->GetTransform();
             script->spRend = renderer;
             script->splashCamera = camera;
             script->sceneFormat = SplashScreenScript::State::SceneByIndex;
             // Position of "Main" in this build list, counted from 0; reordering the scenes means
             // changing it too.
             script->sceneIndex = 1;
         }},
        {"Main",
         [buildHost] {
             auto cam = SceneObject::Create("Main Camera");
             cam->SetTag("MainCamera");
             cam->AddComponent<Camera>();
             // The builder holds its own copy of buildHost, so it can run after Configure has
             // returned. An empty function leaves just the camera.
             if (buildHost) buildHost();
         }},
    });
}

}  // namespace Corvane::Sample
