// What the player chose for the sample game, read by the sample's procedure
// module: the game server ("host:port") the version check asks, empty for none.
//
//   SampleSettings::SetGameServer("127.0.0.1:4000");
//
// Main thread only.
#pragma once

#include <string>

namespace Corvane::Sample {

class SampleSettings {
public:
    static const std::string& GameServer();
    static void SetGameServer(std::string address);
};

}  // namespace Corvane::Sample
