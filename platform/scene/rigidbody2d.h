// The engine's 2D rigid body component as the navigation layer sees it: a
// body type and the kinematic-style move of the physics step. The 2D
// simulation itself is the physics bridge's business.
//
//   auto body = go->AddComponent<Rigidbody2D>();  body->bodyType = RigidbodyType2D::Kinematic;
//   body->MovePosition({1, 2});   // the object's x and y; z is kept
//
// Main thread only.
#pragma once

#include "platform/scene/scene_object.h"

namespace Corvane::Platform {

enum class RigidbodyType2D { Dynamic = 0, Kinematic = 1, Static = 2 };

class Rigidbody2D : public Component {
public:
    RigidbodyType2D bodyType = RigidbodyType2D::Dynamic;
    bool isKinematic() const { return bodyType == RigidbodyType2D::Kinematic; }
    Vector2 position() const {
        auto t = GetTransform();
        return t ? Vector2{t->Position().x, t->Position().y} : Vector2{};
    }
    void MovePosition(Vector2 p) {
        if (auto t = GetTransform()) t->SetPosition({p.x, p.y, t->Position().z});
    }
    bool WantsFrameCalls() const override { return false; }
};

}  // namespace Corvane::Platform
