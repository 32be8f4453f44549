// The headless player: boots the runtime, drives the frame loop in real time
// and prints the console and a summary.
//
//   corvane_player --frames 120
//   corvane_player --seconds 2 --fps 30
//   corvane_player --frames 60 --frame-png final.png
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "host/game.h"
#include "lua/script_host.h"
#include "render/camera_frame.h"
#include "render/custom_post_process.h"
#include "platform/bundle/asset_bundle.h"
#include "resources/asset.h"
#include "resources/updater.h"
#include "samples/server/sample_game_server.h"
#include "samples/game/sample_game.h"
#include "platform/app/application.h"
#include "platform/console/console.h"
#include "platform/loop/frame_loop.h"
#include "platform/scene/scene_manager.h"

using namespace Corvane::Platform;

namespace {

// What the command line asks for. Zero frames or zero seconds means that limit was not given;
// Parse replaces a pair of zeros with 120 frames.
struct Options {
    long long frames = 0;
    double seconds = 0;
    int fps = 60;
    bool quiet = false;
    std::string content = Corvane::Sample::SampleGame::ContentDir();
    std::string data;
    std::string server;  // empty: start the sample game server on loopback
    bool noServer = false;
    std::string framePng;  // where to write the final frame, if anywhere
};

void Usage() {
    std::printf(
        "usage: corvane_player [--frames N] [--seconds S] [--fps F] [--content DIR] [--data DIR] [--quiet]\n"
        "  --frames N     stop after N frames\n"
        "  --seconds S    stop after S seconds of real time\n"
        "  --fps F        frames per second to pace the loop (default 60)\n"
        "  --content DIR  the game's built-in content (default: the sample game's)\n"
        "  --data DIR     the download folder, where logs go (default: DIR/../download)\n"
        "  --server H:P   the game server to ask for versions (default: the sample server, started on loopback)\n"
        "  --no-server    start no server; the version check is skipped\n"
        "  --quiet        do not echo the console\n"
        "  --frame-png F  write the main camera's final frame to the PNG file F\n"
        "Without --frames or --seconds the player runs 120 frames.\n"
        "Exit status: 0 when the run logged no error, 1 when it logged errors, 2 for a bad command line,\n"
        "3 when the data folder cannot be created.\n");
}

// Fills the options from left to right, so a repeated option keeps its last value. It returns
// false for an unknown option or a value out of range, which main turns into status 2; help and a
// missing value end the process right here.
bool Parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        // Captures i by reference and moves it onto the value, so the loop's own ++i then steps
        // past it. For "--fps 30" it is called with i at "--fps" and returns "30".
        auto next = [&](const char* what) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "corvane_player: %s needs a value\n", what);
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--frames") {
            // Text that is not a number reads as 0 here and in the two conversions below. For
            // frames and seconds that is the same as leaving the option out; for fps the range
            // check rejects it.
            o.frames = std::atoll(next("--frames"));
        } else if (a == "--seconds") {
            o.seconds = std::atof(next("--seconds"));
        } else if (a == "--fps") {
            o.fps = std::atoi(next("--fps"));
        } else if (a == "--content") {
            o.content = next("--content");
        } else if (a == "--data") {
            o.data = next("--data");
        } else if (a == "--server") {
            o.server = next("--server");
        } else if (a == "--no-server") {
            o.noServer = true;
        } else if (a == "--frame-png") {
            o.framePng = next("--frame-png");
        } else if (a == "--quiet") {
            o.quiet = true;
        } else if (a == "--help" || a == "-h") {
            Usage();
            std::exit(0);
        } else {
            std::fprintf(stderr, "corvane_player: unknown option %s\n", argv[i]);
            Usage();
            return false;
        }
    }
    if (o.frames < 0 || o.seconds < 0 || o.fps <= 0) {
        std::fprintf(stderr, "corvane_player: frames and seconds must not be negative, fps must be positive\n");
        return false;
    }
    if (o.frames == 0 && o.seconds == 0) o.frames = 120;
    return true;
}

}  // namespace

// Runs in a fixed order: options, console, server, game configuration, first scene, frame loop,
// optional PNG, shutdown, then the summary. The summary comes last so that it also covers what
// shutdown logs and unloads.
int main(int argc, char** argv) {
    Options opt;
    if (!Parse(argc, argv, opt)) return 2;

    // Set before the game is configured, so that messages logged from there on are echoed too.
    if (!opt.quiet) Console::SetSink(Console::StandardOutputSink());
    Application::SetPlatform(RuntimePlatform::LinuxPlayer);

    // The sample game's version check asks this server.
    Corvane::Samples::SampleGameServer sampleServer;
    std::string server = opt.server;
    if (server.empty() && !opt.noServer) {
        try {
            server = "127.0.0.1:" + std::to_string(sampleServer.Start("127.0.0.1", 0));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "corvane_player: the sample game server cannot start: %s\n", e.what());
        }
    }
    // The game object is created in a callback handed to Configure, not here. Only a file system
    // error is turned into status 3, and the server is stopped before that early return.
    try {
        Corvane::Sample::SampleGame::Configure(
            [] { SceneObject::Create("Game")->AddComponent<Corvane::Runtime::Game>(); }, opt.content, opt.data,
            server);
    } catch (const std::filesystem::filesystem_error& e) {
        std::fprintf(stderr, "corvane_player: cannot create the data folder %s: %s\n", e.path1().c_str(),
                     e.code().message().c_str());
        sampleServer.Stop();
        return 3;
    }
    // Installed ahead of LoadScene, so that the hook is in place when the first scene is loaded.
    Corvane::Runtime::Updater::InstallStartupHook();
    SceneManager::LoadScene(0);

    std::size_t peakSingletons = 0;
    // Samples the count during the loop and keeps the largest, since the summary is printed after
    // Quit, when the current count may be lower. The lambda refers to a local of main, so the hook
    // must not run after main returns.
    auto track = Corvane::Platform::Delegate<void()>([&] {
        peakSingletons = std::max(peakSingletons, Corvane::Runtime::Game::SingletonCount());
    });
    FrameLoop::RenderHooks() += track;

    long long frames = FrameLoop::RunRealTime(opt.frames, opt.seconds, opt.fps);
    int frameStatus = 0;
    // The frame is rendered after the loop but before Quit, while the scene can still be drawn. A
    // failure is only remembered as status 4, so the shutdown and the summary still happen.
    if (!opt.framePng.empty()) {
        Corvane::InstallCustomPostProcess();
        if (auto cam = Corvane::FrameCamera()) {
            try {
                std::filesystem::path parent = std::filesystem::path(opt.framePng).parent_path();
                // A bare file name such as "final.png" has an empty parent path, which
                // create_directories must not be given. For "out/a/final.png" the folders out and
                // a are made as needed.
                if (!parent.empty()) std::filesystem::create_directories(parent);
                Image frame = Corvane::WriteCameraFramePng(*cam, opt.framePng);
                std::printf("player: final frame written to %s (%dx%d)\n", opt.framePng.c_str(), frame.Width(),
                            frame.Height());
            } catch (const std::exception& e) {
                std::fprintf(stderr, "corvane_player: cannot write the final frame: %s\n", e.what());
                frameStatus = 4;
            }
        } else {
            std::fprintf(stderr, "corvane_player: no main camera to render the final frame\n");
            frameStatus = 4;
        }
    }
    FrameLoop::Quit();
    sampleServer.Stop();

    // Counted after Quit, so errors logged during shutdown affect the exit status as well.
    // Warnings do not count.
    const auto errors = Console::CountOf(LogType::Error) + Console::CountOf(LogType::Exception) +
                        Console::CountOf(LogType::Assert);
    std::printf("player: frames run %lld, singletons registered %zu, errors logged %llu\n", frames, peakSingletons,
                static_cast<unsigned long long>(errors));
    const auto& t = Corvane::Runtime::Asset::Totals;
    // printf does not convert its arguments to the format's type, so each counter is widened to
    // match %llu.
    auto u = [](auto v) { return static_cast<unsigned long long>(v); };
    std::printf(
        "player: bundles loaded %llu, failed %llu, unloaded %llu, still loaded %zu; "
        "assets loaded %llu, missing %llu, unloaded %llu, still cached %zu\n",
        u(t.bundlesLoaded), u(t.bundlesFailed), u(t.bundlesUnloaded), AssetBundle::LoadedCount(), u(t.assetsLoaded),
        u(t.assetsMissing), u(t.assetsUnloaded), Corvane::Runtime::Asset::Cache.size());
    // This is a reference to the host's own result, so it is printed before the host is shut down.
    const auto& script = Corvane::Runtime::LuaScriptHost::LastResult();
    std::printf("player: script %s%s\n", !script.ran ? "not run" : script.ok ? "result: " : "failed",
                script.ok ? script.result.c_str() : "");
    Corvane::Runtime::LuaScriptHost::Shutdown();
    // A failed final frame takes precedence: the status is 4 even when errors were logged too.
    if (frameStatus) return frameStatus;
    return errors == 0 ? 0 : 1;
}
