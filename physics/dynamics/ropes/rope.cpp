/*
 * Simulates a chain of point masses by predicting positions from velocities and then moving the
 * points until segment lengths and bends fit. Create lays out the points and builds one stretch
 * constraint per neighbouring pair and one bend constraint per three points in a row, and
 * SetTuning turns frequencies into spring constants for them. Step integrates velocities, runs the
 * solvers chosen by the tuning and takes the final velocities from the distance each point really
 * moved. The position solvers write straight into the shared point array, so each constraint sees
 * the corrections of those before it, and more iterations bring the constraints closer together.
 */
#include "physics/dynamics/ropes/rope.h"

#include "platform/base/errors.h"

namespace Ostrel::Physics2D::Ropes {

using Common::MathUtils;

namespace {
Fixed Cross(FixedVector2 a, FixedVector2 b) { return MathUtils::Cross(a, b); }
Fixed Dot(FixedVector2 a, FixedVector2 b) { return FixedVector2::Dot(a, b); }
FixedVector2 Skew(FixedVector2 v) { return Common::MathExtensions::Skew(v); }
// Normalises v and returns its former length (0 and unchanged below Epsilon).
Fixed Normalize(FixedVector2& v) { return Common::MathExtensions::Normalize2(v); }

// Gradients of the bend angle with respect to the three points. Valid stays false when they could
// not be computed, and callers then skip the constraint.
struct BendJacobian {
    FixedVector2 J1, J2, J3;
    bool Valid = false;
};

// Derives the angle's gradients from the two segment vectors. The three results add up to zero, so
// shifting all points together leaves the angle alone. With d1 = d2 = (1, 0), both squared lengths
// 1 and Skew turning (1, 0) into (0, 1), they are (0, 1), (0, -2) and (0, 1). The squared lengths
// are passed separately so that callers can use rest lengths instead of current ones.
BendJacobian Jacobian(FixedVector2 d1, FixedVector2 d2, Fixed L1sqr, Fixed L2sqr) {
    BendJacobian j;
    // A segment without length has no direction and would cause a division by zero below. Testing
    // the product also rejects two tiny lengths whose product rounds to zero in fixed point.
    if (L1sqr * L2sqr == Fixed(0)) return j;
    const FixedVector2 Jd1 = (-Fixed(1) / L1sqr) * Skew(d1);
    const FixedVector2 Jd2 = (Fixed(1) / L2sqr) * Skew(d2);
    j.J1 = -Jd1;
    j.J2 = Jd1 - Jd2;
    j.J3 = Jd2;
    j.Valid = true;
    return j;
}
}  // namespace

// Both checks come before the first store, so a call that throws leaves an existing rope as it
// was. The arrays are refilled from scratch, which lets the same object be created again.
void Rope::Create(const RopeDef& def) {
    // Three points are the fewest that give a bend constraint (n - 2 = 1). Zero and negative
    // counts also stop here, before Count is cast to an unsigned size.
    if (def.Count < 3) throw Corvane::Platform::ArgumentException("A rope needs at least 3 points.", "Count");
    // Longer arrays are accepted; entries beyond Count are ignored.
    if (def.Vertices.size() < static_cast<size_t>(def.Count) || def.Masses.size() < static_cast<size_t>(def.Count))
        throw Corvane::Platform::ArgumentException("Vertices and Masses must hold Count entries.", "Count");
    _position = def.Position;
    _count = def.Count;
    const size_t n = static_cast<size_t>(_count);
    _bindPositions.assign(n, FixedVector2());
    _ps.assign(n, FixedVector2());
    _p0s.assign(n, FixedVector2());
    _vs.assign(n, FixedVector2());
    _invMasses.assign(n, Fixed(0));
    for (size_t i = 0; i < n; ++i) {
        // Stored without the rope's offset, so that Reset and the pinned points in Step can add
        // whatever position they are given.
        _bindPositions[i] = def.Vertices[i];
        _ps[i] = def.Vertices[i] + _position;
        _p0s[i] = def.Vertices[i] + _position;
        const Fixed m = def.Masses[i];
        // A mass of 0 or less becomes inverse mass 0, which marks the point as pinned: the solvers
        // scale every correction by this value. A mass of 4 gives 0.25.
        _invMasses[i] = m > Fixed(0) ? Fixed(1) / m : Fixed(0);
    }

    // n points make n - 1 segments and n - 2 bends; 5 points give 4 and 3.
    _stretchConstraints.assign(n - 1, RopeStretch{});
    for (size_t i = 0; i + 1 < n; ++i) {
        RopeStretch& c = _stretchConstraints[i];
        c.I1 = static_cast<int32_t>(i);
        c.I2 = static_cast<int32_t>(i + 1);
        // The distance at creation becomes the rest length the stretch solvers restore.
        c.L = FixedVector2::Distance(_ps[i], _ps[i + 1]);
        c.InvMass1 = _invMasses[i];
        c.InvMass2 = _invMasses[i + 1];
    }

    _bendConstraints.assign(n - 2, RopeBend{});
    for (size_t i = 0; i + 2 < n; ++i) {
        RopeBend& c = _bendConstraints[i];
        const FixedVector2 p1 = _ps[i], p2 = _ps[i + 1], p3 = _ps[i + 2];
        c.I1 = static_cast<int32_t>(i);
        c.I2 = static_cast<int32_t>(i + 1);
        c.I3 = static_cast<int32_t>(i + 2);
        c.InvMass1 = _invMasses[i];
        c.InvMass2 = _invMasses[i + 1];
        c.InvMass3 = _invMasses[i + 2];
        c.L1 = FixedVector2::Distance(p1, p2);
        c.L2 = FixedVector2::Distance(p2, p3);
        const FixedVector2 e1 = p2 - p1;
        const FixedVector2 e2 = p3 - p2;
        const BendJacobian j = Jacobian(e1, e2, e1.LengthSquared(), e2.LengthSquared());
        // Coincident neighbours have no usable angle. The remaining fields keep their defaults for
        // this constraint.
        if (!j.Valid) continue;
        // The bend's response to a unit impulse in the starting shape. A straight run with unit
        // masses and unit segments gives 1 + 4 + 1 = 6. The angle solvers use it when
        // FixedEffectiveMass is set, and SolveBendPbdAngle also falls back on it.
        c.InvEffectiveMass = c.InvMass1 * Dot(j.J1, j.J1) + c.InvMass2 * Dot(j.J2, j.J2) + c.InvMass3 * Dot(j.J3, j.J3);
        const FixedVector2 r = p3 - p1;
        const Fixed rr = r.LengthSquared();
        // When the first and third point coincide there is no line to project onto, and the
        // weights below would divide by zero.
        if (rr == Fixed(0)) continue;
        // Weights of the outer points that give the middle point's projection onto the line
        // between them; they add up to 1 because e1 + e2 = r. For points at 0, 1 and 4 on a line,
        // e1 = 3 short of r = 4: the weights are 12/16 = 0.75 and 4/16 = 0.25, and 0.25 * 4 = 1 is
        // the middle point again.
        c.Alpha1 = Dot(e2, r) / rr;
        c.Alpha2 = Dot(e1, r) / rr;
    }
    _gravity = def.Gravity;
    // Has to come last, as it reads the rest lengths and inverse masses filled in above.
    SetTuning(def.Tuning);
}

// Recomputes each constraint's Spring and Damper without touching positions or velocities, so
// tuning can change between steps. The XPBD solvers read these values; ApplyBendForces derives its
// own from the current shape.
void Rope::SetTuning(const RopeTuning& tuning) {
    _tuning = tuning;
    // Cycles per second to radians per second: 1 Hz becomes about 6.28.
    const Fixed bendOmega = (Fixed(2) * Settings::Pi) * _tuning.BendHertz;
    for (RopeBend& c : _bendConstraints) {
        const Fixed L1sqr = c.L1 * c.L1;
        const Fixed L2sqr = c.L2 * c.L2;
        // A zero Spring makes SolveBendXpbdAngle skip this constraint, and the divisions by L1 and
        // L2 below are avoided.
        if (L1sqr * L2sqr == Fixed(0)) {
            c.Spring = Fixed(0);
            c.Damper = Fixed(0);
            continue;
        }
        // Size of the middle point's gradient when the rope is straight; the outer ones are 1 / L1
        // and 1 / L2. Unit lengths and unit masses give sum = 1 + 2 * 2 + 1 = 6.
        const Fixed J2 = Fixed(1) / c.L1 + Fixed(1) / c.L2;
        const Fixed sum = c.InvMass1 / L1sqr + c.InvMass2 * J2 * J2 + c.InvMass3 / L2sqr;
        // Reached when all three points are pinned: nothing can move, and there is no effective
        // mass to compute.
        if (sum == Fixed(0)) {
            c.Spring = Fixed(0);
            c.Damper = Fixed(0);
            continue;
        }
        const Fixed mass = Fixed(1) / sum;
        // Mass times omega squared, with the damper as 2 * mass * ratio * omega. With sum = 6 and
        // 1 Hz the spring is about 39.5 / 6 = 6.58.
        c.Spring = mass * bendOmega * bendOmega;
        c.Damper = Fixed(2) * mass * _tuning.BendDamping * bendOmega;
    }
    const Fixed stretchOmega = (Fixed(2) * Settings::Pi) * _tuning.StretchHertz;
    for (RopeStretch& c : _stretchConstraints) {
        const Fixed sum = c.InvMass1 + c.InvMass2;
        // Both ends are pinned. The stretch solvers skip such a segment as well, so its spring
        // values have no effect.
        if (sum == Fixed(0)) continue;
        const Fixed mass = Fixed(1) / sum;
        // A StretchHertz of 0 gives a zero spring, and SolveStretchXpbd then leaves the segment
        // uncorrected.
        c.Spring = mass * stretchOmega * stretchOmega;
        c.Damper = Fixed(2) * mass * _tuning.StretchDamping * stretchOmega;
    }
}

// Advances the rope by dt, with position as the new anchor for pinned points. The order matters:
// velocities first, then predicted positions, then constraint passes on those positions, and at
// the end velocities from the net movement. _p0s holds the positions at the start of the step
// until the last loop.
void Rope::Step(Fixed dt, int32_t iterations, FixedVector2 position) {
    // A zero dt has no inverse, and a count of 0 means Create has not run.
    if (dt == Fixed(0) || _count == 0) return;
    const Fixed invDt = Fixed(1) / dt;
    // Damping factor in the rational form the bodies use (no exponential in
    // the simulation).
    const Fixed d = Fixed(1) / (Fixed(1) + dt * _tuning.Damping);
    for (int32_t i = 0; i < _count; ++i) {
        const size_t k = static_cast<size_t>(i);
        if (_invMasses[k] > Fixed(0)) {
            // Damping comes before gravity, so this step's gravity is not damped. With Damping 6
            // and dt 1/60, d is 1 / 1.1, about 0.91.
            _vs[k] = _vs[k] * d;
            _vs[k] += dt * _gravity;
        } else {
            // Gives a pinned point just the velocity that carries it to its anchored place in this
            // step. If the anchor moved by 0.5 and dt is 0.1, the velocity is 5, and dt * 5 covers
            // the 0.5 again.
            _vs[k] = invDt * (_bindPositions[k] + position - _p0s[k]);
        }
    }
    // This model acts on velocities, so it runs once, before they are integrated into positions.
    // The other models correct positions inside the loop below.
    if (_tuning.BendingModel == BendingModel::SpringAngleBendingModel) ApplyBendForces(dt);
    // Lambda adds up the impulses of one step's iterations. A value left from the previous step
    // would be taken for impulse already applied in this one.
    for (RopeBend& c : _bendConstraints) c.Lambda = Fixed(0);
    for (RopeStretch& c : _stretchConstraints) c.Lambda = Fixed(0);
    for (size_t k = 0; k < _ps.size(); ++k) _ps[k] += dt * _vs[k];

    for (int32_t it = 0; it < iterations; ++it) {
        // SpringAngleBendingModel has no case because its work was done before the loop; it ends
        // in default.
        switch (_tuning.BendingModel) {
            case BendingModel::PbdAngleBendingModel: SolveBendPbdAngle(); break;
            case BendingModel::XpdAngleBendingModel: SolveBendXpbdAngle(dt); break;
            case BendingModel::PbdDistanceBendingModel: SolveBendPbdDistance(); break;
            case BendingModel::PbdHeightBendingModel: SolveBendPbdHeight(); break;
            case BendingModel::PbdTriangleBendingModel: SolveBendPbdTriangle(); break;
            default: break;
        }
        // Stretch runs after bend, so segment lengths have the last word in each iteration.
        if (_tuning.StretchingModel == StretchingModel::PbdStretchingModel) SolveStretchPbd();
        else SolveStretchXpbd(dt);
    }
    for (size_t k = 0; k < _ps.size(); ++k) {
        // Constraint corrections reach the velocity here: a point that was pulled back ends up
        // with the speed of its real movement, not the predicted one.
        _vs[k] = invDt * (_ps[k] - _p0s[k]);
        _p0s[k] = _ps[k];
    }
}

// Rest lengths, masses and tuning are kept, so the rope starts again without a new Create.
void Rope::Reset(FixedVector2 position) {
    _position = position;
    for (size_t k = 0; k < _ps.size(); ++k) {
        _ps[k] = _bindPositions[k] + position;
        // Must follow the new position. Otherwise the next Step would take the jump from the old
        // place as motion of the pinned points.
        _p0s[k] = _ps[k];
        _vs[k] = FixedVector2();
    }
    for (RopeBend& c : _bendConstraints) c.Lambda = Fixed(0);
    for (RopeStretch& c : _stretchConstraints) c.Lambda = Fixed(0);
}

// Moves both ends along the segment towards the rest length, shared by inverse mass. With rest
// length 1, current length 1.5, equal masses and stiffness 1, each end moves 0.25 inwards. A
// pinned end has share 0 and the other end takes the whole correction.
void Rope::SolveStretchPbd() {
    const Fixed stiffness = _tuning.StretchStiffness;
    for (const RopeStretch& c : _stretchConstraints) {
        FixedVector2 p1 = _ps[static_cast<size_t>(c.I1)];
        FixedVector2 p2 = _ps[static_cast<size_t>(c.I2)];
        FixedVector2 d = p2 - p1;
        const Fixed L = Normalize(d);
        const Fixed sum = c.InvMass1 + c.InvMass2;
        if (sum == Fixed(0)) continue;
        const Fixed s1 = c.InvMass1 / sum;
        const Fixed s2 = c.InvMass2 / sum;
        p1 -= stiffness * s1 * (c.L - L) * d;
        p2 += stiffness * s2 * (c.L - L) * d;
        _ps[static_cast<size_t>(c.I1)] = p1;
        _ps[static_cast<size_t>(c.I2)] = p2;
    }
}

// Treats each segment as a damped spring instead of a fixed fraction per pass. Lambda remembers
// what earlier iterations applied, so extra iterations settle on the spring's answer rather than
// making it stiffer.
void Rope::SolveStretchXpbd(Fixed dt) {
    for (RopeStretch& c : _stretchConstraints) {
        // A zero spring is infinitely soft: no correction.
        if (c.Spring == Fixed(0)) continue;
        FixedVector2 p1 = _ps[static_cast<size_t>(c.I1)];
        FixedVector2 p2 = _ps[static_cast<size_t>(c.I2)];
        // Movement since the start of the step. It stands in for velocity times dt in the damping
        // term.
        const FixedVector2 dp1 = p1 - _p0s[static_cast<size_t>(c.I1)];
        const FixedVector2 dp2 = p2 - _p0s[static_cast<size_t>(c.I2)];
        FixedVector2 u = p2 - p1;
        const Fixed L = Normalize(u);
        const FixedVector2 J1 = -u;
        const FixedVector2 J2 = u;
        const Fixed sum = c.InvMass1 + c.InvMass2;
        if (sum == Fixed(0)) continue;
        // Compliance scaled to the step: Spring 100 and dt 0.1 give 1. Sigma below reduces to
        // Damper / (Spring * dt), so a Damper of 5 gives 0.5.
        const Fixed alpha = Fixed(1) / (c.Spring * dt * dt);
        const Fixed beta = dt * dt * c.Damper;
        const Fixed sigma = alpha * beta / dt;
        const Fixed C = L - c.L;
        const Fixed Cdot = Dot(J1, dp1) + Dot(J2, dp2);
        // Length error, offset by the impulse already applied, plus damping. Take unit masses,
        // alpha 1, no damper and an error of 0.5: the first pass gives -0.5 / 3 = -0.167 and
        // leaves an error of 0.167. The next pass has B = 0.167 - 0.167 = 0 and changes nothing.
        const Fixed B = C + alpha * c.Lambda + sigma * Cdot;
        const Fixed sum2 = (Fixed(1) + sigma) * sum + alpha;
        const Fixed impulse = -B / sum2;
        p1 += (c.InvMass1 * impulse) * J1;
        p2 += (c.InvMass2 * impulse) * J2;
        _ps[static_cast<size_t>(c.I1)] = p1;
        _ps[static_cast<size_t>(c.I2)] = p2;
        c.Lambda += impulse;
    }
}

// Turns each bend towards angle 0, that is, a straight rope, whatever shape it was created in.
// BendStiffness is the fraction of the angle removed per pass, to first order.
void Rope::SolveBendPbdAngle() {
    const Fixed stiffness = _tuning.BendStiffness;
    for (const RopeBend& c : _bendConstraints) {
        FixedVector2 p1 = _ps[static_cast<size_t>(c.I1)];
        FixedVector2 p2 = _ps[static_cast<size_t>(c.I2)];
        FixedVector2 p3 = _ps[static_cast<size_t>(c.I3)];
        const FixedVector2 d1 = p2 - p1;
        const FixedVector2 d2 = p3 - p2;
        // Signed turn from the first segment to the second: (1, 0) followed by (0, 1) gives cross
        // 1, dot 0 and an angle of pi / 2.
        const Fixed angle = FixedMath::Atan2(Cross(d1, d2), Dot(d1, d2));
        Fixed L1sqr, L2sqr;
        // With Isometric the rest lengths are used, so a stretched segment does not weaken the
        // gradients.
        if (_tuning.Isometric) {
            L1sqr = c.L1 * c.L1;
            L2sqr = c.L2 * c.L2;
        } else {
            L1sqr = d1.LengthSquared();
            L2sqr = d2.LengthSquared();
        }
        const BendJacobian j = Jacobian(d1, d2, L1sqr, L2sqr);
        if (!j.Valid) continue;
        Fixed sum;
        if (_tuning.FixedEffectiveMass) sum = c.InvEffectiveMass;
        else sum = c.InvMass1 * Dot(j.J1, j.J1) + c.InvMass2 * Dot(j.J2, j.J2) + c.InvMass3 * Dot(j.J3, j.J3);
        // The current gradients shrink as segments get longer, and their sum can round to zero;
        // the value from creation then takes over. If that is zero too, nothing can be moved.
        if (sum == Fixed(0)) sum = c.InvEffectiveMass;
        if (sum == Fixed(0)) continue;
        // With sum 6, stiffness 0.5 and angle 0.6 the impulse is -0.05, which changes the angle by
        // about 6 * -0.05 = -0.3, half of it.
        const Fixed impulse = -stiffness * angle / sum;
        p1 += (c.InvMass1 * impulse) * j.J1;
        p2 += (c.InvMass2 * impulse) * j.J2;
        p3 += (c.InvMass3 * impulse) * j.J3;
        _ps[static_cast<size_t>(c.I1)] = p1;
        _ps[static_cast<size_t>(c.I2)] = p2;
        _ps[static_cast<size_t>(c.I3)] = p3;
    }
}

// The bend counterpart of SolveStretchXpbd: the angle takes the place of the length error, and the
// same compliance, damping and Lambda terms apply.
void Rope::SolveBendXpbdAngle(Fixed dt) {
    for (RopeBend& c : _bendConstraints) {
        // Skipping here also keeps the division by the spring below from meeting zero.
        if (c.Spring == Fixed(0)) continue;
        FixedVector2 p1 = _ps[static_cast<size_t>(c.I1)];
        FixedVector2 p2 = _ps[static_cast<size_t>(c.I2)];
        FixedVector2 p3 = _ps[static_cast<size_t>(c.I3)];
        const FixedVector2 dp1 = p1 - _p0s[static_cast<size_t>(c.I1)];
        const FixedVector2 dp2 = p2 - _p0s[static_cast<size_t>(c.I2)];
        const FixedVector2 dp3 = p3 - _p0s[static_cast<size_t>(c.I3)];
        const FixedVector2 d1 = p2 - p1;
        const FixedVector2 d2 = p3 - p2;
        Fixed L1sqr, L2sqr;
        if (_tuning.Isometric) {
            L1sqr = c.L1 * c.L1;
            L2sqr = c.L2 * c.L2;
        } else {
            L1sqr = d1.LengthSquared();
            L2sqr = d2.LengthSquared();
        }
        const BendJacobian j = Jacobian(d1, d2, L1sqr, L2sqr);
        if (!j.Valid) continue;
        const Fixed angle = FixedMath::Atan2(Cross(d1, d2), Dot(d1, d2));
        Fixed sum;
        if (_tuning.FixedEffectiveMass) sum = c.InvEffectiveMass;
        else sum = c.InvMass1 * Dot(j.J1, j.J1) + c.InvMass2 * Dot(j.J2, j.J2) + c.InvMass3 * Dot(j.J3, j.J3);
        if (sum == Fixed(0)) continue;
        const Fixed alpha = Fixed(1) / (c.Spring * dt * dt);
        const Fixed beta = dt * dt * c.Damper;
        const Fixed sigma = alpha * beta / dt;
        const Fixed C = angle;
        // First-order change of the angle since the start of the step, from the movement of the
        // three points.
        const Fixed Cdot = Dot(j.J1, dp1) + Dot(j.J2, dp2) + Dot(j.J3, dp3);
        const Fixed B = C + alpha * c.Lambda + sigma * Cdot;
        const Fixed sum2 = (Fixed(1) + sigma) * sum + alpha;
        const Fixed impulse = -B / sum2;
        p1 += (c.InvMass1 * impulse) * j.J1;
        p2 += (c.InvMass2 * impulse) * j.J2;
        p3 += (c.InvMass3 * impulse) * j.J3;
        _ps[static_cast<size_t>(c.I1)] = p1;
        _ps[static_cast<size_t>(c.I2)] = p2;
        _ps[static_cast<size_t>(c.I3)] = p3;
        c.Lambda += impulse;
    }
}

// Applies a damped angular spring as an impulse on the velocities, using the positions from before
// the step. BendHertz and BendDamping set its strength; BendStiffness plays no part here.
void Rope::ApplyBendForces(Fixed dt) {
    const Fixed omega = (Fixed(2) * Settings::Pi) * _tuning.BendHertz;
    for (const RopeBend& c : _bendConstraints) {
        const FixedVector2 p1 = _ps[static_cast<size_t>(c.I1)];
        const FixedVector2 p2 = _ps[static_cast<size_t>(c.I2)];
        const FixedVector2 p3 = _ps[static_cast<size_t>(c.I3)];
        const FixedVector2 v1 = _vs[static_cast<size_t>(c.I1)];
        const FixedVector2 v2 = _vs[static_cast<size_t>(c.I2)];
        const FixedVector2 v3 = _vs[static_cast<size_t>(c.I3)];
        const FixedVector2 d1 = p2 - p1;
        const FixedVector2 d2 = p3 - p2;
        Fixed L1sqr, L2sqr;
        if (_tuning.Isometric) {
            L1sqr = c.L1 * c.L1;
            L2sqr = c.L2 * c.L2;
        } else {
            L1sqr = d1.LengthSquared();
            L2sqr = d2.LengthSquared();
        }
        const BendJacobian j = Jacobian(d1, d2, L1sqr, L2sqr);
        if (!j.Valid) continue;
        const Fixed angle = FixedMath::Atan2(Cross(d1, d2), Dot(d1, d2));
        Fixed sum;
        if (_tuning.FixedEffectiveMass) sum = c.InvEffectiveMass;
        else sum = c.InvMass1 * Dot(j.J1, j.J1) + c.InvMass2 * Dot(j.J2, j.J2) + c.InvMass3 * Dot(j.J3, j.J3);
        if (sum == Fixed(0)) continue;
        const Fixed mass = Fixed(1) / sum;
        const Fixed spring = mass * omega * omega;
        const Fixed damper = Fixed(2) * mass * _tuning.BendDamping * omega;
        const Fixed C = angle;
        const Fixed Cdot = Dot(j.J1, v1) + Dot(j.J2, v2) + Dot(j.J3, v3);
        const Fixed impulse = -dt * (spring * C + damper * Cdot);
        // Stored at once, so the next bend, which shares two of these points, reads the changed
        // velocities.
        _vs[static_cast<size_t>(c.I1)] += (c.InvMass1 * impulse) * j.J1;
        _vs[static_cast<size_t>(c.I2)] += (c.InvMass2 * impulse) * j.J2;
        _vs[static_cast<size_t>(c.I3)] += (c.InvMass3 * impulse) * j.J3;
    }
}

// Ignores the middle point and pushes the outer two apart until they are L1 + L2 from each other,
// the distance of a straight run. With unit segments at a right angle the distance is 1.414 and
// 0.586 is missing; at stiffness 0.5 and equal masses each end moves about 0.146.
void Rope::SolveBendPbdDistance() {
    const Fixed stiffness = _tuning.BendStiffness;
    for (const RopeBend& c : _bendConstraints) {
        const size_t i1 = static_cast<size_t>(c.I1);
        // The second end is the third point of the bend, not the middle one.
        const size_t i2 = static_cast<size_t>(c.I3);
        FixedVector2 p1 = _ps[i1];
        FixedVector2 p2 = _ps[i2];
        FixedVector2 d = p2 - p1;
        const Fixed L = Normalize(d);
        const Fixed sum = c.InvMass1 + c.InvMass3;
        if (sum == Fixed(0)) continue;
        const Fixed s1 = c.InvMass1 / sum;
        const Fixed s2 = c.InvMass3 / sum;
        p1 -= stiffness * s1 * (c.L1 + c.L2 - L) * d;
        p2 += stiffness * s2 * (c.L1 + c.L2 - L) * d;
        _ps[i1] = p1;
        _ps[i2] = p2;
    }
}

// Closes the gap between the middle point and its weighted place on the line through the outer
// points. With unit masses, weights of 0.5, stiffness 1 and a gap of 0.3, sum is 1.5 and the
// impulse -0.2: the middle point moves 0.2 one way, the outer ones 0.1 the other, and the gap is
// gone.
void Rope::SolveBendPbdHeight() {
    const Fixed stiffness = _tuning.BendStiffness;
    for (const RopeBend& c : _bendConstraints) {
        FixedVector2 p1 = _ps[static_cast<size_t>(c.I1)];
        FixedVector2 p2 = _ps[static_cast<size_t>(c.I2)];
        FixedVector2 p3 = _ps[static_cast<size_t>(c.I3)];
        // Barycentric coordinates are held constant.
        const FixedVector2 d = c.Alpha1 * p1 + c.Alpha2 * p3 - p2;
        const Fixed dLen = d.Length();
        // The middle point is already in place, and a zero offset has no direction to normalise.
        if (dLen == Fixed(0)) continue;
        const FixedVector2 dHat = (Fixed(1) / dLen) * d;
        const FixedVector2 J1 = c.Alpha1 * dHat;
        const FixedVector2 J2 = -dHat;
        const FixedVector2 J3 = c.Alpha2 * dHat;
        const Fixed sum = c.InvMass1 * c.Alpha1 * c.Alpha1 + c.InvMass2 + c.InvMass3 * c.Alpha2 * c.Alpha2;
        if (sum == Fixed(0)) continue;
        const Fixed C = dLen;
        const Fixed mass = Fixed(1) / sum;
        const Fixed impulse = -stiffness * mass * C;
        p1 += (c.InvMass1 * impulse) * J1;
        p2 += (c.InvMass2 * impulse) * J2;
        p3 += (c.InvMass3 * impulse) * J3;
        _ps[static_cast<size_t>(c.I1)] = p1;
        _ps[static_cast<size_t>(c.I2)] = p2;
        _ps[static_cast<size_t>(c.I3)] = p3;
    }
}

// Uses the centre of the three points instead of an angle, so it needs neither rest lengths nor
// trigonometry. With unit weights, stiffness 1, outer points at height 0 and the middle at 3, the
// centre is at 1 and dir is 2. The outer points rise by 1 and the middle drops by 2, so all meet
// at height 1.
void Rope::SolveBendPbdTriangle() {
    const Fixed stiffness = _tuning.BendStiffness;
    for (const RopeBend& c : _bendConstraints) {
        FixedVector2 b0 = _ps[static_cast<size_t>(c.I1)];
        FixedVector2 v = _ps[static_cast<size_t>(c.I2)];
        FixedVector2 b1 = _ps[static_cast<size_t>(c.I3)];
        const Fixed wb0 = c.InvMass1;
        const Fixed wv = c.InvMass2;
        const Fixed wb1 = c.InvMass3;
        const Fixed W = wb0 + wb1 + Fixed(2) * wv;
        if (W == Fixed(0)) continue;
        const Fixed invW = stiffness / W;
        // Pull the middle point onto the centre of the triangle (straight rest shape).
        const FixedVector2 centre = (Fixed(1) / Fixed(3)) * (b0 + v + b1);
        const FixedVector2 dir = v - centre;
        b0 += (Fixed(2) * wb0 * invW) * dir;
        v += (-Fixed(4) * wv * invW) * dir;
        b1 += (Fixed(2) * wb1 * invW) * dir;
        _ps[static_cast<size_t>(c.I1)] = b0;
        _ps[static_cast<size_t>(c.I2)] = v;
        _ps[static_cast<size_t>(c.I3)] = b1;
    }
}

// Point colour shows the role: one colour for points that move freely, another for pinned ones
// with inverse mass 0.
void Rope::Draw(Common::IDrawer& drawer) const {
    const Common::Color c = Common::Color::FromArgb(102, 128, 179);
    for (int32_t i = 0; i + 1 < _count; ++i) {
        drawer.DrawSegment(_ps[static_cast<size_t>(i)], _ps[static_cast<size_t>(i + 1)], c);
        const Common::Color pc = _invMasses[static_cast<size_t>(i)] > Fixed(0) ? Common::Color::FromArgb(179, 51, 77)
                                                                              : Common::Color::FromArgb(128, 230, 128);
        drawer.DrawPoint(_ps[static_cast<size_t>(i)], Fixed(5), pc);
    }
    // The loop runs over segments and draws the first point of each, so the last point is drawn
    // here.
    const Common::Color pc = _invMasses[static_cast<size_t>(_count - 1)] > Fixed(0) ? Common::Color::FromArgb(179, 51, 77)
                                                                                    : Common::Color::FromArgb(128, 230, 128);
    drawer.DrawPoint(_ps[static_cast<size_t>(_count - 1)], Fixed(5), pc);
}

}  // namespace Ostrel::Physics2D::Ropes
