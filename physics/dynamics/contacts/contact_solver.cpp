/*
 * Solves contacts by sequential impulses: each contact is corrected in turn, and its result is
 * written back at once for the next contact to see. Setup must come first, as it copies contacts
 * and bodies into the constraint arrays and borrows the position and velocity arrays.
 * InitializeVelocityConstraints then derives normals, arms and masses, which WarmStart and
 * SolveVelocityConstraints use to change velocities, and StoreImpulses saves the totals in the
 * manifolds. The position solvers need only Setup's data and move the bodies themselves to remove
 * overlap. Reset lets go of the borrowed arrays.
 */
#include "physics/dynamics/contacts/contact_solver.h"

namespace Ostrel::Physics2D::Dynamics::Contacts {

using Common::MathUtils;
using Common::Rotation;
using Common::Transform;

namespace {
// The suffix names the operands, scalar-vector or vector-vector. The solver uses the first for the
// velocity that spin adds at an arm, and the second for the turning effect of an impulse at an
// arm.
FixedVector2 CrossSV(Fixed s, FixedVector2 a) { return MathUtils::Cross(s, a); }
Fixed CrossVV(FixedVector2 a, FixedVector2 b) { return MathUtils::Cross(a, b); }
Fixed ClampF(Fixed v, Fixed lo, Fixed hi) { return v < lo ? lo : (v > hi ? hi : v); }
bool IsZero(FixedVector2 v) { return v.x == Fixed(0) && v.y == Fixed(0); }

// The body's transform; its rotation is left at identity when the contact
// turns only zero vectors by it, which gives the same products. A product
// with zero is zero, so a zero vector is not multiplied at all.
[[gnu::always_inline]] inline Transform BodyTransform(FixedVector2 center, Fixed angle, FixedVector2 localCenter, bool rotate) {
    if (!rotate) return Transform(center, Rotation(Fixed(0), Fixed(1)));  // localCenter is zero too
    const Rotation rotation(angle);
    // The center is the center of mass, while local points are measured from the body origin, so
    // the turned offset is taken off. With center (5, 0), localCenter (1, 0) and a quarter turn
    // counterclockwise, the offset becomes (0, 1) and the origin (5, -1).
    return Transform(IsZero(localCenter) ? center : center - MathUtils::Mul(rotation, localCenter), rotation);
}

// xf applied to a point; the origin goes to the position without products.
[[gnu::always_inline]] inline FixedVector2 Apply(const Transform& xf, FixedVector2 v) {
    return IsZero(v) ? xf.Position : MathUtils::Mul(xf, v);
}

// Whether the constraint turns a nonzero vector by body A's (or B's) rotation.
void FindRotatedBodies(ContactPositionConstraint& pc) {
    using Collision::Collider::ManifoldType;
    // For FaceB the face belongs to B and the clip points to A; for the other types the points are
    // in B's frame. The flags must cover every vector that BodyTransform, the world manifold and
    // PositionSolverManifold rotate, or a needed rotation would be left at identity.
    bool pointsA = false, pointsB = false;  // clip points in A's, B's frame
    for (int j = 0; j < pc.PointCount; ++j) {
        if (IsZero(pc.LocalPoints[j])) continue;
        if (pc.Type == ManifoldType::FaceB) pointsA = true;
        else pointsB = true;
    }
    const bool circles = pc.Type == ManifoldType::Circles;
    // FaceA turns LocalNormal by A, and Circles turn LocalPoint by A. Two circles centered on
    // their bodies' origins, with zero local centers, need neither rotation.
    pc.RotateA = !IsZero(pc.LocalCenterA) || pc.Type == ManifoldType::FaceA || pointsA ||
                 (circles && !IsZero(pc.LocalPoint));
    pc.RotateB = !IsZero(pc.LocalCenterB) || pc.Type == ManifoldType::FaceB || pointsB;
}
}  // namespace

void ContactSolver::Setup(const ContactSolverDef& def) {
    _step = def.Step;
    _contactCount = def.ContactCount;
    _contacts = def.Contacts;
    _positions = def.Positions;
    _velocities = def.Velocities;
    // The arrays grow but never shrink, so entries past _contactCount can be left over from a
    // larger setup. Loops must therefore run to _contactCount and not to size().
    if (PositionConstraints.size() < static_cast<size_t>(_contactCount)) {
        PositionConstraints.resize(static_cast<size_t>(_contactCount));
        VelocityConstraints.resize(static_cast<size_t>(_contactCount));
    }
    for (int i = 0; i < _contactCount; ++i) {
        // Contacts, fixtures and bodies lie scattered in memory: ask for them a
        // few contacts ahead (no effect on results).
        if (i + 8 < _contactCount) {
            // The three distances form a chain: the contact is fetched eight ahead, so that its
            // fixture pointers can be read four ahead and the fixtures' body pointers two ahead.
            __builtin_prefetch(_contacts[i + 8]);
            __builtin_prefetch(&_contacts[i + 8]->Manifold);
        }
        if (i + 4 < _contactCount) {
            __builtin_prefetch(_contacts[i + 4]->FixtureA);
            __builtin_prefetch(_contacts[i + 4]->FixtureB);
        }
        if (i + 2 < _contactCount) {
            __builtin_prefetch(_contacts[i + 2]->FixtureA->Body);
            __builtin_prefetch(_contacts[i + 2]->FixtureB->Body);
        }
        Contact* contact = _contacts[i];
        Fixture* fixtureA = contact->FixtureA;
        Fixture* fixtureB = contact->FixtureB;
        const Fixed radiusA = fixtureA->Shape->Radius();
        const Fixed radiusB = fixtureB->Shape->Radius();
        Body* bodyA = fixtureA->Body;
        Body* bodyB = fixtureB->Body;
        Collision::Collider::Manifold& manifold = contact->Manifold;
        const int pointCount = manifold.PointCount;

        ContactVelocityConstraint& vc = VelocityConstraints[static_cast<size_t>(i)];
        vc.Friction = contact->Friction;
        vc.Restitution = contact->Restitution;
        vc.Threshold = contact->RestitutionThreshold;
        vc.TangentSpeed = contact->TangentSpeed;
        // IslandIndex is the body's slot in the position and velocity arrays, so it must be
        // assigned before Setup runs.
        vc.IndexA = bodyA->IslandIndex;
        vc.IndexB = bodyB->IslandIndex;
        vc.InvMassA = bodyA->InvMass;
        vc.InvMassB = bodyB->InvMass;
        vc.InvIa = bodyA->InverseInertia;
        vc.InvIb = bodyB->InverseInertia;
        vc.ContactIndex = i;
        // The count is held twice on purpose of use: InitializeVelocityConstraints may lower this
        // one to 1, while the position constraint keeps all manifold points.
        vc.PointCount = pointCount;
        // Entries are reused, and these matrices are filled only for a well-conditioned pair of
        // points, so old values are cleared here.
        vc.K.SetZero();
        vc.NormalMass.SetZero();

        ContactPositionConstraint& pc = PositionConstraints[static_cast<size_t>(i)];
        pc.IndexA = bodyA->IslandIndex;
        pc.IndexB = bodyB->IslandIndex;
        pc.InvMassA = bodyA->InvMass;
        pc.InvMassB = bodyB->InvMass;
        pc.LocalCenterA = bodyA->Sweep.LocalCenter;
        pc.LocalCenterB = bodyB->Sweep.LocalCenter;
        pc.InvIa = bodyA->InverseInertia;
        pc.InvIb = bodyB->InverseInertia;
        pc.LocalNormal = manifold.LocalNormal;
        pc.LocalPoint = manifold.LocalPoint;
        pc.PointCount = pointCount;
        pc.RadiusA = radiusA;
        pc.RadiusB = radiusB;
        pc.Type = manifold.Type;

        for (int j = 0; j < pointCount; ++j) {
            const Collision::Collider::ManifoldPoint& cp = manifold.Points[j];
            VelocityConstraintPoint& vcp = vc.Points[j];
            // Starting from the impulses kept in the manifold brings the solver near the answer
            // sooner. An impulse grows with the step length, hence the scaling: with DtRatio 2, a
            // stored 3 starts as 6.
            if (_step.WarmStarting) {
                vcp.NormalImpulse = _step.DtRatio * cp.NormalImpulse;
                vcp.TangentImpulse = _step.DtRatio * cp.TangentImpulse;
            } else {
                vcp.NormalImpulse = Fixed(0);
                vcp.TangentImpulse = Fixed(0);
            }
            vcp.Ra = FixedVector2();
            vcp.Rb = FixedVector2();
            vcp.NormalMass = Fixed(0);
            vcp.TangentMass = Fixed(0);
            vcp.VelocityBias = Fixed(0);
            pc.LocalPoints[j] = cp.LocalPoint;
        }
        // Has to follow the loop above, since it inspects the local points just copied.
        FindRotatedBodies(pc);
    }
}

void ContactSolver::InitializeVelocityConstraints() {
    for (int i = 0; i < _contactCount; ++i) {
        ContactVelocityConstraint& vc = VelocityConstraints[static_cast<size_t>(i)];
        const ContactPositionConstraint& pc = PositionConstraints[static_cast<size_t>(i)];
        const Fixed radiusA = pc.RadiusA;
        const Fixed radiusB = pc.RadiusB;
        if (i + 4 < _contactCount) __builtin_prefetch(&_contacts[i + 4]->Manifold);
        const Collision::Collider::Manifold& manifold = _contacts[vc.ContactIndex]->Manifold;
        const int indexA = vc.IndexA;
        const int indexB = vc.IndexB;
        const Fixed mA = vc.InvMassA, mB = vc.InvMassB;
        const Fixed iA = vc.InvIa, iB = vc.InvIb;
        const FixedVector2 localCenterA = pc.LocalCenterA;
        const FixedVector2 localCenterB = pc.LocalCenterB;
        const FixedVector2 cA = _positions[indexA].Center;
        const Fixed aA = _positions[indexA].Angle;
        const FixedVector2 vA = _velocities[indexA].V;
        const Fixed wA = _velocities[indexA].W;
        const FixedVector2 cB = _positions[indexB].Center;
        const Fixed aB = _positions[indexB].Angle;
        const FixedVector2 vB = _velocities[indexB].V;
        const Fixed wB = _velocities[indexB].W;

        const Transform xfA = BodyTransform(cA, aA, localCenterA, pc.RotateA);
        const Transform xfB = BodyTransform(cB, aB, localCenterB, pc.RotateB);

        Collision::Collider::WorldManifold worldManifold;
        // Uses the current positions to turn the manifold's local data into a world normal and
        // world contact points.
        worldManifold.Initialize(manifold, xfA, radiusA, xfB, radiusB);
        vc.Normal = worldManifold.Normal;
        const FixedVector2 normal = vc.Normal;
        // The normal turned a quarter clockwise: (0, 1) gives (1, 0). WarmStart and
        // SolveVelocityConstraints rebuild it by the same formula, so the sign of a stored tangent
        // impulse keeps its meaning.
        const FixedVector2 tangent(normal.y, -normal.x);

        const int pointCount = vc.PointCount;
        for (int j = 0; j < pointCount; ++j) {
            VelocityConstraintPoint& vcp = vc.Points[j];
            vcp.Ra = worldManifold.Points[j] - cA;
            vcp.Rb = worldManifold.Points[j] - cB;
            const Fixed rnA = CrossVV(vcp.Ra, normal);
            const Fixed rnB = CrossVV(vcp.Rb, normal);
            // The change in normal speed caused by a unit impulse at this point. Two bodies with
            // inverse mass 1 and no rotation give 2, so NormalMass is 0.5. If neither body can
            // move the sum is 0, and a mass of 0 makes every impulse 0 instead of dividing by
            // zero.
            const Fixed kNormal = mA + mB + iA * rnA * rnA + iB * rnB * rnB;
            vcp.NormalMass = kNormal > Fixed(0) ? Fixed(1) / kNormal : Fixed(0);

            const Fixed rtA = CrossVV(vcp.Ra, tangent);
            const Fixed rtB = CrossVV(vcp.Rb, tangent);
            const Fixed kTangent = mA + mB + iA * rtA * rtA + iB * rtB * rtB;
            vcp.TangentMass = kTangent > Fixed(0) ? Fixed(1) / kTangent : Fixed(0);

            vcp.VelocityBias = Fixed(0);
            // Speed of B relative to A along the normal at this point; negative means approaching.
            // It is taken from the velocities as they stand, so running WarmStart earlier would
            // alter the bounce.
            const Fixed vRel = FixedVector2::Dot(normal, vB + CrossSV(wB, vcp.Rb) - vA - CrossSV(wA, vcp.Ra));
            // Only impacts faster than the threshold bounce, which keeps resting contacts from
            // jittering. With threshold 1 and restitution 0.5, a speed of -4 gives a bias of 2,
            // the separating speed the solver then aims for; a speed of -0.5 gives none.
            if (vRel < -vc.Threshold) vcp.VelocityBias = -vc.Restitution * vRel;
        }

        if (vc.PointCount == 2) {
            const VelocityConstraintPoint& vcp1 = vc.Points[0];
            const VelocityConstraintPoint& vcp2 = vc.Points[1];
            const Fixed rn1A = CrossVV(vcp1.Ra, normal);
            const Fixed rn1B = CrossVV(vcp1.Rb, normal);
            const Fixed rn2A = CrossVV(vcp2.Ra, normal);
            const Fixed rn2B = CrossVV(vcp2.Rb, normal);
            const Fixed k11 = mA + mB + iA * rn1A * rn1A + iB * rn1B * rn1B;
            const Fixed k22 = mA + mB + iA * rn2A * rn2A + iB * rn2B * rn2B;
            // The coupling between the points: how much an impulse at one changes the normal speed
            // at the other.
            const Fixed k12 = mA + mB + iA * rn1A * rn2A + iB * rn1B * rn2B;
            // Accepts the 2x2 matrix only if it can be inverted with usable precision. With k11 =
            // k22 = 2 and k12 = 1 the determinant is 3, and 4 < 3000 passes. With k12 = 2 the
            // points are redundant, the determinant is 0 and the test fails.
            if (k11 * k11 < Fixed(1000) * (k11 * k22 - k12 * k12)) {
                vc.K.Ex = FixedVector2(k11, k12);
                vc.K.Ey = FixedVector2(k12, k22);
                vc.NormalMass = vc.K.GetInverse();
            } else {
                // One point is enough when the two are nearly dependent. From here on the second
                // is not warm-started, solved or stored, though position solving still sees it.
                vc.PointCount = 1;
            }
        }
    }
}

// Applies the impulses prepared by Setup before the first iteration. They are already counted in
// the totals, so leaving this out while the totals are nonzero would make the later clamps work
// from impulses that were never applied.
void ContactSolver::WarmStart() {
    for (int i = 0; i < _contactCount; ++i) {
        const ContactVelocityConstraint& vc = VelocityConstraints[static_cast<size_t>(i)];
        const int indexA = vc.IndexA;
        const int indexB = vc.IndexB;
        const Fixed mA = vc.InvMassA, iA = vc.InvIa, mB = vc.InvMassB, iB = vc.InvIb;
        const int pointCount = vc.PointCount;
        FixedVector2 vA = _velocities[indexA].V;
        Fixed wA = _velocities[indexA].W;
        FixedVector2 vB = _velocities[indexB].V;
        Fixed wB = _velocities[indexB].W;
        const FixedVector2 normal = vc.Normal;
        const FixedVector2 tangent(normal.y, -normal.x);
        for (int j = 0; j < pointCount; ++j) {
            const VelocityConstraintPoint& vcp = vc.Points[j];
            const FixedVector2 P = vcp.NormalImpulse * normal + vcp.TangentImpulse * tangent;
            // A takes the impulse negated and B takes it as is, so a positive normal impulse
            // drives the bodies apart and total momentum is unchanged.
            wA -= iA * CrossVV(vcp.Ra, P);
            vA -= mA * P;
            wB += iB * CrossVV(vcp.Rb, P);
            vB += mB * P;
        }
        _velocities[indexA].V = vA;
        _velocities[indexA].W = wA;
        _velocities[indexB].V = vB;
        _velocities[indexB].W = wB;
    }
}

// One pass over all contacts; repeated calls converge, because the accumulated impulses stay in
// the constraints between calls.
void ContactSolver::SolveVelocityConstraints() {
    for (int i = 0; i < _contactCount; ++i) {
        ContactVelocityConstraint& vc = VelocityConstraints[static_cast<size_t>(i)];
        const int indexA = vc.IndexA;
        const int indexB = vc.IndexB;
        const Fixed mA = vc.InvMassA, iA = vc.InvIa, mB = vc.InvMassB, iB = vc.InvIb;
        const int pointCount = vc.PointCount;
        FixedVector2 vA = _velocities[indexA].V;
        Fixed wA = _velocities[indexA].W;
        FixedVector2 vB = _velocities[indexB].V;
        Fixed wB = _velocities[indexB].W;
        const FixedVector2 normal = vc.Normal;
        const FixedVector2 tangent(normal.y, -normal.x);
        const Fixed friction = vc.Friction;

        // Friction goes first so that the normal part has the last word, as keeping bodies apart
        // matters more than stopping a slide.
        for (int j = 0; j < pointCount; ++j) {
            VelocityConstraintPoint& vcp = vc.Points[j];
            const FixedVector2 dv = vB + CrossSV(wB, vcp.Rb) - vA - CrossSV(wA, vcp.Ra);
            // Subtracting TangentSpeed makes the surfaces settle at that relative speed instead of
            // at rest, as on a conveyor belt.
            const Fixed vt = FixedVector2::Dot(dv, tangent) - vc.TangentSpeed;
            Fixed lambda = vcp.TangentMass * (-vt);
            // The limit follows the normal impulse accumulated so far, and the clamp acts on the
            // total. With friction 0.5 and normal impulse 4 the limit is 2; a total of 1.5 with a
            // step of 1 becomes 2, so only 0.5 is applied.
            const Fixed maxFriction = friction * vcp.NormalImpulse;
            const Fixed newImpulse = ClampF(vcp.TangentImpulse + lambda, -maxFriction, maxFriction);
            lambda = newImpulse - vcp.TangentImpulse;
            vcp.TangentImpulse = newImpulse;
            const FixedVector2 P = lambda * tangent;
            vA -= mA * P;
            wA -= iA * CrossVV(vcp.Ra, P);
            vB += mB * P;
            wB += iB * CrossVV(vcp.Rb, P);
        }

        if (pointCount == 1) {
            VelocityConstraintPoint& vcp = vc.Points[0];
            const FixedVector2 dv = vB + CrossSV(wB, vcp.Rb) - vA - CrossSV(wA, vcp.Ra);
            const Fixed vn = FixedVector2::Dot(dv, normal);
            Fixed lambda = -vcp.NormalMass * (vn - vcp.VelocityBias);
            // The total may not go below zero, since a contact cannot pull, but a single step may
            // be negative and take back an earlier push. A total of 3 with a step of -5 becomes 0,
            // so -3 is applied.
            const Fixed newImpulse = Max(vcp.NormalImpulse + lambda, Fixed(0));
            lambda = newImpulse - vcp.NormalImpulse;
            vcp.NormalImpulse = newImpulse;
            const FixedVector2 P = lambda * normal;
            vA -= mA * P;
            wA -= iA * CrossVV(vcp.Ra, P);
            vB += mB * P;
            wB += iB * CrossVV(vcp.Rb, P);
        } else {
            VelocityConstraintPoint& cp1 = vc.Points[0];
            VelocityConstraintPoint& cp2 = vc.Points[1];
            // Solves both normal impulses together. The new totals x must satisfy x >= 0 and K * x
            // + b >= 0, and at each point one of the two must be zero: either it pushes or it
            // separates.
            const FixedVector2 a(cp1.NormalImpulse, cp2.NormalImpulse);
            FixedVector2 dv1 = vB + CrossSV(wB, cp1.Rb) - vA - CrossSV(wA, cp1.Ra);
            FixedVector2 dv2 = vB + CrossSV(wB, cp2.Rb) - vA - CrossSV(wA, cp2.Ra);
            Fixed vn1 = FixedVector2::Dot(dv1, normal);
            Fixed vn2 = FixedVector2::Dot(dv2, normal);
            FixedVector2 b(vn1 - cp1.VelocityBias, vn2 - cp2.VelocityBias);
            // Removes the effect of the old totals, so that x is a total and not a step. With K =
            // (2, 1; 1, 2), old totals (1, 1), normal speeds (-3, -3) and no bias, b is (-6, -6).
            b -= MathUtils::Mul(vc.K, a);

            // Applies only the difference from the old totals, then records the new ones. In the
            // example above x is (2, 2), so each point gets 1 more, which raises each normal speed
            // by 3 to zero.
            auto apply = [&](FixedVector2 x) {
                const FixedVector2 d = x - a;
                const FixedVector2 P1 = d.x * normal;
                const FixedVector2 P2 = d.y * normal;
                vA -= mA * (P1 + P2);
                wA -= iA * (CrossVV(cp1.Ra, P1) + CrossVV(cp2.Ra, P2));
                vB += mB * (P1 + P2);
                wB += iB * (CrossVV(cp1.Rb, P1) + CrossVV(cp2.Rb, P2));
                cp1.NormalImpulse = x.x;
                cp2.NormalImpulse = x.y;
            };

            // Not an iteration: every path ends in a break, and the loop only gives the four cases
            // a common exit. The first case that meets all conditions is used.
            for (;;) {
                // Case 1: both points push and both reach their target speed.
                FixedVector2 x = -MathUtils::Mul(vc.NormalMass, b);
                if (x.x >= Fixed(0) && x.y >= Fixed(0)) {
                    apply(x);
                    break;
                }
                // Case 2: only the first point pushes. With the same K and b = (-4, 1), case 1
                // gives (3, -2) and is refused; here x is (2, 0) and the second speed is 1 * 2 + 1
                // = 3, so it is accepted.
                x.x = -cp1.NormalMass * b.x;
                x.y = Fixed(0);
                vn1 = Fixed(0);
                vn2 = vc.K.Ex.y * x.x + b.y;
                if (x.x >= Fixed(0) && vn2 >= Fixed(0)) {
                    apply(x);
                    break;
                }
                // Case 3 mirrors case 2: b = (1, -4) leads to x = (0, 2).
                x.x = Fixed(0);
                x.y = -cp2.NormalMass * b.y;
                vn1 = vc.K.Ey.x * x.y + b.x;
                vn2 = Fixed(0);
                if (x.y >= Fixed(0) && vn1 >= Fixed(0)) {
                    apply(x);
                    break;
                }
                // Case 4: neither point pushes, which holds when b alone is not negative at either
                // point, as for (1, 1). Old totals are then taken back in full.
                x = FixedVector2();
                vn1 = b.x;
                vn2 = b.y;
                if (vn1 >= Fixed(0) && vn2 >= Fixed(0)) {
                    apply(x);
                    break;
                }
                // No case fitted, which rounding can cause. Velocity and normal totals keep their
                // values from before the block step.
                break;
            }
        }
        _velocities[indexA].V = vA;
        _velocities[indexA].W = wA;
        _velocities[indexB].V = vB;
        _velocities[indexB].W = wB;
    }
}

// Saves the totals in the contacts' manifolds, where a later Setup can pick them up for warm
// starting. It must run after the last velocity pass and before Reset, which drops the contact
// array.
void ContactSolver::StoreImpulses() {
    for (int i = 0; i < _contactCount; ++i) {
        const ContactVelocityConstraint& vc = VelocityConstraints[static_cast<size_t>(i)];
        if (i + 4 < _contactCount) __builtin_prefetch(&_contacts[i + 4]->Manifold, 1);
        Collision::Collider::Manifold& manifold = _contacts[vc.ContactIndex]->Manifold;
        for (int j = 0; j < vc.PointCount; ++j) {
            manifold.Points[j].NormalImpulse = vc.Points[j].NormalImpulse;
            manifold.Points[j].TangentImpulse = vc.Points[j].TangentImpulse;
        }
    }
}

// Recomputes one contact point from the current transforms, leaving Normal pointing from A to B
// and Separation negative on overlap. Circles have a single point, so index is ignored for them.
void PositionSolverManifold::Initialize(const ContactPositionConstraint& pc, const Transform& xfA, const Transform& xfB, int index) {
    switch (pc.Type) {
        case Collision::Collider::ManifoldType::Circles: {
            const FixedVector2 pointA = Apply(xfA, pc.LocalPoint);
            const FixedVector2 pointB = Apply(xfB, pc.LocalPoints[0]);
            Normal = FixedVector2::Normalize(pointB - pointA);
            Point = Fixed::Half() * (pointA + pointB);
            // Distance between the centers less both radii: centers 1.5 apart with radii of 1 each
            // give -0.5.
            Separation = FixedVector2::Dot(pointB - pointA, Normal) - pc.RadiusA - pc.RadiusB;
            break;
        }
        case Collision::Collider::ManifoldType::FaceA: {
            Normal = MathUtils::Mul(xfA.Rotation, pc.LocalNormal);
            const FixedVector2 planePoint = Apply(xfA, pc.LocalPoint);
            const FixedVector2 clipPoint = Apply(xfB, pc.LocalPoints[index]);
            // The depth of B's clip point behind A's face, measured along the face normal, with
            // both radii taken off.
            Separation = FixedVector2::Dot(clipPoint - planePoint, Normal) - pc.RadiusA - pc.RadiusB;
            Point = clipPoint;
            break;
        }
        case Collision::Collider::ManifoldType::FaceB: {
            Normal = MathUtils::Mul(xfB.Rotation, pc.LocalNormal);
            const FixedVector2 planePoint = Apply(xfB, pc.LocalPoint);
            const FixedVector2 clipPoint = Apply(xfA, pc.LocalPoints[index]);
            Separation = FixedVector2::Dot(clipPoint - planePoint, Normal) - pc.RadiusA - pc.RadiusB;
            Point = clipPoint;
            // The separation above needs the outward normal of B's face, so the flip to the A-to-B
            // direction has to wait until it has been measured.
            Normal = -Normal;
            break;
        }
    }
}

namespace {
// Shared body of both position solvers. It shifts centers and angles directly and leaves
// velocities alone, so removing overlap adds no speed. The result tells whether the deepest
// separation met in this pass is within tolerance; the two toi indices are read only when Toi is
// true.
template <bool Toi>
bool SolvePositions(std::vector<ContactPositionConstraint>& constraints, int count, Position* positions, int toiIndexA,
                    int toiIndexB) {
    Fixed minSeparation = Fixed(0);
    const Fixed baumgarte = Toi ? Settings::ToiBaumgarte : Settings::Baumgarte;
    for (int i = 0; i < count; ++i) {
        const ContactPositionConstraint& pc = constraints[static_cast<size_t>(i)];
        const int indexA = pc.IndexA;
        const int indexB = pc.IndexB;
        const FixedVector2 localCenterA = pc.LocalCenterA;
        const FixedVector2 localCenterB = pc.LocalCenterB;
        Fixed mA = pc.InvMassA, iA = pc.InvIa, mB = pc.InvMassB, iB = pc.InvIb;
        // Only the two named bodies may move here. Zero inverse mass and inertia make any other
        // body behave as immovable.
        if (Toi) {
            mA = Fixed(0);
            iA = Fixed(0);
            if (indexA == toiIndexA || indexA == toiIndexB) {
                mA = pc.InvMassA;
                iA = pc.InvIa;
            }
            mB = Fixed(0);
            iB = Fixed(0);
            if (indexB == toiIndexA || indexB == toiIndexB) {
                mB = pc.InvMassB;
                iB = pc.InvIb;
            }
        }
        FixedVector2 cA = positions[indexA].Center;
        Fixed aA = positions[indexA].Angle;
        FixedVector2 cB = positions[indexB].Center;
        Fixed aB = positions[indexB].Angle;

        for (int j = 0; j < pc.PointCount; ++j) {
            // Rebuilt for each point, because correcting the previous point has just moved the
            // centers and angles.
            const Transform xfA = BodyTransform(cA, aA, localCenterA, pc.RotateA);
            const Transform xfB = BodyTransform(cB, aB, localCenterB, pc.RotateB);

            PositionSolverManifold psm;
            psm.Initialize(pc, xfA, xfB, j);
            const FixedVector2 normal = psm.Normal;
            const FixedVector2 point = psm.Point;
            const Fixed separation = psm.Separation;
            const FixedVector2 rA = point - cA;
            const FixedVector2 rB = point - cB;
            // Records the separation before this point is corrected, so the pass that removes the
            // last deep overlap can still return false.
            minSeparation = Min(minSeparation, separation);
            // Takes out a fraction of the overlap beyond the slop, limited per step, and never
            // pulls bodies together. If the factor were 0.2 and the slop 0.01, a separation of
            // -0.06 would give C = -0.01, while -0.005 would give 0. The overlap left over keeps
            // the contact touching.
            const Fixed C = ClampF(baumgarte * (separation + Settings::LinearSlop), -Settings::MaxLinearCorrection, Fixed(0));
            const Fixed rnA = CrossVV(rA, normal);
            const Fixed rnB = CrossVV(rB, normal);
            const Fixed K = mA + mB + iA * rnA * rnA + iB * rnB * rnB;
            // C is zero or negative, so the impulse pushes apart or does nothing. When neither
            // body can move, K is 0 and the division is skipped.
            const Fixed impulse = K > Fixed(0) ? -C / K : Fixed(0);
            const FixedVector2 P = impulse * normal;
            cA -= mA * P;
            aA -= iA * CrossVV(rA, P);
            cB += mB * P;
            aB += iB * CrossVV(rB, P);
        }
        positions[indexA].Center = cA;
        positions[indexA].Angle = aA;
        positions[indexB].Center = cB;
        positions[indexB].Angle = aB;
    }
    // Correction stops at one slop of overlap, so the accepted depth has to lie beyond that or the
    // goal might never be met. The time-of-impact form is stricter, with 1.5 slops against 3.
    if (Toi) return minSeparation >= (Fixed(-15) / Fixed(10)) * Settings::LinearSlop;
    return minSeparation >= Fixed(-3) * Settings::LinearSlop;
}
}  // namespace

bool ContactSolver::SolvePositionConstraints() {
    // The -1 values are placeholders that this instantiation does not read.
    return SolvePositions<false>(PositionConstraints, _contactCount, _positions, -1, -1);
}

// Both arguments are island indices, compared with IndexA and IndexB of each constraint.
bool ContactSolver::SolveTOIPositionConstraints(int toiIndexA, int toiIndexB) {
    return SolvePositions<true>(PositionConstraints, _contactCount, _positions, toiIndexA, toiIndexB);
}

// The pointed-to arrays belong to the caller and are not freed. The constraint vectors keep their
// storage for the next Setup, and the zero count turns the solver loops into no-ops until then.
void ContactSolver::Reset() {
    _contactCount = 0;
    _contacts = nullptr;
    _positions = nullptr;
    _velocities = nullptr;
}

}  // namespace Ostrel::Physics2D::Dynamics::Contacts
