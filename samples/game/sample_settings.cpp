/*
 * Keeps one address string for the process, built on first use and shared by the getter and the
 * setter.
 */
#include "samples/game/sample_settings.h"

#include <utility>

namespace Corvane::Sample {
namespace {
std::string& Server() {
    static std::string address;
    return address;
}
}  // namespace

const std::string& SampleSettings::GameServer() { return Server(); }
void SampleSettings::SetGameServer(std::string address) { Server() = std::move(address); }

}  // namespace Corvane::Sample
