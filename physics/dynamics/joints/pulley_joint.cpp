/*
 * Links two bodies through an idealised rope over two fixed ground points, keeping lengthA + ratio
 * * lengthB constant. Each solver stage reduces the link to one scalar impulse along the two rope
 * directions, scaled by the ratio on B's side. Velocity initialisation caches directions, arms and
 * effective mass and must precede the velocity iterations, which accumulate the impulse for warm
 * starting. The position pass rebuilds that geometry from current poses and corrects the length
 * error directly.
 */
#include "physics/dynamics/joints/pulley_joint.h"

#include "physics/dynamics/joints/joint_math.h"

namespace Ostrel::Physics2D::Dynamics::Joints {

using namespace Detail;

void PulleyJointDef::Initialize(std::shared_ptr<Body> bA, std::shared_ptr<Body> bB, FixedVector2 groundA,
                                FixedVector2 groundB, FixedVector2 anchorA, FixedVector2 anchorB, Fixed ratio) {
    BodyA = std::move(bA);
    BodyB = std::move(bB);
    GroundAnchorA = groundA;
    GroundAnchorB = groundB;
    // Anchors arrive in world space and are stored in each body's frame. The lengths below use the
    // world points, so the present pose becomes the rest state.
    LocalAnchorA = BodyA->GetLocalPoint(anchorA);
    LocalAnchorB = BodyB->GetLocalPoint(anchorB);
    LengthA = (anchorA - groundA).Length();
    LengthB = (anchorB - groundB).Length();
    Ratio = ratio;
}

PulleyJoint::PulleyJoint(const PulleyJointDef& def) : TwoBodyJoint(def) {
    _groundAnchorA = def.GroundAnchorA;
    _groundAnchorB = def.GroundAnchorB;
    LocalAnchorA = def.LocalAnchorA;
    LocalAnchorB = def.LocalAnchorB;
    _lengthA = def.LengthA;
    _lengthB = def.LengthB;
    _ratio = def.Ratio;
    // The conserved total. Lengths 3 and 4 with ratio 2 give 11; if side A grows to 5, side B must
    // shrink to 3.
    _constant = def.LengthA + _ratio * def.LengthB;
}

Fixed PulleyJoint::GetCurrentLengthA() const { return (BodyA->GetWorldPoint(LocalAnchorA) - _groundAnchorA).Length(); }
Fixed PulleyJoint::GetCurrentLengthB() const { return (BodyB->GetWorldPoint(LocalAnchorB) - _groundAnchorB).Length(); }

void PulleyJoint::InitVelocityConstraints(SolverData& data) {
    CacheBodies();

    const FixedVector2 cA = data.Positions[_indexA].Center;
    const Fixed aA = data.Positions[_indexA].Angle;
    FixedVector2 vA = data.Velocities[_indexA].V;
    Fixed wA = data.Velocities[_indexA].W;
    const FixedVector2 cB = data.Positions[_indexB].Center;
    const Fixed aB = data.Positions[_indexB].Angle;
    FixedVector2 vB = data.Velocities[_indexB].V;
    Fixed wB = data.Velocities[_indexB].W;
    const Common::Rotation qA(aA), qB(aB);

    _rA = Rotate(qA, LocalAnchorA - _localCenterA);
    _rB = Rotate(qB, LocalAnchorB - _localCenterB);
    _uA = cA + _rA - _groundAnchorA;
    _uB = cB + _rB - _groundAnchorB;
    const Fixed lengthA = _uA.Length();
    const Fixed lengthB = _uB.Length();
    // Turns the rope vector into a unit direction. A very short rope has no reliable direction and
    // would mean dividing by nearly zero, so the vector becomes zero and that side receives no
    // impulse.
    if (lengthA > Fixed(10) * Settings::LinearSlop) _uA = _uA * (Fixed(1) / lengthA); else _uA = FixedVector2();
    if (lengthB > Fixed(10) * Settings::LinearSlop) _uB = _uB * (Fixed(1) / lengthB); else _uB = FixedVector2();

    const Fixed ruA = Cross(_rA, _uA);
    const Fixed ruB = Cross(_rB, _uB);
    const Fixed mA = _invMassA + _invIa * ruA * ruA;
    const Fixed mB = _invMassB + _invIb * ruB * ruB;
    // The ratio is squared because it scales both the impulse on B and B's share of the length
    // rate; a ratio of 2 weights B's response by 4.
    _mass = mA + _ratio * _ratio * mB;
    // Two bodies that cannot respond give zero, which is kept and yields a zero impulse.
    if (_mass > Fixed(0)) _mass = Fixed(1) / _mass;

    if (data.Step.WarmStarting) {
        _impulse = _impulse * data.Step.DtRatio;
        // The directions point from ground to body, so a positive impulse pulls both bodies toward
        // their ground points.
        const FixedVector2 PA = -_impulse * _uA;
        const FixedVector2 PB = (-_ratio * _impulse) * _uB;
        vA += _invMassA * PA;
        wA += _invIa * Cross(_rA, PA);
        vB += _invMassB * PB;
        wB += _invIb * Cross(_rB, PB);
    } else {
        _impulse = Fixed(0);
    }
    StoreVelocities(data, vA, wA, vB, wB);
}

void PulleyJoint::SolveVelocityConstraints(SolverData& data) {
    FixedVector2 vA, vB;
    Fixed wA, wB;
    LoadVelocities(data, vA, wA, vB, wB);
    const FixedVector2 vpA = vA + Cross(wA, _rA);
    const FixedVector2 vpB = vB + Cross(wB, _rB);
    // Rate of change of constant - lengthA - ratio * lengthB. With ratio 2, A moving out at 2
    // while B moves in at 1 gives -2 + 2 = 0, so no impulse is needed.
    const Fixed Cdot = -FixedVector2::Dot(_uA, vpA) - _ratio * FixedVector2::Dot(_uB, vpB);
    const Fixed impulse = -_mass * Cdot;
    // The total is not clamped and may take either sign, so the link resists shortening of the
    // combined length as well as stretching.
    _impulse += impulse;
    const FixedVector2 PA = -impulse * _uA;
    const FixedVector2 PB = (-_ratio * impulse) * _uB;
    vA += _invMassA * PA;
    wA += _invIa * Cross(_rA, PA);
    vB += _invMassB * PB;
    wB += _invIb * Cross(_rB, PB);
    StoreVelocities(data, vA, wA, vB, wB);
}

bool PulleyJoint::SolvePositionConstraints(SolverData& data) {
    FixedVector2 cA, cB;
    Fixed aA, aB;
    LoadPositions(data, cA, aA, cB, aB);
    const Common::Rotation qA(aA), qB(aB);

    // The cached _rA, _uA and _mass describe the pose at the start of the step, so local copies
    // are computed from the positions as they are now.
    const FixedVector2 rA = Rotate(qA, LocalAnchorA - _localCenterA);
    const FixedVector2 rB = Rotate(qB, LocalAnchorB - _localCenterB);
    FixedVector2 uA = cA + rA - _groundAnchorA;
    FixedVector2 uB = cB + rB - _groundAnchorB;
    const Fixed lengthA = uA.Length();
    const Fixed lengthB = uB.Length();
    if (lengthA > Fixed(10) * Settings::LinearSlop) uA = uA * (Fixed(1) / lengthA); else uA = FixedVector2();
    if (lengthB > Fixed(10) * Settings::LinearSlop) uB = uB * (Fixed(1) / lengthB); else uB = FixedVector2();

    const Fixed ruA = Cross(rA, uA);
    const Fixed ruB = Cross(rB, uB);
    const Fixed mA = _invMassA + _invIa * ruA * ruA;
    const Fixed mB = _invMassB + _invIb * ruB * ruB;
    Fixed mass = mA + _ratio * _ratio * mB;
    if (mass > Fixed(0)) mass = Fixed(1) / mass;

    // Negative when the rope is too long. A constant of 11, ratio 2 and lengths 5 and 3.5 give 11
    // - 5 - 7 = -1, hence a positive impulse that draws both bodies in.
    const Fixed C = _constant - lengthA - _ratio * lengthB;
    const Fixed linearError = Abs(C);
    const Fixed impulse = -mass * C;
    const FixedVector2 PA = -impulse * uA;
    const FixedVector2 PB = (-_ratio * impulse) * uB;
    cA += _invMassA * PA;
    aA += _invIa * Cross(rA, PA);
    cB += _invMassB * PB;
    aB += _invIb * Cross(rB, PB);
    StorePositions(data, cA, aA, cB, aB);
    // Tests the error found before this correction, so a pass that fixes a large error still
    // returns false and the next one confirms it.
    return linearError < Settings::LinearSlop;
}

void PulleyJoint::Dump() {
    using Common::DumpLogger;
    DumpLogger::Log("  PulleyJointDef jd;");
    DumpLogger::Log("  jd.bodyA = bodies[" + std::to_string(BodyA->IslandIndex) + "];");
    DumpLogger::Log("  jd.bodyB = bodies[" + std::to_string(BodyB->IslandIndex) + "];");
    DumpLogger::Log("  jd.collideConnected = bool(" + Bool(CollideConnected) + ");");
    DumpLogger::Log("  jd.groundAnchorA.Set(" + DumpNumber(_groundAnchorA.x) + ", " + DumpNumber(_groundAnchorA.y) + ");");
    DumpLogger::Log("  jd.groundAnchorB.Set(" + DumpNumber(_groundAnchorB.x) + ", " + DumpNumber(_groundAnchorB.y) + ");");
    DumpLogger::Log("  jd.localAnchorA.Set(" + DumpNumber(LocalAnchorA.x) + ", " + DumpNumber(LocalAnchorA.y) + ");");
    DumpLogger::Log("  jd.localAnchorB.Set(" + DumpNumber(LocalAnchorB.x) + ", " + DumpNumber(LocalAnchorB.y) + ");");
    // Logs the lengths given at setup, not the current ones, so that a joint rebuilt from the text
    // has the same rope total.
    DumpLogger::Log("  jd.lengthA = " + DumpNumber(_lengthA) + ";");
    DumpLogger::Log("  jd.lengthB = " + DumpNumber(_lengthB) + ";");
    DumpLogger::Log("  jd.ratio = " + DumpNumber(_ratio) + ";");
    DumpLogger::Log("  joints[" + std::to_string(Index) + "] = m_world.CreateJoint(&jd);");
}

}  // namespace Ostrel::Physics2D::Dynamics::Joints
