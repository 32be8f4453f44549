/*
 * Finds the first time in [0, Tmax] at which two sweeping convex shapes come within a target
 * distance. Each outer pass measures the distance at t1, and the simplex cache left by that query
 * tells SeparationFunction which features to build its separating axis from. FindMinSeparation
 * then picks the deepest points at a later time t2, and Evaluate follows those same points through
 * time while the root finder pulls t2 back. When t2 is near the target it becomes the new t1 and
 * the distance is measured again. Iteration caps bound every loop, and the result is a state
 * together with a time.
 */
#include "physics/collision/time_of_impact.h"

#include <chrono>

namespace Ostrel::Physics2D::Collision {

// The target tolerance of the root finder: LinearSlop / 4 by division.
static_assert((SettingsDefaults::LinearSlop / Fixed(4)).RawValue() == 0x51EB85);

using Common::MathExtensions;
using Common::MathUtils;

// Fixes the separating axis from the features in the cache, which must come from a distance query
// at the same t1. Proxies and sweeps are copied, so later calls can place the shapes at other
// times. The return value is the separation at t1.
Fixed SeparationFunction::Initialize(const SimplexCache& cache, const DistanceProxy& proxyA,
                                     const Common::Sweep& sweepA, const DistanceProxy& proxyB,
                                     const Common::Sweep& sweepB, Fixed t1) {
    ProxyA = proxyA;
    ProxyB = proxyB;
    SweepA = sweepA;
    SweepB = sweepB;
    const int count = cache.Count;

    Transform xfA, xfB;
    SweepA.GetTransform(xfA, t1);
    SweepB.GetTransform(xfB, t1);

    if (count == 1) {
        Type = FunctionType::Points;
        const FixedVector2 pointA = MathUtils::Mul(xfA, ProxyA.GetVertex(cache.IndexA[0]));
        const FixedVector2 pointB = MathUtils::Mul(xfB, ProxyB.GetVertex(cache.IndexB[0]));
        // For a vertex pair the axis runs from A to B in world space and does not turn with either
        // shape; the face cases store theirs in a local frame.
        Axis = pointB - pointA;
        return MathExtensions::Normalize2(Axis);
    }
    // With two entries, a repeated index on A means one vertex of A faces an edge of B.
    if (cache.IndexA[0] == cache.IndexA[1]) {
        // Two points on B and one on A.
        Type = FunctionType::FaceB;
        const FixedVector2 localPointB1 = ProxyB.GetVertex(cache.IndexB[0]);
        const FixedVector2 localPointB2 = ProxyB.GetVertex(cache.IndexB[1]);
        // Kept in B's frame, so the axis turns with B as the sweep advances.
        Axis = FixedVector2::Normalize(MathUtils::Cross(localPointB2 - localPointB1, Fixed(1)));
        const FixedVector2 normal = MathUtils::Mul(xfB.Rotation, Axis);
        LocalPoint = Fixed::Half() * (localPointB1 + localPointB2);
        const FixedVector2 pointB = MathUtils::Mul(xfB, LocalPoint);
        const FixedVector2 pointA = MathUtils::Mul(xfA, ProxyA.GetVertex(cache.IndexA[0]));
        Fixed s = FixedVector2::Dot(pointA - pointB, normal);
        // The order of the two cached vertices decides which way the normal points. Flipping it
        // when s is negative makes it point toward the other shape, so positive values mean
        // separated.
        if (s < Fixed(0)) {
            Axis = -Axis;
            s = -s;
        }
        return s;
    }
    // Two points on A and one or two on B.
    Type = FunctionType::FaceA;
    // Mirror of the case above: the edge belongs to A, and the first cached vertex of B is
    // measured against it.
    const FixedVector2 localPointA1 = ProxyA.GetVertex(cache.IndexA[0]);
    const FixedVector2 localPointA2 = ProxyA.GetVertex(cache.IndexA[1]);
    Axis = FixedVector2::Normalize(MathUtils::Cross(localPointA2 - localPointA1, Fixed(1)));
    const FixedVector2 normal = MathUtils::Mul(xfA.Rotation, Axis);
    LocalPoint = Fixed::Half() * (localPointA1 + localPointA2);
    const FixedVector2 pointA = MathUtils::Mul(xfA, LocalPoint);
    const FixedVector2 pointB = MathUtils::Mul(xfB, ProxyB.GetVertex(cache.IndexB[0]));
    Fixed s = FixedVector2::Dot(pointB - pointA, normal);
    if (s < Fixed(0)) {
        Axis = -Axis;
        s = -s;
    }
    return s;
}

// Finds the least separation along the fixed axis at time t, and reports the vertices that produce
// it for use by Evaluate.
Fixed SeparationFunction::FindMinSeparation(int& indexA, int& indexB, Fixed t) const {
    Transform xfA, xfB;
    SweepA.GetTransform(xfA, t);
    SweepB.GetTransform(xfB, t);
    switch (Type) {
        case FunctionType::Points: {
            // Support queries work in each shape's own frame, so the axis is rotated back first. A
            // is searched along the axis and B against it, giving the pair that reaches deepest
            // toward each other.
            const FixedVector2 axisA = MathUtils::MulT(xfA.Rotation, Axis);
            const FixedVector2 axisB = MathUtils::MulT(xfB.Rotation, -Axis);
            indexA = ProxyA.GetSupport(axisA);
            indexB = ProxyB.GetSupport(axisB);
            const FixedVector2 pointA = MathUtils::Mul(xfA, ProxyA.GetVertex(indexA));
            const FixedVector2 pointB = MathUtils::Mul(xfB, ProxyB.GetVertex(indexB));
            return FixedVector2::Dot(pointB - pointA, Axis);
        }
        case FunctionType::FaceA: {
            const FixedVector2 normal = MathUtils::Mul(xfA.Rotation, Axis);
            const FixedVector2 pointA = MathUtils::Mul(xfA, LocalPoint);
            const FixedVector2 axisB = MathUtils::MulT(xfB.Rotation, -normal);
            // The reference side is the stored face point, not a vertex; -1 marks that, and
            // Evaluate does not read this index for the same Type.
            indexA = -1;
            indexB = ProxyB.GetSupport(axisB);
            const FixedVector2 pointB = MathUtils::Mul(xfB, ProxyB.GetVertex(indexB));
            return FixedVector2::Dot(pointB - pointA, normal);
        }
        case FunctionType::FaceB: {
            const FixedVector2 normal = MathUtils::Mul(xfB.Rotation, Axis);
            const FixedVector2 pointB = MathUtils::Mul(xfB, LocalPoint);
            const FixedVector2 axisA = MathUtils::MulT(xfA.Rotation, -normal);
            indexB = -1;
            indexA = ProxyA.GetSupport(axisA);
            const FixedVector2 pointA = MathUtils::Mul(xfA, ProxyA.GetVertex(indexA));
            return FixedVector2::Dot(pointA - pointB, normal);
        }
    }
    indexA = -1;
    indexB = -1;
    return Fixed(0);
}

// Repeats the measurement of FindMinSeparation for given vertices, with no support search. Holding
// the vertices fixed gives the root finder one continuous function of t. The indices must come
// from FindMinSeparation on the same object.
Fixed SeparationFunction::Evaluate(int indexA, int indexB, Fixed t) const {
    Transform xfA, xfB;
    SweepA.GetTransform(xfA, t);
    SweepB.GetTransform(xfB, t);
    switch (Type) {
        case FunctionType::Points: {
            const FixedVector2 pointA = MathUtils::Mul(xfA, ProxyA.GetVertex(indexA));
            const FixedVector2 pointB = MathUtils::Mul(xfB, ProxyB.GetVertex(indexB));
            return FixedVector2::Dot(pointB - pointA, Axis);
        }
        case FunctionType::FaceA: {
            const FixedVector2 normal = MathUtils::Mul(xfA.Rotation, Axis);
            const FixedVector2 pointA = MathUtils::Mul(xfA, LocalPoint);
            const FixedVector2 pointB = MathUtils::Mul(xfB, ProxyB.GetVertex(indexB));
            return FixedVector2::Dot(pointB - pointA, normal);
        }
        case FunctionType::FaceB: {
            const FixedVector2 normal = MathUtils::Mul(xfB.Rotation, Axis);
            const FixedVector2 pointB = MathUtils::Mul(xfB, LocalPoint);
            const FixedVector2 pointA = MathUtils::Mul(xfA, ProxyA.GetVertex(indexA));
            return FixedVector2::Dot(pointA - pointB, normal);
        }
    }
    return Fixed(0);
}

void TimeOfImpact::ComputeTimeOfImpact(ToiOutput& output, const ToiInput& input, ToiProfile* toiProfile,
                                       GJkProfile* gjkProfile) {
    const auto start = std::chrono::steady_clock::now();
    if (toiProfile != nullptr) ++toiProfile->ToiCalls;

    output.State = ToiState::Unknown;
    output.Time = input.Tmax;

    const DistanceProxy& proxyA = input.ProxyA;
    const DistanceProxy& proxyB = input.ProxyB;
    // Local copies, because Normalize changes the sweep and the input is const.
    Common::Sweep sweepA = input.SweepA;
    Common::Sweep sweepB = input.SweepB;
    // Large rotations would make the root finder fail.
    sweepA.Normalize();
    sweepB.Normalize();

    const Fixed tMax = input.Tmax;
    const Fixed totalRadius = proxyA.Radius + proxyB.Radius;
    // Aims a little inside the summed radii, but no closer than one slop. A total radius of 10
    // slops gives a target of 7; one of 4 slops or less gives 1.
    const Fixed target = Max(Settings::LinearSlop, totalRadius - Fixed(3) * Settings::LinearSlop);
    const Fixed tolerance = Settings::LinearSlop / Fixed(4);

    Fixed t1(0);
    int iter = 0;
    // Declared outside the loop so that it carries over from pass to pass; Distance updates it and
    // Initialize reads it.
    SimplexCache cache;
    DistanceInput distanceInput;
    distanceInput.ProxyA = input.ProxyA;
    distanceInput.ProxyB = input.ProxyB;
    // Distances are between the bare cores, since target already accounts for the radii.
    distanceInput.UseRadii = false;

    // The outer loop advances t1 until the shapes are within the target distance.
    for (;;) {
        Transform xfA, xfB;
        sweepA.GetTransform(xfA, t1);
        sweepB.GetTransform(xfB, t1);
        distanceInput.TransformA = xfA;
        distanceInput.TransformB = xfB;
        DistanceOutput distanceOutput;
        DistanceAlgorithm::Distance(distanceOutput, cache, distanceInput, gjkProfile);

        // Overlapping shapes: give up on continuous collision.
        if (distanceOutput.Distance <= Fixed(0)) {
            output.State = ToiState::Overlapped;
            output.Time = Fixed(0);
            break;
        }
        if (distanceOutput.Distance < target + tolerance) {
            output.State = ToiState::Touching;
            output.Time = t1;
            break;
        }

        SeparationFunction fcn;
        // Must follow the Distance call, which has just set the cache for the transforms at t1.
        fcn.Initialize(cache, proxyA, sweepA, proxyB, sweepB, t1);

        // Resolve the deepest point on the separating axis; push back t2 until it is near the target.
        bool done = false;
        // Every outer pass tries the whole remaining interval again, because a new axis may show
        // the shapes separated up to tMax.
        Fixed t2 = tMax;
        int pushBackIter = 0;
        for (;;) {
            int indexA = 0, indexB = 0;
            Fixed s2 = fcn.FindMinSeparation(indexA, indexB, t2);

            // Separated at the end of the interval.
            if (s2 > target + tolerance) {
                output.State = ToiState::Separated;
                output.Time = tMax;
                done = true;
                break;
            }
            // Within the target: advance the sweep.
            if (s2 > target - tolerance) {
                // t1 moves forward only here. done stays false, so the outer loop measures the
                // true distance at the new time before reporting contact.
                t1 = t2;
                break;
            }

            // Same vertices as for s2, but at the start of the interval, so both values belong to
            // one function.
            Fixed s1 = fcn.Evaluate(indexA, indexB, t1);
            // The initial separation was already below the target: the root finder cannot help.
            if (s1 < target - tolerance) {
                output.State = ToiState::Failed;
                output.Time = t1;
                done = true;
                break;
            }
            // Touching at t1.
            if (s1 <= target + tolerance) {
                output.State = ToiState::Touching;
                output.Time = t1;
                done = true;
                break;
            }

            // Root of s(t) = target on [t1, t2], alternating bisection and secant.
            int rootIterCount = 0;
            // The earlier checks leave s1 above the target and s2 below it, so the root lies
            // between a1 and a2.
            Fixed a1 = t1, a2 = t2;
            for (;;) {
                Fixed t;
                // Even tries bisect, which surely shrinks the bracket; odd tries use the secant,
                // which is quick on nearly straight curves. With target 1 and s = 3 - 3t on [0,1],
                // the first try t = 0.5 gives 1.5 and becomes a1; the secant then gives 0.5 +
                // (-0.5 * 0.5) / -1.5 = 2/3, where s is 1.
                if ((rootIterCount & 1) != 0) {
                    t = a1 + ((target - s1) * (a2 - a1)) / (s2 - s1);
                } else {
                    t = Fixed::Half() * (a1 + a2);
                }
                ++rootIterCount;
                if (toiProfile != nullptr) ++toiProfile->ToiRootIters;

                const Fixed s = fcn.Evaluate(indexA, indexB, t);
                if (Abs(s - target) < tolerance) {
                    // The next push-back looks for the deepest points again at this earlier t2, as
                    // another vertex may now be in front.
                    t2 = t;
                    break;
                }
                // Keep the bracket.
                if (s > target) {
                    a1 = t;
                    s1 = s;
                } else {
                    a2 = t;
                    s2 = s;
                }
                if (rootIterCount == MaxRootIterations) break;
            }
            if (toiProfile != nullptr && rootIterCount > toiProfile->ToiMaxRootIters) {
                toiProfile->ToiMaxRootIters = rootIterCount;
            }
            ++pushBackIter;
            // Leaves t1 unchanged; the outer loop then counts the pass and, below its own cap,
            // starts over.
            if (pushBackIter == Settings::MaxPolygonVertices) break;
        }

        ++iter;
        if (toiProfile != nullptr) ++toiProfile->ToiIters;
        // Tested before the iteration cap, so an answer found on the 20th pass is not overwritten
        // with Failed.
        if (done) break;
        if (iter == MaxIterations) {
            // The root finder got stuck.
            output.State = ToiState::Failed;
            output.Time = t1;
            break;
        }
    }

    if (toiProfile != nullptr) {
        if (iter > toiProfile->ToiMaxIters) toiProfile->ToiMaxIters = iter;
        // Taken after output is final, so the measured time reaches only the profile.
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        const Fixed time = Fixed::FromDouble(ms);
        toiProfile->ToiMaxTime = Max(toiProfile->ToiMaxTime, time);
        toiProfile->ToiTime += time;
    }
}

}  // namespace Ostrel::Physics2D::Collision
