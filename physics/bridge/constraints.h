// Body constraints: place a child body relative to a parent at the start and
// end of every world step.
//
//   auto c = std::make_shared<ConstraintHierarchy2D>(parent, child, FixedVector2(Fixed(1), Fixed(0)));
//   parent->AddBodyConstraint(c);          // child follows parent, same angle and mirroring
//   auto t = std::make_shared<ConstraintTransform>(parent, child);
//   t->SetTRS(10000, 0, 0, 10000, 10000);  // child one unit along the parent's x axis
//
// Constructors refuse a null parent or child (NullReferenceException) and set
// child->ParentBody. PostStep answers false once either body is disposed.
// World thread only.
#pragma once

#include <memory>
#include <string>

#include "physics/dynamics/body.h"
#include "platform/fixed/fixed_matrix.h"

namespace Ostrel::Physics2D {

using Dynamics::Body;

class ConstraintHierarchy2D : public IBodyConstraint {
public:
    ConstraintHierarchy2D(std::shared_ptr<Body> parent, std::shared_ptr<Body> child, FixedVector2 childOffset);

    std::string userData;
    std::shared_ptr<Body> parent;
    std::shared_ptr<Body> child;
    // Child position minus parent position, in world axes (not rotated, not mirrored).
    FixedVector2 childOffset;

    bool PostStep() override;
    // Offset = (sx, sy) / scale by exact division, then places the child at once.
    // Scale 0 gives (-1, -1) and a warning.
    void SetOffset(int sx, int sy, int scale = 10000);
    std::shared_ptr<Body> HierarchyChild() const override { return child; }
};

class ConstraintTransform : public IBodyConstraint {
public:
    ConstraintTransform(std::shared_ptr<Body> parent, std::shared_ptr<Body> child);

    std::shared_ptr<Body> parent;
    std::shared_ptr<Body> child;

    // All five in 1/10000 (angle in 1/10000 degree).
    void SetTRS(int x, int y, int angle, int scaleX, int scaleY);
    // Rotation in degrees.
    void SetTRS(FixedVector2 position, Fixed rotation, FixedVector2 scale);
    // Until the first SetTRS the child is left where it is.
    bool PostStep() override;

    const Corvane::Platform::FixedMatrix4& Matrix() const { return _matrix; }

private:
    Corvane::Platform::FixedMatrix4 _matrix{};
    bool _hasMatrix = false;
};

// Translation (x, y), z angle in degrees and x, y scale of an affine matrix.
// Total: a matrix with a zero column answers angle 0.
struct DecomposedTransform {
    FixedVector2 Position;
    Fixed Degrees;
    FixedVector2 Scale;
};
DecomposedTransform Decompose2D(const Corvane::Platform::FixedMatrix4& m);

}  // namespace Ostrel::Physics2D
