// 2D collider components: a box (size and offset), a circle (radius and
// offset) and a polygon (closed paths of points), all in the object's frame.
// They carry data only; the physics bridge builds shapes from them.
//
//   auto box = go->AddComponent<BoxCollider2D>();  box->size = {2, 1};  box->offset = {0, 0.5f};
#pragma once

#include <vector>

#include "platform/scene/scene_object.h"

namespace Corvane::Platform {

class Collider2D : public Component {
public:
    Vector2 offset{};
    bool WantsFrameCalls() const override { return false; }
};

class BoxCollider2D : public Collider2D {
public:
    Vector2 size{1, 1};
};

class CircleCollider2D : public Collider2D {
public:
    float radius = 0.5f;
};

class PolygonCollider2D : public Collider2D {
public:
    std::vector<std::vector<Vector2>> paths;
    int pathCount() const { return static_cast<int>(paths.size()); }
    // IndexOutOfRangeException outside 0 .. pathCount() - 1.
    const std::vector<Vector2>& GetPath(int index) const {
        if (index < 0 || index >= pathCount()) throw IndexOutOfRangeException();
        return paths[static_cast<size_t>(index)];
    }
};

}  // namespace Corvane::Platform
