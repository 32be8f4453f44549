/*
 * Advances one group of bodies through a step by copying their state into flat arrays, solving
 * there and writing the result back. Setup sizes the arrays, the Add methods fill them, and then
 * Solve runs a full step or SolveTOI a sub-step for a time-of-impact pair. The contact solver and
 * the joints work on the same Positions and Velocities, so each sees the other's corrections at
 * once. Solve also applies forces and sleep; SolveTOI leaves out both, and the joints as well.
 */
#include "physics/dynamics/island.h"

#include <chrono>

#include "physics/dynamics/body.h"
#include "physics/dynamics/joints/joint.h"

namespace Ostrel::Physics2D::Dynamics {

namespace {
template <class T>
void Ensure(std::vector<T>& v, int capacity) {
    // Vectors only grow, so their size says nothing about the live entries; the three counts do.
    if (v.size() < static_cast<size_t>(capacity)) v.resize(static_cast<size_t>(capacity));
}

// Wall-clock time goes into the profile only and does not affect the simulation.
Fixed ElapsedMs(std::chrono::steady_clock::time_point since) {
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
    return Fixed::FromDouble(ms);
}

// Integrates positions with the per-step translation and rotation clamps.
void IntegratePositions(Position* positions, Velocity* velocities, int count, Fixed h) {
    for (int i = 0; i < count; ++i) {
        FixedVector2 c = positions[i].Center;
        Fixed a = positions[i].Angle;
        FixedVector2 v = velocities[i].V;
        Fixed w = velocities[i].W;
        const FixedVector2 translation = h * v;
        // Comparing squares avoids a square root in the usual case. The velocity is scaled, not
        // just the movement, so the clamped value is also what the body keeps: a translation of
        // twice the limit halves v.
        if (FixedVector2::Dot(translation, translation) > Settings::MaxTranslationSquared) {
            const Fixed ratio = Settings::MaxTranslation / translation.Length();
            v = v * ratio;
        }
        const Fixed rotation = h * w;
        if (rotation * rotation > Settings::MaxRotationSquared) {
            // Abs keeps the ratio positive, so the clamp preserves the direction of spin.
            const Fixed ratio = Settings::MaxRotation / Abs(rotation);
            w = w * ratio;
        }
        c = c + h * v;
        a = a + h * w;
        positions[i].Center = c;
        positions[i].Angle = a;
        velocities[i].V = v;
        velocities[i].W = w;
    }
}
}  // namespace

// The capacities must cover everything added afterwards, since the Add methods do not check them.
void Island::Setup(int bodyCapacity, int contactCapacity, int jointCapacity, IContactListener* listener) {
    Ensure(Bodies, bodyCapacity);
    Ensure(Contacts, contactCapacity);
    Ensure(Joints, jointCapacity);
    Ensure(Positions, bodyCapacity);
    Ensure(Velocities, bodyCapacity);
    BodyCount = 0;
    ContactCount = 0;
    JointCount = 0;
    ContactListener = listener;
}

void Island::Add(Body* body) {
    // The index is the body's slot in Bodies, Positions and Velocities alike, so the order of
    // Bodies must not change until the solve is over.
    body->IslandIndex = BodyCount;
    Bodies[static_cast<size_t>(BodyCount++)] = body;
}

void Island::Solve(Profile& profile, const TimeStep& step, FixedVector2 gravity, bool allowSleep) {
    const auto start = std::chrono::steady_clock::now();
    const Fixed h = step.Dt;

    for (int i = 0; i < BodyCount; ++i) {
        // Bodies lie scattered in memory: ask for them a few ahead (no effect on results).
        if (i + 4 < BodyCount) __builtin_prefetch(Bodies[static_cast<size_t>(i + 4)], 1);
        Body* b = Bodies[static_cast<size_t>(i)];
        const FixedVector2 c = b->Sweep.C;
        const Fixed a = b->Sweep.A;
        FixedVector2 v = b->LinearVelocity;
        Fixed w = b->AngularVelocity;
        // The pose before integration is kept as the start of this step's sweep.
        b->Sweep.C0 = b->Sweep.C;
        b->Sweep.A0 = b->Sweep.A;

        // Static and kinematic bodies take no force, gravity or damping here, but still get a slot
        // because constraints refer to them.
        if (b->BodyType() == BodyType::Dynamic) {
            if (!b->IgnoreGravity) {
                // The two axes of gravity are scaled separately: WindScale acts on x and
                // GravityScale on y.
                const FixedVector2 g(b->WindScale * gravity.x, b->GravityScale * gravity.y);
                v = v + h * (g + b->InvMass * b->Force);
            } else {
                v = v + h * (b->InvMass * b->Force);
            }
            w = w + (h * b->InverseInertia) * b->Torque;
            // Dividing by 1 + h * damping keeps the factor between 0 and 1 for any damping that is
            // not negative, so strong damping cannot reverse the motion. With h = 0.1 and damping
            // 10 the speed halves.
            v = v * (Fixed(1) / (Fixed(1) + h * b->LinearDamping()));
            w = w * (Fixed(1) / (Fixed(1) + h * b->AngularDamping()));
        }
        Positions[static_cast<size_t>(i)].Center = c;
        Positions[static_cast<size_t>(i)].Angle = a;
        Velocities[static_cast<size_t>(i)].V = v;
        Velocities[static_cast<size_t>(i)].W = w;
    }

    SolverData solverData;
    solverData.Step = step;
    solverData.Positions = Positions.data();
    solverData.Velocities = Velocities.data();

    Contacts::ContactSolverDef def;
    def.Step = step;
    def.Contacts = Contacts.data();
    def.ContactCount = ContactCount;
    def.Positions = Positions.data();
    def.Velocities = Velocities.data();
    Contacts::ContactSolver& solver = _solveContactSolver;
    solver.Setup(def);
    solver.InitializeVelocityConstraints();
    if (step.WarmStarting) solver.WarmStart();
    // Joints start after the contact warm start, so they load velocities that already include it.
    for (int i = 0; i < JointCount; ++i) Joints[static_cast<size_t>(i)]->InitVelocityConstraints(solverData);
    profile.SolveInit += ElapsedMs(start);

    const auto velocityStart = std::chrono::steady_clock::now();
    for (int i = 0; i < step.VelocityIterations; ++i) {
        // Contacts are solved last in each iteration, so the final correction is theirs rather
        // than a joint's.
        for (int j = 0; j < JointCount; ++j) Joints[static_cast<size_t>(j)]->SolveVelocityConstraints(solverData);
        solver.SolveVelocityConstraints();
    }
    // The accumulated impulses are saved before the solver is reset, for a later warm start.
    solver.StoreImpulses();
    profile.SolveVelocity += ElapsedMs(velocityStart);

    IntegratePositions(Positions.data(), Velocities.data(), BodyCount, h);

    const auto positionStart = std::chrono::steady_clock::now();
    bool positionSolved = false;
    for (int i = 0; i < step.PositionIterations; ++i) {
        const bool contactsOkay = solver.SolvePositionConstraints();
        bool jointsOkay = true;
        for (int j = 0; j < JointCount; ++j) {
            // The call stands apart from the && so that every joint is corrected even after one
            // has failed.
            const bool jointOkay = Joints[static_cast<size_t>(j)]->SolvePositionConstraints(solverData);
            jointsOkay = jointsOkay && jointOkay;
        }
        if (contactsOkay && jointsOkay) {
            positionSolved = true;
            break;
        }
    }

    for (int i = 0; i < BodyCount; ++i) {
        if (i + 4 < BodyCount) __builtin_prefetch(Bodies[static_cast<size_t>(i + 4)], 1);
        Body* body = Bodies[static_cast<size_t>(i)];
        body->Sweep.C = Positions[static_cast<size_t>(i)].Center;
        body->Sweep.A = Positions[static_cast<size_t>(i)].Angle;
        body->LinearVelocity = Velocities[static_cast<size_t>(i)].V;
        body->AngularVelocity = Velocities[static_cast<size_t>(i)].W;
        body->SynchronizeTransform();
    }
    profile.SolvePosition += ElapsedMs(positionStart);

    // Reported once the bodies hold their final state, and before Reset, while the constraints are
    // still filled.
    Report(solver.VelocityConstraints);

    if (allowSleep) {
        // The island sleeps as a whole, so the least rested body decides: sleep times of 2 and 0
        // give 0, and both stay awake.
        Fixed minSleepTime = Settings::MaxFloat;
        const Fixed linTolSqr = Settings::LinearSleepTolerance * Settings::LinearSleepTolerance;
        const Fixed angTolSqr = Settings::AngularSleepTolerance * Settings::AngularSleepTolerance;
        for (int i = 0; i < BodyCount; ++i) {
            Body* b = Bodies[static_cast<size_t>(i)];
            if (b->BodyType() == BodyType::Static) continue;
            if (!b->HasFlag(BodyFlags::AutoSleep) || b->AngularVelocity * b->AngularVelocity > angTolSqr ||
                FixedVector2::Dot(b->LinearVelocity, b->LinearVelocity) > linTolSqr) {
                b->SleepTime = Fixed(0);
                minSleepTime = Fixed(0);
            } else {
                b->SleepTime += h;
                minSleepTime = Min(minSleepTime, b->SleepTime);
            }
        }
        // Without positionSolved, bodies could fall asleep while still overlapping or with a joint
        // out of place.
        if (minSleepTime >= Settings::TimeToSleep && positionSolved) {
            for (int i = 0; i < BodyCount; ++i) Bodies[static_cast<size_t>(i)]->SetIsAwake(false);
        }
    }
    solver.Reset();
}

// The two indices are island slots, not body ids.
void Island::SolveTOI(const TimeStep& subStep, int toiIndexA, int toiIndexB) {
    for (int i = 0; i < BodyCount; ++i) {
        Body* b = Bodies[static_cast<size_t>(i)];
        Positions[static_cast<size_t>(i)].Center = b->Sweep.C;
        Positions[static_cast<size_t>(i)].Angle = b->Sweep.A;
        Velocities[static_cast<size_t>(i)].V = b->LinearVelocity;
        Velocities[static_cast<size_t>(i)].W = b->AngularVelocity;
    }

    Contacts::ContactSolverDef def;
    def.Contacts = Contacts.data();
    def.ContactCount = ContactCount;
    def.Step = subStep;
    def.Positions = Positions.data();
    def.Velocities = Velocities.data();
    Contacts::ContactSolver& solver = _solveToiContactSolver;
    solver.Setup(def);

    for (int i = 0; i < subStep.PositionIterations; ++i) {
        if (solver.SolveTOIPositionConstraints(toiIndexA, toiIndexB)) break;
    }

    // The pair's sweeps now start at the corrected pose, so a later sweep does not begin from the
    // overlap just removed. This must precede the integration below, which moves Positions on.
    Bodies[static_cast<size_t>(toiIndexA)]->Sweep.C0 = Positions[static_cast<size_t>(toiIndexA)].Center;
    Bodies[static_cast<size_t>(toiIndexA)]->Sweep.A0 = Positions[static_cast<size_t>(toiIndexA)].Angle;
    Bodies[static_cast<size_t>(toiIndexB)]->Sweep.C0 = Positions[static_cast<size_t>(toiIndexB)].Center;
    Bodies[static_cast<size_t>(toiIndexB)]->Sweep.A0 = Positions[static_cast<size_t>(toiIndexB)].Angle;

    // Built after the position correction, so the constraints use the corrected pose. WarmStart
    // and StoreImpulses are not called, which keeps the sub-step's impulses apart from those of
    // full steps.
    solver.InitializeVelocityConstraints();
    for (int i = 0; i < subStep.VelocityIterations; ++i) solver.SolveVelocityConstraints();

    IntegratePositions(Positions.data(), Velocities.data(), BodyCount, subStep.Dt);
    for (int i = 0; i < BodyCount; ++i) {
        Body* body = Bodies[static_cast<size_t>(i)];
        body->Sweep.C = Positions[static_cast<size_t>(i)].Center;
        body->Sweep.A = Positions[static_cast<size_t>(i)].Angle;
        body->LinearVelocity = Velocities[static_cast<size_t>(i)].V;
        body->AngularVelocity = Velocities[static_cast<size_t>(i)].W;
        body->SynchronizeTransform();
    }
    Report(solver.VelocityConstraints);
    solver.Reset();
}

void Island::Report(const std::vector<Contacts::ContactVelocityConstraint>& constraints) {
    if (ContactListener == nullptr) return;
    // Constraint i belongs to contact i. The loop runs to ContactCount because the constraint
    // array is reused.
    for (int i = 0; i < ContactCount; ++i) {
        Contacts::Contact* c = Contacts[static_cast<size_t>(i)];
        const Contacts::ContactVelocityConstraint& vc = constraints[static_cast<size_t>(i)];
        ContactImpulse impulse;
        impulse.Count = vc.PointCount;
        for (int j = 0; j < vc.PointCount; ++j) {
            impulse.NormalImpulses[j] = vc.Points[j].NormalImpulse;
            impulse.TangentImpulses[j] = vc.Points[j].TangentImpulse;
        }
        ContactListener->PostSolve(c, impulse);
    }
}

}  // namespace Ostrel::Physics2D::Dynamics
