// Boots the sample game: its content folder is the application package's
// built-in folder, its own code-file key is set, and the build list holds the
// splash scene "Launch" and the scene "Main" with the main camera and the host.
//
//   SampleGame::Configure([] { SceneObject::Create("Game")->AddComponent<Corvane::Runtime::Game>(); });
//   SceneManager::LoadScene(0);
//
// Main thread only; call before the first frame.
#pragma once

#include <functional>
#include <string>

namespace Corvane::Sample {

class SampleGame {
public:
    // The content folder built with this tree.
    static std::string ContentDir();
    // The platform folder name the content was built for.
    static std::string PlatformName();

    // buildHost adds the host component to the "Main" scene. An empty
    // downloadDir uses "<content>/../download". gameServer ("host:port") is
    // the server the version check asks; empty, the check is skipped.
    static void Configure(std::function<void()> buildHost, const std::string& contentDir = ContentDir(),
                          const std::string& downloadDir = {}, const std::string& gameServer = {});
};

}  // namespace Corvane::Sample
