// Determinism harness: plain C++ with no test framework, so that it builds with
// any compiler and flag set.
//
//   determinism_harness ops < ops.txt       one "<op> <a> [<b>]" per line (raw
//                                           decimal values); prints one raw
//                                           result per line ("ERR" for an error)
//   determinism_harness digest [seed]       seeded random batches of the
//                                           collision code; prints a digest of
//                                           every raw result per batch
//
// Builds that agree bit for bit print identical output.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "physics/collision/broad_phase.h"
#include "physics/collision/collision_utils.h"
#include "physics/collision/distance.h"
#include "physics/collision/shapes/chain_shape.h"
#include "physics/collision/time_of_impact.h"
#include "platform/base/errors.h"

namespace {

using namespace Ostrel::Physics2D;
using namespace Ostrel::Physics2D::Collision;
using namespace Ostrel::Physics2D::Collision::Collider;
using namespace Ostrel::Physics2D::Collision::Shapes;
using Corvane::Platform::Fixed;
using Ostrel::Physics2D::Common::Rotation;
using Ostrel::Physics2D::Common::Sweep;

// ---- ops mode ----

int RunOps() {
    std::string line;
    // Results gather in memory and go out in blocks of about 1 MiB, which spares a write for each
    // input line.
    std::string out;
    out.reserve(1 << 20);
    while (std::getline(std::cin, line)) {
        // Blank lines give no output, so results pair up with the non-blank input lines, in order.
        if (line.empty()) continue;
        std::istringstream in(line);
        std::string op;
        // A line for a one-operand op has nothing left for b. That read fails unchecked and b
        // stays 0, so y is zero and goes unused.
        long long a = 0, b = 0;
        in >> op >> a;
        in >> b;
        // Operands are raw bits with 32 fraction bits: "add 4294967296 2147483648" is 1 + 0.5 and
        // prints 6442450944.
        const Fixed x = Fixed::FromRaw(a), y = Fixed::FromRaw(b);
        long long r = 0;
        bool error = false;
        // A platform exception becomes an ERR line, so failing inputs are compared between builds
        // too and the output keeps its place against the input.
        try {
            // The ops print raw values except toint, which prints a whole number. The op fromint
            // reads its operand as a plain integer, so "fromint 1" prints 4294967296.
            if (op == "add") r = (x + y).RawValue();
            else if (op == "sub") r = (x - y).RawValue();
            else if (op == "mul") r = (x * y).RawValue();
            else if (op == "div") r = (x / y).RawValue();
            else if (op == "neg") r = (-x).RawValue();
            else if (op == "abs") r = Corvane::Platform::Abs(x).RawValue();
            else if (op == "floor") r = Corvane::Platform::Floor(x).RawValue();
            else if (op == "sqrt") r = Corvane::Platform::Sqrt(x).RawValue();
            else if (op == "sin") r = FixedMath::Sin(x).RawValue();
            else if (op == "cos") r = FixedMath::Cos(x).RawValue();
            else if (op == "atan2") r = FixedMath::Atan2(x, y).RawValue();
            else if (op == "toint") r = x.ToInt64();
            else if (op == "fromint") r = Fixed(static_cast<int64_t>(a)).RawValue();
            else {
                // The message goes to stderr so that stdout carries nothing but results. The code
                // 2 is also what main returns for a usage error.
                std::fprintf(stderr, "unknown op: %s\n", op.c_str());
                return 2;
            }
        } catch (const Corvane::Platform::Exception&) {
            error = true;
        }
        if (error) {
            out += "ERR\n";
        } else {
            out += std::to_string(r);
            out += '\n';
        }
        // Tested after the append, so the buffer passes the limit by no more than one result
        // before it is written out.
        if (out.size() > (1u << 20)) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    // Writes what has gathered since the last full block; for a small input this is the whole
    // output.
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

// ---- digest mode ----

class Digest {
public:
    // FNV-1a over the eight bytes of v. Bytes are taken from the lowest up by shifting, not by
    // reading memory, so the byte order of the host does not matter. The other overloads all end
    // up here, and m_count counts 64-bit values, not bytes. The hash depends on order, so swapping
    // two Add calls changes the digest.
    void Add(uint64_t v) {
        for (int i = 0; i < 8; ++i) {
            m_h ^= (v >> (8 * i)) & 0xFF;
            m_h *= 0x100000001B3ULL;
        }
        ++m_count;
    }
    void Add(Fixed f) { Add(static_cast<uint64_t>(f.RawValue())); }
    void Add(FixedVector2 v) {
        Add(v.x);
        Add(v.y);
    }
    // Widened with its sign before the cast: -1 is hashed as 64 one bits, whatever the width of
    // int.
    void Add(int v) { Add(static_cast<uint64_t>(static_cast<int64_t>(v))); }
    void Add(bool v) { Add(static_cast<uint64_t>(v ? 1 : 0)); }
    // Hashes one full 64-bit value per character, without the terminator. The cast through
    // unsigned char gives the same value whether plain char is signed or not.
    void AddText(const char* s) {
        for (; *s != 0; ++s) Add(static_cast<uint64_t>(static_cast<unsigned char>(*s)));
    }
    uint64_t Value() const { return m_h; }
    uint64_t Count() const { return m_count; }

private:
    // An empty digest therefore reads as this starting value, not as zero.
    uint64_t m_h = 0xCBF29CE484222325ULL;
    uint64_t m_count = 0;
};

// splitmix64: the same sequence everywhere.
class Rng {
public:
    explicit Rng(uint64_t seed) : m_s(seed) {}
    // The state moves on by a constant and a mixed copy of it is returned. All of it is unsigned
    // 64-bit arithmetic, whose wraparound the language defines, so compilers cannot differ here.
    uint64_t Next() {
        uint64_t z = (m_s += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Uniform raw value in [lo, hi) units, with full fraction bits.
    Fixed Range(int lo, int hi) {
        // The span is in raw bits: Range(-2, 2) has a span of 4 << 32, and the remainder is added
        // to -2. hi must be greater than lo, because equal bounds would make this a modulo by
        // zero.
        const uint64_t span = static_cast<uint64_t>(hi - lo) << 32;
        return Fixed(lo) + Fixed::FromRaw(static_cast<int64_t>(Next() % span));
    }
    // Gives 0 to n - 1; n must be positive.
    int Int(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }
    FixedVector2 Vec(int lo, int hi) {
        // x takes the first draw and y the second. Drawing them the other way round would change
        // the values and so the digests.
        const Fixed x = Range(lo, hi);
        return {x, Range(lo, hi)};
    }
    Transform Xf(int lo, int hi) {
        // Two draws give the position and a third the second argument. Only that one draw stands
        // inside the call, so the order of argument evaluation cannot matter.
        const FixedVector2 p = Vec(lo, hi);
        return Transform(p, Range(-4, 4));
    }

private:
    uint64_t m_s;
};

// Draws in a fixed order: function arguments are evaluated in an unspecified
// order, so random draws never go straight into a call.
struct Ghosted {
    FixedVector2 v0, v1, v2, v3;
    static Ghosted Random(Rng& rng) {
        Ghosted g;
        g.v0 = rng.Vec(-3, 3);
        g.v1 = rng.Vec(-3, 3);
        g.v2 = rng.Vec(-3, 3);
        g.v3 = rng.Vec(-3, 3);
        return g;
    }
};

// Hashes both the kind and the text, so two builds must fail with the same message as well as at
// the same input.
void AddException(Digest& d, const Corvane::Platform::Exception& e) {
    d.AddText(e.KindName());
    d.AddText(e.what());
}

// Draws 3 to 12 points and tries again until Set accepts them. Rejected attempts use up random
// numbers too, so a build that accepts a different set of points goes out of step for the rest of
// the batch.
PolygonShape RandomPolygon(Rng& rng) {
    PolygonShape p;
    for (;;) {
        std::vector<FixedVector2> pts;
        const int n = 3 + rng.Int(10);
        for (int i = 0; i < n; ++i) pts.push_back(rng.Vec(-2, 2));
        try {
            p.Set(pts);
            return p;
        } catch (const Corvane::Platform::Exception&) {
        }
    }
}

void HullsAndMass(Rng& rng, Digest& d) {
    for (int k = 0; k < 1500; ++k) {
        std::vector<FixedVector2> pts;
        // 0 to 69 points, so some inputs have fewer than three points and some more than the 64
        // that Set reads.
        const int n = rng.Int(70);
        const int scale = 1 + rng.Int(20);
        for (int i = 0; i < n; ++i) pts.push_back(rng.Vec(-scale, scale));
        PolygonShape p;
        try {
            p.Set(pts);
        } catch (const Corvane::Platform::Exception& e) {
            // A rejected hull is a result as well. The continue skips the draws for density and
            // circle below, so the random sequence from here on depends on whether Set threw.
            AddException(d, e);
            continue;
        }
        // The count goes in ahead of the vertices, so hulls of different sizes differ from the
        // first value.
        d.Add(p.Count);
        for (int i = 0; i < p.Count; ++i) {
            d.Add(p.Vertices[i]);
            d.Add(p.Normals[i]);
        }
        d.Add(p.Centroid);
        MassData md;
        p.ComputeMass(md, rng.Range(0, 10));
        d.Add(md.Mass);
        d.Add(md.Center);
        d.Add(md.RotationInertia);
        d.Add(p.Validate());
        CircleShape c;
        c.SetRadius(rng.Range(0, 5));
        c.Position = rng.Vec(-5, 5);
        c.ComputeMass(md, rng.Range(0, 10));
        d.Add(md.Mass);
        d.Add(md.RotationInertia);
    }
}

// The pointers hashed here are the small tags that TreePairs hands out, not real addresses; real
// addresses would change from run to run. Pairs go in as they are reported, which makes their
// order part of the digest.
struct PairDigest : Dynamics::Internal::IAddPairCallback {
    Digest* d = nullptr;
    void AddPairCallback(void* a, void* b) override {
        d->Add(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(a)));
        d->Add(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(b)));
    }
};

// Hashes proxy ids in the order the query reports them, so a different visiting order shows up
// even when the same proxies are found.
struct QueryDigest : Dynamics::Internal::ITreeQueryCallback {
    Digest* d = nullptr;
    bool QueryCallback(int id) override {
        d->Add(id);
        return true;
    }
};

struct RayDigest : Dynamics::Internal::ITreeRayCastCallback {
    Digest* d = nullptr;
    const BroadPhase* bp = nullptr;
    // Both d and bp must be set before the cast. The callback tests the ray against the proxy's
    // fat box and returns the hit fraction, or -1 on a miss. MaxFraction is hashed on entry, so
    // the ray as the tree passes it on is compared as well as the hits.
    Fixed RayCastCallback(const RayCastInput& input, int id) override {
        d->Add(id);
        d->Add(input.MaxFraction);
        AABB box;
        bp->GetFatAABB(id, box);
        RayCastOutput out;
        if (box.RayCast(out, input)) {
            d->Add(out.Fraction);
            d->Add(out.Normal);
            return out.Fraction;
        }
        return Fixed(-1);
    }
};

void TreePairs(Rng& rng, Digest& d) {
    BroadPhase bp;
    std::vector<int> ids;
    std::vector<AABB> boxes;
    for (int i = 0; i < 600; ++i) {
        const FixedVector2 lo = rng.Vec(0, 100);
        // The added offset is not negative, so the upper corner cannot fall below the lower one.
        const FixedVector2 hi = lo + rng.Vec(0, 4);
        boxes.emplace_back(lo, hi);
        // The tag is i + 1 so that the first proxy does not carry a null pointer.
        ids.push_back(bp.CreateProxy(boxes.back(), reinterpret_cast<void*>(static_cast<uintptr_t>(i + 1))));
    }
    PairDigest pairs;
    pairs.d = &d;
    // Round 0 works on the freshly created proxies. Later rounds first move about one in ten, so
    // pairs, tree shape and queries are hashed over a tree that keeps changing.
    for (int round = 0; round < 8; ++round) {
        if (round > 0) {
            for (size_t i = 0; i < ids.size(); ++i) {
                if (rng.Int(10) != 0) continue;
                const FixedVector2 disp = rng.Vec(-3, 3);
                // The stored box is replaced along with the proxy, so the next move starts from
                // the current position.
                boxes[i] = AABB(boxes[i].LowerBound + disp, boxes[i].UpperBound + disp);
                bp.MoveProxy(ids[i], boxes[i], disp);
            }
            // Destruction comes after this round's moves, and the marked slots are removed at the
            // end of the round, so MoveProxy is not given an id of -1.
            if (round == 4) {
                for (int k = 0; k < 30; ++k) {
                    const size_t i = static_cast<size_t>(rng.Int(static_cast<int>(ids.size())));
                    // The 30 draws can hit the same slot twice; the -1 mark stops a second
                    // destroy, so fewer than 30 proxies may go.
                    if (ids[i] < 0) continue;
                    bp.DestroyProxy(ids[i]);
                    ids[i] = -1;
                }
            }
        }
        bp.UpdatePairs(pairs);
        d.Add(bp.GetTreeHeight());
        d.Add(bp.GetTreeBalance());
        d.Add(bp.GetTreeQuality());
        QueryDigest q;
        q.d = &d;
        const FixedVector2 lo = rng.Vec(0, 90);
        bp.Query(q, AABB(lo, lo + rng.Vec(0, 10)));
        RayDigest r;
        r.d = &d;
        r.bp = &bp;
        // Two draws are fine here because braces evaluate their items from left to right, unlike
        // the arguments of a call in parentheses.
        bp.RayCast(r, RayCastInput{rng.Vec(0, 100), rng.Vec(0, 100), Fixed(1)});
        // Keep the destroyed slots out of the next rounds.
        std::vector<int> live;
        std::vector<AABB> liveBoxes;
        for (size_t i = 0; i < ids.size(); ++i) {
            if (ids[i] >= 0) {
                live.push_back(ids[i]);
                liveBoxes.push_back(boxes[i]);
            }
        }
        // Both lists were filtered by the same test, so ids[i] and boxes[i] still belong together.
        ids.swap(live);
        boxes.swap(liveBoxes);
    }
}

// The transforms and radii must be the ones used for the collision, since the world manifold is
// worked out again from them.
void AddManifold(Digest& d, const Manifold& m, const Transform& xfA, Fixed rA, const Transform& xfB, Fixed rB) {
    d.Add(m.PointCount);
    // Without contact points only the zero count is hashed; the other fields describe no contact
    // then.
    if (m.PointCount == 0) return;
    d.Add(static_cast<int>(m.Type));
    d.Add(m.LocalNormal);
    d.Add(m.LocalPoint);
    for (int i = 0; i < m.PointCount; ++i) {
        d.Add(m.Points[i].LocalPoint);
        d.Add(static_cast<uint64_t>(m.Points[i].Id.Key()));
    }
    WorldManifold wm;
    wm.Initialize(m, xfA, rA, xfB, rB);
    d.Add(wm.Normal);
    for (int i = 0; i < m.PointCount; ++i) {
        d.Add(wm.Points[i]);
        d.Add(wm.Separations[i]);
    }
}

void Manifolds(Rng& rng, Digest& d) {
    for (int k = 0; k < 10000; ++k) {
        const int kind = rng.Int(5);
        const Transform xfA = rng.Xf(-2, 2);
        const Transform xfB = rng.Xf(-2, 2);
        Manifold m;
        // The circles and the edge are drawn on each pass, whichever kind was picked, while
        // polygons are drawn only in the cases that need them.
        CircleShape ca, cb;
        ca.SetRadius(rng.Range(0, 2));
        cb.SetRadius(rng.Range(0, 2));
        cb.Position = rng.Vec(-1, 1);
        EdgeShape edge;
        // Half the edges get ghost vertices, so the edge cases run through both one-sided and
        // two-sided edges.
        if (rng.Int(2) == 0) {
            const FixedVector2 v1 = rng.Vec(-3, 3);
            const FixedVector2 v2 = rng.Vec(-3, 3);
            edge.SetTwoSided(v1, v2);
        } else {
            const Ghosted g = Ghosted::Random(rng);
            edge.SetOneSided(g.v0, g.v1, g.v2, g.v3);
        }
        switch (kind) {
            case 0:
                CollisionUtils::CollideCircles(m, ca, xfA, cb, xfB);
                AddManifold(d, m, xfA, ca.Radius(), xfB, cb.Radius());
                break;
            case 1: {
                const PolygonShape pa = RandomPolygon(rng);
                CollisionUtils::CollidePolygonAndCircle(m, pa, xfA, cb, xfB);
                AddManifold(d, m, xfA, pa.Radius(), xfB, cb.Radius());
                break;
            }
            case 2:
                CollisionUtils::CollideEdgeAndCircle(m, edge, xfA, cb, xfB);
                AddManifold(d, m, xfA, edge.Radius(), xfB, cb.Radius());
                break;
            case 3: {
                const PolygonShape pb = RandomPolygon(rng);
                CollisionUtils::CollideEdgeAndPolygon(m, edge, xfA, pb, xfB);
                AddManifold(d, m, xfA, edge.Radius(), xfB, pb.Radius());
                break;
            }
            // Kind 4. The two polygons are drawn in separate statements, which fixes that pa comes
            // first.
            default: {
                const PolygonShape pa = RandomPolygon(rng);
                const PolygonShape pb = RandomPolygon(rng);
                CollisionUtils::CollidePolygons(m, pa, xfA, pb, xfB);
                AddManifold(d, m, xfA, pa.Radius(), xfB, pb.Radius());
                break;
            }
        }
    }
}

void Distances(Rng& rng, Digest& d) {
    for (int k = 0; k < 5000; ++k) {
        const PolygonShape pa = RandomPolygon(rng);
        CircleShape cb;
        cb.SetRadius(rng.Range(0, 1));
        const PolygonShape pb = RandomPolygon(rng);
        DistanceInput in;
        in.ProxyA.Set(pa, 0);
        // Both candidates for B were drawn beforehand, so the choice does not shift the random
        // numbers that follow.
        if (rng.Int(2) == 0) {
            in.ProxyB.Set(cb, 0);
        } else {
            in.ProxyB.Set(pb, 0);
        }
        in.TransformA = rng.Xf(-5, 5);
        in.TransformB = rng.Xf(-5, 5);
        in.UseRadii = rng.Int(2) == 0;
        // Starts empty on each pass. The first Distance call fills it and the second reads it, so
        // nothing carries over between passes.
        SimplexCache cache;
        DistanceOutput out;
        DistanceAlgorithm::Distance(out, cache, in);
        d.Add(out.PointA);
        d.Add(out.PointB);
        d.Add(out.Distance);
        d.Add(out.Iterations);
        // The cache is hashed as well as the distance, because it feeds the second call.
        d.Add(cache.Metric);
        d.Add(static_cast<int>(cache.Count));
        // Warm start from the cache after a small move.
        in.TransformB.Position += rng.Vec(-1, 1);
        DistanceAlgorithm::Distance(out, cache, in);
        d.Add(out.Distance);
        d.Add(out.Iterations);
    }
}

void ShapeCasts(Rng& rng, Digest& d) {
    for (int k = 0; k < 5000; ++k) {
        const PolygonShape pa = RandomPolygon(rng);
        const PolygonShape pb = RandomPolygon(rng);
        CircleShape cb;
        cb.SetRadius(rng.Range(0, 1));
        ShapeCastInput in;
        in.ProxyA.Set(pa, 0);
        if (rng.Int(2) == 0) {
            in.ProxyB.Set(cb, 0);
        } else {
            in.ProxyB.Set(pb, 0);
        }
        in.TransformA = rng.Xf(-5, 5);
        in.TransformB = rng.Xf(-5, 5);
        // Starting positions lie within 5 of the origin on each axis, so a move of up to 12 can
        // carry B to, past or away from A.
        in.TranslationB = rng.Vec(-12, 12);
        ShapeCastOutput out;
        bool overlap = false;
        const bool hit = DistanceAlgorithm::ShapeCast(out, overlap, in);
        d.Add(hit);
        d.Add(overlap);
        // The output fields are hashed on a miss too, so what they hold then must also agree
        // between builds.
        d.Add(out.Point);
        d.Add(out.Normal);
        d.Add(out.Lambda);
        d.Add(out.Iterations);
    }
}

void TimesOfImpact(Rng& rng, Digest& d) {
    for (int k = 0; k < 4000; ++k) {
        const PolygonShape pa = RandomPolygon(rng);
        const PolygonShape pb = RandomPolygon(rng);
        CircleShape cb;
        cb.SetRadius(rng.Range(0, 1));
        ToiInput in;
        in.ProxyA.Set(pa, 0);
        if (rng.Int(2) == 0) {
            in.ProxyB.Set(cb, 0);
        } else {
            in.ProxyB.Set(pb, 0);
        }
        Sweep sa, sb;
        sa.C0 = rng.Vec(-5, 5);
        // End poses are built as start plus offset, which keeps the motion limited: up to 3 per
        // axis for A and 12 for B, with turns of up to 1 either way.
        sa.C = sa.C0 + rng.Vec(-3, 3);
        sa.A0 = rng.Range(-4, 4);
        sa.A = sa.A0 + rng.Range(-1, 1);
        sb.C0 = rng.Vec(-5, 5);
        sb.C = sb.C0 + rng.Vec(-12, 12);
        sb.A0 = rng.Range(-4, 4);
        sb.A = sb.A0 + rng.Range(-1, 1);
        // Only B gets a random local centre, so its rotation also swings the shape about a point
        // away from its origin.
        sb.LocalCenter = rng.Vec(-1, 1);
        in.SweepA = sa;
        in.SweepB = sb;
        in.Tmax = Fixed(1);
        ToiOutput out;
        TimeOfImpact::ComputeTimeOfImpact(out, in);
        d.Add(static_cast<int>(out.State));
        d.Add(out.Time);
    }
}

void RayCasts(Rng& rng, Digest& d) {
    for (int k = 0; k < 5000; ++k) {
        const PolygonShape p = RandomPolygon(rng);
        CircleShape c;
        c.SetRadius(rng.Range(0, 2));
        c.Position = rng.Vec(-1, 1);
        EdgeShape e;
        const Ghosted g = Ghosted::Random(rng);
        e.SetOneSided(g.v0, g.v1, g.v2, g.v3);
        const Transform xf = rng.Xf(-3, 3);
        // The maximum fraction runs from 0 up to 2, so some rays stop short of the second point
        // and others go beyond it. The braces fix the order of the draws.
        const RayCastInput in{rng.Vec(-6, 6), rng.Vec(-6, 6), rng.Range(0, 2)};
        // The three shapes get the same ray and transform through the base class, and their
        // results are hashed in this order.
        const Shape* shapes[3] = {&p, &c, &e};
        for (const Shape* s : shapes) {
            RayCastOutput out;
            const bool hit = s->RayCast(out, in, xf, 0);
            d.Add(hit);
            d.Add(out.Fraction);
            d.Add(out.Normal);
            AABB box;
            s->ComputeAABB(box, xf, 0);
            d.Add(box.LowerBound);
            d.Add(box.UpperBound);
            d.Add(s->TestPoint(xf, in.P1));
        }
    }
}

int RunDigest(uint64_t seed) {
    struct Batch {
        const char* name;
        void (*run)(Rng&, Digest&);
    } batches[] = {
        {"hulls", HullsAndMass}, {"tree", TreePairs},        {"manifolds", Manifolds}, {"distance", Distances},
        {"shapecast", ShapeCasts}, {"toi", TimesOfImpact}, {"raycast", RayCasts},
    };
    Digest total;
    uint64_t index = 0;
    for (const Batch& b : batches) {
        // Each batch has its own generator, seeded from its place in the table. However many
        // numbers one batch draws, the next starts from the same state; moving a batch in the
        // table changes its digest.
        Rng rng(seed + (++index) * 0xD1B54A32D192ED03ULL);
        Digest d;
        b.run(rng, d);
        std::printf("%-10s %016llx %llu\n", b.name, static_cast<unsigned long long>(d.Value()),
                    static_cast<unsigned long long>(d.Count()));
        // The total hashes the batch digests in table order, so it differs if a batch's digest
        // does, while the line above shows which one.
        total.Add(d.Value());
    }
    std::printf("%-10s %016llx\n", "total", static_cast<unsigned long long>(total.Value()));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "ops") == 0) return RunOps();
    if (argc >= 2 && std::strcmp(argv[1], "digest") == 0) {
        // Without an argument a fixed seed is used, so two builds run with plain "digest" can be
        // compared directly.
        const uint64_t seed = argc >= 3 ? std::stoull(argv[2]) : 20261227ULL;
        return RunDigest(seed);
    }
    std::fprintf(stderr, "usage: %s ops < file | digest [seed]\n", argv[0]);
    return 2;
}
