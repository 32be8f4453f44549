/*
 * Looks up ignored layer pairs in a triangular table, answers layer collision queries and averages
 * frame times. Each unordered pair of layers shares one cell, so argument order doesn't matter.
 */
#include "physics/bridge/engine_settings.h"

#include <algorithm>

#include "platform/base/errors.h"
#include "platform/scene/scene_object.h"

namespace Ostrel {

using Corvane::Platform::IndexOutOfRangeException;
using Corvane::Platform::NullReferenceException;

// Layers 3 and 5 give 5 + (62 * 3) / 2 = 98 in either order. One of lo and 65 - lo is even, so the
// halving loses nothing.
int OstrelConfig::PairIndex(int layerA, int layerB) {
    const int lo = std::min(layerA, layerB), hi = std::max(layerA, layerB);
    return hi + ((65 - lo) * lo) / 2;
}

bool OstrelConfig::GetIgnoreLayerCollision(int layerA, int layerB) const {
    const int index = PairIndex(layerA, layerB);
    if (index < 0 || index >= COLLISION_TOGGLES) throw IndexOutOfRangeException();
    // The 2D matrix decides whenever 2D is enabled; the 3D one is read only with 2D off.
    if (physics2DEnabled) return physics2DIgnoreMatrix[static_cast<size_t>(index)];
    if (physics3DEnabled) return physics3DIgnoreMatrix[static_cast<size_t>(index)];
    return false;
}

bool LayerCollisionMatrix::CollisionEnabled(int, int) { return true; }

bool LayerCollisionMatrix::CollisionEnabled(const Corvane::Platform::SceneObject* a,
                                            const Corvane::Platform::SceneObject* b) {
    if (a == nullptr || b == nullptr) throw NullReferenceException();
    return CollisionEnabled(a->Layer(), b->Layer());
}

double FpsCounter::Fps = 60;

FpsCounter::FpsCounter() : m_last(std::chrono::steady_clock::now()) {}

// Ten calls spanning 200 ms give Ms 20 and Fps 50. The first interval counts from construction.
void FpsCounter::SetFps() {
    ++FrameCount;
    const auto now = std::chrono::steady_clock::now();
    m_sum += std::chrono::duration<double, std::milli>(now - m_last).count();
    m_last = now;
    if (++m_calls < 10) return;
    Ms = m_sum / 10;
    // A zero sum keeps the previous rate and avoids dividing by zero. Fps is static, so all
    // counters share it.
    Fps = m_sum > 0 ? 10 / (m_sum / 1000) : Fps;
    m_sum = 0;
    m_calls = 0;
}

}  // namespace Ostrel
