// ContactSolver: sequential impulses over the touching contacts of one
// island, with warm starting, restitution, friction and the two-point block
// solver, plus the position (and time-of-impact position) correction. Its
// constraint arrays are reused between solves, so a steady step allocates
// nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "physics/dynamics/contacts/contact.h"
#include "physics/dynamics/world_callbacks.h"

namespace Ostrel::Physics2D::Dynamics::Contacts {

struct ContactSolverDef {
    TimeStep Step;
    int32_t ContactCount = 0;
    Contact** Contacts = nullptr;
    Position* Positions = nullptr;
    Velocity* Velocities = nullptr;
};

struct VelocityConstraintPoint {
    Fixed NormalImpulse;
    Fixed NormalMass;
    FixedVector2 Ra;
    FixedVector2 Rb;
    Fixed TangentImpulse;
    Fixed TangentMass;
    Fixed VelocityBias;
};

struct ContactVelocityConstraint {
    Common::FixedArray2<VelocityConstraintPoint> Points;
    int32_t ContactIndex = 0;
    Fixed Friction;
    int32_t IndexA = 0;
    int32_t IndexB = 0;
    Fixed InvIa;
    Fixed InvIb;
    Fixed InvMassA;
    Fixed InvMassB;
    Common::Matrix2x2 K;
    Common::Matrix2x2 NormalMass;
    FixedVector2 Normal;
    int32_t PointCount = 0;
    Fixed Restitution;
    Fixed Threshold;
    Fixed TangentSpeed;
};

struct ContactPositionConstraint {
    Common::FixedArray2<FixedVector2> LocalPoints;
    int32_t IndexA = 0;
    int32_t IndexB = 0;
    Fixed InvIa;
    Fixed InvIb;
    Fixed InvMassA;
    Fixed InvMassB;
    FixedVector2 LocalCenterA;
    FixedVector2 LocalCenterB;
    FixedVector2 LocalNormal;
    FixedVector2 LocalPoint;
    int32_t PointCount = 0;
    Fixed RadiusA;
    Fixed RadiusB;
    Collision::Collider::ManifoldType Type = Collision::Collider::ManifoldType::Circles;
    // False when every vector this contact turns by the body's rotation is
    // zero (a centred circle): the product is zero whatever the angle, so the
    // sine and cosine are not needed.
    bool RotateA = true;
    bool RotateB = true;
};

struct PositionSolverManifold {
    FixedVector2 Normal;
    FixedVector2 Point;
    Fixed Separation;
    void Initialize(const ContactPositionConstraint& pc, const Common::Transform& xfA, const Common::Transform& xfB, int index);
};

class ContactSolver {
public:
    std::vector<ContactPositionConstraint> PositionConstraints;
    std::vector<ContactVelocityConstraint> VelocityConstraints;

    void Setup(const ContactSolverDef& def);
    void InitializeVelocityConstraints();
    void WarmStart();
    void SolveVelocityConstraints();
    void StoreImpulses();
    bool SolvePositionConstraints();
    bool SolveTOIPositionConstraints(int toiIndexA, int toiIndexB);
    void Reset();

private:
    TimeStep _step;
    int32_t _contactCount = 0;
    Contact** _contacts = nullptr;
    Position* _positions = nullptr;
    Velocity* _velocities = nullptr;
};

}  // namespace Ostrel::Physics2D::Dynamics::Contacts
