// Constraint update against the solver's step for the same bodies, and
// rectangle clip queries against a body with 5 fixtures (time and heap
// allocations per query).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "physics/bridge/constraints.h"
#include "physics/bridge/shape_helper.h"
#include "physics/dynamics/tests/test_world.h"
#include "testing/bench_support.h"

namespace {

using namespace Ostrel::Physics2D;
using namespace Ostrel::Physics2D::Dynamics;
using namespace Ostrel::Physics2D::Dynamics::Testing;

// 1,000 constraints of each kind; parents kinematic and moving, children dynamic circles.
struct ConstraintScene {
    World world{V(F(0), F(-10))};
    std::vector<std::shared_ptr<Ostrel::IBodyConstraint>> constraints;
    ConstraintScene() {
        for (int i = 0; i < 2000; ++i) {
            // Parents stand 3 apart and share one velocity, so the spacing between them does not
            // change as they move.
            auto parent = MakeBody(world, BodyType::Kinematic, V(F(i * 3), F(0)));
            parent->SetLinearVelocity(V(F(1), F(0)));
            auto child = MakeBody(world, BodyType::Dynamic, V(F(i * 3), F(1)));
            AddCircle(*child, Q(1, 2));
            std::shared_ptr<Ostrel::IBodyConstraint> c;
            // Even indices get a ConstraintHierarchy2D and odd ones a ConstraintTransform, so the
            // two kinds alternate in the update loop.
            if (i % 2 == 0) {
                c = std::make_shared<ConstraintHierarchy2D>(parent, child, V(F(0), F(1)));
            } else {
                auto t = std::make_shared<ConstraintTransform>(parent, child);
                t->SetTRS(0, 10000, 450000, 10000, 10000);
                c = t;
            }
            parent->AddBodyConstraint(c);
            constraints.push_back(c);
        }
    }
};

void BM_ConstraintUpdate(benchmark::State& state) {
    ConstraintScene scene;
    for (auto _ : state) {
        // One iteration covers all 2000 constraints. PostStep is called directly and the world is
        // not stepped, so no solver time is mixed in.
        for (const auto& c : scene.constraints) benchmark::DoNotOptimize(c->PostStep());
    }
}
BENCHMARK(BM_ConstraintUpdate);

void BM_SolverStep(benchmark::State& state) {
    ConstraintScene scene;
    // One iteration is one step of the whole scene, which makes it comparable with one pass over
    // the constraints. The scene carries on from step to step and is not reset.
    for (auto _ : state) scene.world.Step(Q(1, 60), 8, 3);
}
BENCHMARK(BM_SolverStep);

void BM_RectangleQuery(benchmark::State& state) {
    World world{V(F(0), F(0))};
    auto target = MakeBody(world, BodyType::Static, {});
    for (int i = 0; i < 5; ++i) {
        // The boxes are 2 wide and 3 apart, so they cover x from -1 to 1, 2 to 4 and so on up to
        // 11 to 13, with gaps of 1.
        auto box = std::make_shared<PolygonShape>();
        box->SetAsBox(F(1), F(1), V(F(i * 3), F(0)), F(0));
        target->CreateFixture(box, F(0), {});
    }
    std::vector<float> xs;
    // Left edges run from -2 to 13.75 in quarter steps. With a width of 2.5, the query at -2 meets
    // one box, the one at 0 meets two, and those from 13.25 on meet none.
    for (int i = 0; i < 64; ++i) xs.push_back(-2.0f + 0.25f * static_cast<float>(i));
    size_t n = 0;
    FixedVector2 hit;
    Corvane::Testing::CountedLoop(state, [&] {
        const float x = xs[n++ % xs.size()];
        Ostrel::FSHelper::Clip(x, -0.5f, x + 2.5f, 0.5f, target.get(), Corvane::Platform::Vector2{-5, 0}, hit);
        benchmark::DoNotOptimize(hit);
    });
}
// The count is fixed and large, so allocations made while the query buffers first fill hardly show
// in the average.
BENCHMARK(BM_RectangleQuery)->Iterations(100000);

}  // namespace

int main(int argc, char** argv) {
    return Corvane::Testing::RunWithRatios(argc, argv, {{"constraint update / solver step", "BM_ConstraintUpdate", "BM_SolverStep"}});
}
