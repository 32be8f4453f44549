/*
 * Keeps a child body placed from its parent's current pose. Both constraint kinds link the pair on
 * construction, then recompute the child's pose in PostStep: one adds a world-axis offset, the
 * other multiplies a stored local matrix by the parent's transform and decomposes the product.
 * Both end in Place, which writes to the child only on a difference. Their setters run PostStep at
 * once, so a new offset or matrix shows before the next world step.
 */
#include "physics/bridge/constraints.h"

#include "logging/log_util.h"
#include "platform/base/errors.h"

namespace Ostrel::Physics2D {

using Corvane::Platform::FixedMatrix4;
using Corvane::Platform::FixedQuaternion;
using Corvane::Platform::NullReferenceException;

namespace {

void Link(const std::shared_ptr<Body>& parent, const std::shared_ptr<Body>& child) {
    if (!parent) throw NullReferenceException("parent");
    if (!child) throw NullReferenceException("child");
    child->ParentBody = parent;
}

// parent and child are public and may be reset after construction, so each PostStep checks them
// again.
const std::shared_ptr<Body>& Need(const std::shared_ptr<Body>& body) {
    if (!body) throw NullReferenceException();
    return body;
}

// Moves the child only when something differs, so a resting pair adds no contacts.
void Place(Body& child, FixedVector2 position, Fixed angle, bool flip) {
    if (child.GetPosition() != position || child.GetAngle() != angle) child.SetTransform(position, angle);
    if (child.IsFlipX != flip) Dynamics::BodyExtensions::FlipX(child, flip);
}

}  // namespace

ConstraintHierarchy2D::ConstraintHierarchy2D(std::shared_ptr<Body> parent_, std::shared_ptr<Body> child_,
                                             FixedVector2 childOffset_)
    : parent(std::move(parent_)), child(std::move(child_)), childOffset(childOffset_) {
    // Reads the members, because the constructor's parameters have already been moved from.
    Link(parent, child);
}

bool ConstraintHierarchy2D::PostStep() {
    Body& p = *Need(parent);
    Body& c = *Need(child);
    if (p.IsDisposed() || c.IsDisposed()) return false;
    // The offset is added unrotated: a parent at (2, 3) turned by 90 degrees with offset (1, 0)
    // puts the child at (3, 3).
    Place(c, childOffset + p.GetPosition(), p.GetAngle(), p.IsFlipX);
    return true;
}

void ConstraintHierarchy2D::SetOffset(int sx, int sy, int scale) {
    if (scale == 0) Corvane::LogUtil::Warning("ConstraintHierarchy2D.SetOffset: scale 0");
    childOffset = FixedVector2(Fixed(sx) / Fixed(scale), Fixed(sy) / Fixed(scale));
    PostStep();
}

ConstraintTransform::ConstraintTransform(std::shared_ptr<Body> parent_, std::shared_ptr<Body> child_)
    : parent(std::move(parent_)), child(std::move(child_)) {
    Link(parent, child);
}

void ConstraintTransform::SetTRS(int x, int y, int angle, int scaleX, int scaleY) {
    const Fixed d(10000);
    SetTRS(FixedVector2(Fixed(x) / d, Fixed(y) / d), Fixed(angle) / d, FixedVector2(Fixed(scaleX) / d, Fixed(scaleY) / d));
}

void ConstraintTransform::SetTRS(FixedVector2 position, Fixed rotation, FixedVector2 scale) {
    _matrix = FixedMatrix4::TRS(FixedVector3(position.x, position.y, Fixed(0)),
                                FixedQuaternion::Euler(FixedVector3(Fixed(0), Fixed(0), rotation)),
                                FixedVector3(scale.x, scale.y, Fixed(1)));
    _hasMatrix = true;
    // With a body missing, the matrix is only stored, whereas a direct PostStep would throw.
    if (parent && child) PostStep();
}

bool ConstraintTransform::PostStep() {
    Body& p = *Need(parent);
    Body& c = *Need(child);
    if (p.IsDisposed() || c.IsDisposed()) return false;
    // Answers true, since false is the answer for a disposed body and this pair is merely waiting
    // for its matrix.
    if (!_hasMatrix) return true;
    const FixedVector2 pos = p.GetPosition();
    // Mirroring enters as x scale -1, so local offsets mirror too: a flipped, unrotated parent at
    // (5, 0) puts a child with local position (1, 0) at (4, 0).
    const FixedMatrix4 P = FixedMatrix4::TRS(FixedVector3(pos.x, pos.y, Fixed(0)),
                                             FixedQuaternion::Euler(FixedVector3(Fixed(0), Fixed(0), p.Angle())),
                                             FixedVector3(p.IsFlipX ? Fixed(-1) : Fixed(1), Fixed(1), Fixed(1)));
    DecomposedTransform w = Decompose2D(P * _matrix);
    // A body can only be mirrored in x, so a y mirror is rewritten as a half turn plus an x
    // mirror. Scale (1, -1) at 30 degrees becomes 210 degrees, flipped; (-1, -1) at 0 becomes 180,
    // not flipped.
    if (w.Scale.y < Fixed(0)) {
        w.Degrees = w.Degrees + Fixed(180);
        w.Scale.x = w.Scale.x * Fixed(-1);
    }
    // Only the sign of the x scale reaches the child; its size is dropped.
    Place(c, w.Position, w.Degrees * FixedMath::Deg2Rad, w.Scale.x < Fixed(0));
    return true;
}

DecomposedTransform Decompose2D(const FixedMatrix4& m) {
    DecomposedTransform d;
    const FixedVector3 t = m.GetTranslation();
    const FixedVector3 s = m.GetScale();
    d.Position = FixedVector2(t.x, t.y);
    d.Scale = FixedVector2(s.x, s.y);
    // A zero scale on any axis leaves no rotation to extract, but position and scale are still
    // returned.
    if (s.x != Fixed(0) && s.y != Fixed(0) && s.z != Fixed(0)) d.Degrees = m.GetRotation().EulerAngles().z;
    return d;
}

}  // namespace Ostrel::Physics2D
