// PolygonLog: the debug channel of the polygon tools (hole cutting progress,
// the Delaunay flips). Lines are dropped until a sink is installed; the host
// side routes them to its logger at debug level.
//
//   PolygonLog::SetDebugSink([](const std::string& line) { logger.Debug(line); });
//
// Main thread only. Reset by ResetAllStatics.
#pragma once

#include <functional>
#include <string>

namespace Ostrel::Physics2D::Common {

class PolygonLog {
public:
    using Sink = std::function<void(const std::string&)>;
    static void SetDebugSink(Sink sink);
    static bool Enabled();
    static void Debug(const std::string& line);
};

}  // namespace Ostrel::Physics2D::Common
