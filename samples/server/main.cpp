// The sample game server as a program.
//
//   corvane_sample_server --port 0            # prints "listening 127.0.0.1:<port>"
//   corvane_sample_server --host 127.0.0.1 --port 7000 --game-version 1.2.0 --seconds 60
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include "samples/server/sample_game_server.h"

namespace {

// The type a signal handler may write; volatile makes the loop in main read it afresh on each
// pass.
volatile std::sig_atomic_t g_stop = 0;
// Sets the flag and nothing more, because stopping the server and printing are not allowed inside
// a handler.
void OnSignal(int) { g_stop = 1; }

void Usage() {
    std::printf(
        "usage: corvane_sample_server [--host H] [--port P] [--seconds S] [--game-version V] [--res-version V]\n"
        "                             [--update-url U] [--notice N] [--app-store-url U]\n"
        "  --host H     address to listen on (default 127.0.0.1)\n"
        "  --port P     port, 0 for any free one (default 0); the bound one is printed\n"
        "  --seconds S  stop after S seconds (default: run until interrupted)\n"
        "The other options set the answer to the version request.\n");
}

}  // namespace

// Exit codes: 0 after a normal stop or --help, 1 when the server cannot listen, 2 for a bad
// command line.
int main(int argc, char** argv) {
    std::string host = "127.0.0.1";
    int port = 0;
    // 0 means no time limit. Text that is not a number also becomes 0 through atof, and a negative
    // value counts as no limit too.
    double seconds = 0;
    Corvane::Samples::SampleServerConfig config;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        // Takes the next argument and moves i onto it, so the loop goes on behind it. In the error
        // case i has not moved, so the message names the option.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "corvane_sample_server: %s needs a value\n", argv[i]);
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--host") host = value();
        else if (a == "--port") port = std::atoi(value().c_str());
        else if (a == "--seconds") seconds = std::atof(value().c_str());
        else if (a == "--game-version") config.gameVersion = value();
        else if (a == "--res-version") config.resVersion = value();
        else if (a == "--update-url") config.updateUrl = value();
        else if (a == "--notice") config.versionNotice = std::atoll(value().c_str());
        else if (a == "--app-store-url") config.appStoreUrl = value();
        else if (a == "--help" || a == "-h") {
            Usage();
            return 0;
        } else {
            std::fprintf(stderr, "corvane_sample_server: unknown option %s\n", argv[i]);
            Usage();
            return 2;
        }
    }
    // Installed before Start, so a signal during startup still leads to the orderly stop below.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    Corvane::Samples::SampleGameServer server(config);
    try {
        // Start returns the bound port, which replaces a requested 0. If it throws, port keeps the
        // requested value for the message.
        port = server.Start(host, port);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "corvane_sample_server: cannot listen on %s:%d: %s\n", host.c_str(), port, e.what());
        return 1;
    }
    std::printf("listening %s:%d\n", host.c_str(), port);
    // Output to a pipe is buffered; without the flush, a program waiting for this line to learn
    // the port would not get it.
    std::fflush(stdout);
    auto start = std::chrono::steady_clock::now();
    while (!g_stop) {
        if (seconds > 0 && std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >= seconds) break;
        // Sets how quickly a stop is noticed: with --seconds 0.12 the checks fall at about 0, 50,
        // 100 and 150 ms, and the last one ends the loop.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    server.Stop();
    std::printf("answered %lld version requests, %lld heartbeats\n", static_cast<long long>(server.VersionRequests()),
                static_cast<long long>(server.HeartBeats()));
    return 0;
}
