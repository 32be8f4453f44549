// Engine-side settings and diagnostics of the physics: the settings asset, the
// layer collision matrix and the frame counter.
//
//   OstrelConfig config;  config.physics2DIgnoreMatrix[OstrelConfig::PairIndex(3, 5)] = true;
//   bool ignored = config.GetIgnoreLayerCollision(5, 3);
#pragma once

#include <array>
#include <chrono>
#include <cstdint>

#include "platform/fixed/fixed.h"
#include "platform/fixed/fixed_vector.h"

namespace Corvane::Platform {
class SceneObject;
}

namespace Ostrel {

struct OstrelConfig {
    static constexpr int COLLISION_LAYERS = 32;
    static constexpr int COLLISION_TOGGLES = 1024;

    int syncWindow = 10;
    int rollbackWindow = 0;
    int panicWindow = 100;
    bool physics2DEnabled = true;
    std::array<bool, COLLISION_TOGGLES> physics2DIgnoreMatrix{};
    Corvane::Platform::FixedVector2 gravity2D{Corvane::Platform::Fixed(0), Corvane::Platform::Fixed(-10)};
    bool speculativeContacts2D = false;
    bool physics3DEnabled = true;
    std::array<bool, COLLISION_TOGGLES> physics3DIgnoreMatrix{};
    Corvane::Platform::FixedVector3 gravity3D{Corvane::Platform::Fixed(0), Corvane::Platform::Fixed(-10),
                                              Corvane::Platform::Fixed(0)};
    bool speculativeContacts3D = false;
    bool showStats = false;
    Corvane::Platform::Fixed lockedTimeStep = Corvane::Platform::Fixed::FromFloat(0.02f);

    // hi + ((65 - lo) * lo) / 2 of the ordered pair; 558 for layers 31, 31.
    static int PairIndex(int layerA, int layerB);
    // IndexOutOfRangeException when the pair's index falls outside the matrix.
    bool GetIgnoreLayerCollision(int layerA, int layerB) const;
};

struct LayerCollisionMatrix {
    static bool CollisionEnabled(int layerA, int layerB);
    // NullReferenceException for a null object.
    static bool CollisionEnabled(const Corvane::Platform::SceneObject* a, const Corvane::Platform::SceneObject* b);
};

// Counts frames and every 10 calls of SetFps averages their milliseconds.
class FpsCounter {
public:
    FpsCounter();
    void SetFps();

    int64_t FrameCount = 0;
    double Ms = 0;
    static double Fps;

private:
    std::chrono::steady_clock::time_point m_last;
    double m_sum = 0;
    int m_calls = 0;
};

}  // namespace Ostrel
