// Time of impact of two moving convex shapes (conservative advancement with
// a separating-axis root finder), for continuous collision.
//
//   ToiInput in;  in.ProxyA.Set(a, 0);  in.ProxyB.Set(b, 0);
//   in.SweepA = sa;  in.SweepB = sb;  in.Tmax = Fixed(1);
//   ToiOutput out;  TimeOfImpact::ComputeTimeOfImpact(out, in);
//   if (out.State == ToiState::Touching) ... out.Time
//
// Pure function of its input except the optional profiles; the profile's
// timings come from a clock and must never feed back into the simulation.
#pragma once

#include <cstdint>

#include "physics/collision/distance.h"
#include "physics/common/sweep.h"

namespace Ostrel::Physics2D::Collision {

class ToiProfile {
public:
    Fixed ToiTime;     // milliseconds, measured; not deterministic
    Fixed ToiMaxTime;  // milliseconds, measured; not deterministic
    int32_t ToiCalls = 0;
    int32_t ToiIters = 0;
    int32_t ToiMaxIters = 0;
    int32_t ToiRootIters = 0;
    int32_t ToiMaxRootIters = 0;
    void* World = nullptr;  // the world that owns the profile, if any (not owned)
};

struct ToiInput {
    DistanceProxy ProxyA;
    DistanceProxy ProxyB;
    Common::Sweep SweepA;
    Common::Sweep SweepB;
    Fixed Tmax;  // the sweep interval is [0, Tmax]
};

enum class ToiState : int32_t { Unknown = 0, Failed = 1, Overlapped = 2, Touching = 3, Separated = 4 };

struct ToiOutput {
    ToiState State = ToiState::Unknown;
    Fixed Time;
};

enum class FunctionType : int32_t { Points = 0, FaceA = 1, FaceB = 2 };

struct SeparationFunction {
    FixedVector2 Axis;
    FixedVector2 LocalPoint;
    DistanceProxy ProxyA;
    DistanceProxy ProxyB;
    Common::Sweep SweepA;
    Common::Sweep SweepB;
    FunctionType Type = FunctionType::Points;

    Fixed Initialize(const SimplexCache& cache, const DistanceProxy& proxyA, const Common::Sweep& sweepA,
                     const DistanceProxy& proxyB, const Common::Sweep& sweepB, Fixed t1);
    Fixed FindMinSeparation(int& indexA, int& indexB, Fixed t) const;
    Fixed Evaluate(int indexA, int indexB, Fixed t) const;
};

class TimeOfImpact {
public:
    static constexpr int MaxIterations = 20;
    static constexpr int MaxRootIterations = 50;

    static void ComputeTimeOfImpact(ToiOutput& output, const ToiInput& input, ToiProfile* toiProfile = nullptr,
                                    GJkProfile* gjkProfile = nullptr);
};

}  // namespace Ostrel::Physics2D::Collision
