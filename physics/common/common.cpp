/*
 * Backs the shared state of the physics module: the tunables and the sink for dump lines. Reset
 * copies the compile-time defaults over the mutable settings, and the DumpLogger methods all go
 * through one shared pointer that can be swapped at run time. A hook registered during static
 * initialisation restores both together. Nothing here takes a lock.
 */
#include <cstdio>
#include <memory>
#include <utility>

#include "physics/common/dump_logger.h"
#include "physics/common/settings.h"
#include "platform/base/statics.h"

namespace Ostrel::Physics2D {

// Holds one assignment for each mutable field of Settings. A new mutable field needs its line here
// too, or a changed value outlives the reset.
void Settings::Reset() {
    using D = SettingsDefaults;
    MaxFloat = D::MaxFloat;
    MaxFP = D::MaxFP;
    Epsilon = D::Epsilon;
    EpsilonSqr = D::EpsilonSqr;
    Pi = D::Pi;
    LengthUnitsPerMeter = D::LengthUnitsPerMeter;
    VelocityThreshold = D::VelocityThreshold;
    UseFPECollisionCategories = D::UseFPECollisionCategories;
    AABBExtension = D::AABBExtension;
    AABBMultiplier = D::AABBMultiplier;
    LinearSlop = D::LinearSlop;
    AngularSlop = D::AngularSlop;
    PolygonRadius = D::PolygonRadius;
    MaxLinearCorrection = D::MaxLinearCorrection;
    MaxAngularCorrection = D::MaxAngularCorrection;
    MaxTranslation = D::MaxTranslation;
    MaxTranslationSquared = D::MaxTranslationSquared;
    MaxRotation = D::MaxRotation;
    MaxRotationSquared = D::MaxRotationSquared;
    Baumgarte = D::Baumgarte;
    ToiBaumgarte = D::ToiBaumgarte;
    TimeToSleep = D::TimeToSleep;
    LinearSleepTolerance = D::LinearSleepTolerance;
    AngularSleepTolerance = D::AngularSleepTolerance;
    ContinuousPhysics = D::ContinuousPhysics;
    VelocityIterations = D::VelocityIterations;
    PositionIterations = D::PositionIterations;
}

namespace Common {

namespace {
std::shared_ptr<IDumpLogger>& DumpInstance() {
    // Built on first use, so a call from another file's static initialiser already finds a sink.
    static std::shared_ptr<IDumpLogger> instance = std::make_shared<InternalDumpLogger>();
    return instance;
}
}  // namespace

void InternalDumpLogger::Log(const std::string& message) {
    // Writes by length, so a zero byte inside the message does not cut it short.
    std::fwrite(message.data(), 1, message.size(), stdout);
    std::fputc('\n', stdout);
}

std::shared_ptr<IDumpLogger> DumpLogger::Instance() { return DumpInstance(); }
void DumpLogger::SetInstance(std::shared_ptr<IDumpLogger> instance) { DumpInstance() = std::move(instance); }
void DumpLogger::Log(const std::string& message) {
    // The local copy keeps the sink alive during the call even if Log replaces the instance. A
    // null sink drops the message.
    if (auto sink = DumpInstance()) sink->Log(message);
}

}  // namespace Common

namespace {
// The variable exists only so that its initialiser runs the registration.
[[maybe_unused]] const bool kResetRegistered = Corvane::Platform::RegisterResetHook([] {
    Settings::Reset();
    Common::DumpLogger::SetInstance(std::make_shared<Common::InternalDumpLogger>());
});
}  // namespace

}  // namespace Ostrel::Physics2D
