/*
 * Keeps the single debug sink and passes lines to it while one is set.
 */
#include "physics/polygon/polygon_log.h"

#include "platform/base/statics.h"

namespace Ostrel::Physics2D::Common {

namespace {
// Created on first call, so the slot is ready even for callers running during static
// initialisation.
PolygonLog::Sink& SinkSlot() {
    static PolygonLog::Sink sink;
    return sink;
}
[[maybe_unused]] const bool kResetRegistered = Corvane::Platform::RegisterResetHook([] { SinkSlot() = nullptr; });
}  // namespace

void PolygonLog::SetDebugSink(Sink sink) { SinkSlot() = std::move(sink); }
bool PolygonLog::Enabled() { return static_cast<bool>(SinkSlot()); }
void PolygonLog::Debug(const std::string& line) {
    if (SinkSlot()) SinkSlot()(line);
}

}  // namespace Ostrel::Physics2D::Common
