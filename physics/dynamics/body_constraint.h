// IBodyConstraint: a small object the world runs at the start and at the end
// of every step (outside the world's lock), placing one body relative to
// another. Registered through Body::AddBodyConstraint; shared between the
// body, the world and the game logic.
//
//   body->AddBodyConstraint(std::make_shared<MyConstraint>(parent, body));
//   // PostStep() returning false makes the world drop the constraint.
#pragma once

#include <memory>

namespace Ostrel::Physics2D::Dynamics {
class Body;
}

namespace Ostrel {

class IBodyConstraint {
public:
    virtual ~IBodyConstraint() = default;
    // True keeps the constraint registered.
    virtual bool PostStep() = 0;
    // The child body of a hierarchy constraint, which is disabled together with
    // the body that holds the constraint; none for other constraints.
    virtual std::shared_ptr<Physics2D::Dynamics::Body> HierarchyChild() const { return nullptr; }
};

}  // namespace Ostrel
