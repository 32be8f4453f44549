// Inspection components: after each frame's update they post an outline of
// their scene object (a rectangle or a circle, in the object's frame, through
// its world transform) to an EngineDrawer, unless Hide is set.
//
//   auto rect = go->AddComponent<BoundRect>();  rect->size = {2, 1};  rect->drawer = lines;
//   FrameLoop::Step(1.0f / 60);   // lines now holds the four edges
//
// Nothing is drawn while drawer is unset or destroyed. Main thread only.
#pragma once

#include <cstdint>

#include "physics/bridge/debug_drawer.h"

namespace Ostrel {

class BoundBase : public Corvane::Platform::Component {
public:
    using Vector2 = Corvane::Platform::Vector2;

    bool Hide = false;
    // Colour of the outline (ARGB).
    uint32_t color = 0xFF00FF00u;
    // Centre of the outline in the object's frame.
    Vector2 offset{};
    Corvane::Platform::Ref<EngineDrawer> drawer;

    void LateUpdate() override;

protected:
    virtual void DrawBound(EngineDrawer& target) = 0;
    // A point of the object's frame in world space (x, y).
    Vector2 ToWorld(Vector2 local) const;
};

class BoundRect : public BoundBase {
public:
    Vector2 size{1, 1};

protected:
    void DrawBound(EngineDrawer& target) override;
};

class BoundCircle : public BoundBase {
public:
    float radius = 0.5f;

protected:
    // The radius scales with the larger of the object's x and y scales.
    void DrawBound(EngineDrawer& target) override;
};

}  // namespace Ostrel
