// World-to-UI conversions, and searches and paths on a 10,000-node tree,
// each beside a plain reference of our own in the same run.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "helpers/engine/math_util.h"
#include "helpers/engine/transform_extension.h"
#include "platform/base/statics.h"
#include "testing/bench_support.h"

using namespace Corvane::Platform;
using Corvane::Testing::CountedLoop;

namespace {

// With an orthographic size of 5.4 on a 1080-pixel-high screen, one world unit covers 1080 / (2 *
// 5.4) = 100 pixels. The reference benchmark repeats the panel's position 60, 40 and scale 2 as
// literals, so change both together. Keeping root as a member holds the panel's parent alive.
struct UiScene {
    UiScene() {
        // The statics are reset before the screen size is set and the objects are made, so that
        // the reset cannot undo this setup.
        ResetAllStatics();
        Screen::SetSize(1920, 1080);
        auto go = SceneObject::Create("camera");
        go->GetTransform()->SetPosition({0, 0, -10});
        camera = go->AddComponent<Camera>();
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(5.4f);
        auto parent = UIComponent::Create("root");
        panel = UIComponent::Create("panel");
        panel->SetXY(60, 40);
        panel->SetScale(2, 2);
        parent->AddChild(panel);
        root = parent;
    }
    Ref<Camera> camera;
    std::shared_ptr<UIComponent> root, panel;
};

// 10^7 conversions of a point moving a little each time.
void ConvertRepeatedly(benchmark::State& state, const UiScene& s) {
    Vector3 world{1.25f, -0.5f, 0};
    Vector2 out;
    const Camera& cam = *s.camera;
    const UIObject& panel = *s.panel;
    CountedLoop(state, [&] {
        // The step is larger than the spacing of floats near 1.25, about 1.2e-7, so each addition
        // really moves the point and no two neighbouring calls get the same input.
        world.x += 1e-6f;
        Corvane::MathUtil::WorldPosToUILocal(world, panel, cam, out);
        benchmark::DoNotOptimize(out);
    });
}

void BM_WorldPosToUILocal(benchmark::State& state) { ConvertRepeatedly(state, UiScene{}); }
// The fixed count also becomes part of the benchmark's name, as "/iterations:10000000". The table
// in main looks it up by that full name, so a new count has to be changed there too.
BENCHMARK(BM_WorldPosToUILocal)->Iterations(10000000);

// The same camera turned by one degree: no kept map, the projection matrix
// and the transform chain on every call.
void BM_WorldPosToUILocalRotatedCamera(benchmark::State& state) {
    UiScene s;
    s.camera->GetTransform()->SetRotation(QuaternionFromEuler({0, 0, 1}));
    ConvertRepeatedly(state, s);
}
BENCHMARK(BM_WorldPosToUILocalRotatedCamera)->Iterations(10000000);

// The same orthographic conversion written out for this one camera and panel:
// what the library path (camera checks, UI parent chain, calls) costs against.
void BM_HandWrittenOrthoToUILocal(benchmark::State& state) {
    UiScene s;
    Vector3 world{1.25f, -0.5f, 0};
    Vector2 out;
    // Screen and camera values are read once, outside the loop, so the loop measures only the
    // arithmetic.
    const float h = static_cast<float>(Screen::Height()), w = static_cast<float>(Screen::Width());
    const float size = s.camera->OrthographicSize(), aspect = w / h;
    CountedLoop(state, [&] {
        world.x += 1e-6f;
        // For the point (1.25, -0.5), size * aspect is 9.6, so sx = (1.25 / 9.6 + 1) * 960 = 1085
        // and sy = (-0.5 / 5.4 + 1) * 540 = 490. Subtracting sy from h flips the axis to run
        // downwards, and the panel's offset and scale give ((1085 - 60) / 2, (590 - 40) / 2) =
        // (512.5, 275).
        float sx = (world.x / (size * aspect) + 1) * 0.5f * w;
        float sy = (world.y / size + 1) * 0.5f * h;
        out = {((sx - 0) - 60) / 2, ((h - sy) - 40) / 2};
        benchmark::DoNotOptimize(out);
    });
}
BENCHMARK(BM_HandWrittenOrthoToUILocal)->Iterations(10000000);

// 10,000 transforms, ten children per node, breadth first; the last one made
// is a leaf at the deepest level and the last in pre-order.
struct Tree {
    Tree() {
        ResetAllStatics();
        root = SceneObject::Create("n0")->GetTransform();
        std::vector<Ref<Transform>> level{root};
        int made = 1;
        // Each pass builds one level: 1, 10, 100 and 1,000 nodes, then the remaining 8,889.
        // Numbers follow creation order, so the children of node k start at 10k + 1, and the last
        // node, n9999, hangs under n999.
        while (made < 10000) {
            std::vector<Ref<Transform>> next;
            for (auto& p : level)
                for (int c = 0; c < 10 && made < 10000; ++c) {
                    auto t = SceneObject::Create("n" + std::to_string(made++))->GetTransform();
                    t->SetParent(p);
                    next.push_back(t);
                }
            level = std::move(next);
        }
        // The final level cannot be empty, because the loop body is entered only while nodes are
        // still to be made.
        last = level.back();
        lastName = last->Name();
    }
    Ref<Transform> root, last;
    std::string lastName;
};

Tree& SharedTree() {
    // Built on the first call and kept. The benchmarks ask for it before their timed loop, so the
    // cost of building it is not measured, and repeated runs of a benchmark reuse the same nodes.
    static Tree tree;
    return tree;
}

// The reference: a plain recursive walk over the child lists.
const Transform* PlainFind(const Transform& t, const std::string& name) {
    // A node is compared before its children, so the first match in pre-order wins. Null child
    // entries are skipped.
    if (t.Name() == name) return &t;
    for (auto& c : t.Children())
        if (const Transform* ct = c.Get())
            if (const Transform* hit = PlainFind(*ct, name)) return hit;
    return nullptr;
}

bool PlainPath(const Transform& t, const Transform* target, std::vector<const std::string*>& names) {
    // The vector serves as the stack of the current branch: a node is pushed on entry and popped
    // when its subtree does not hold the target. On success it lists the names from the root to
    // the target. It stores addresses of the names, so the nodes must stay alive and unrenamed
    // while it is in use.
    names.push_back(&t.Name());
    if (&t == target) return true;
    for (auto& c : t.Children())
        if (const Transform* ct = c.Get())
            if (PlainPath(*ct, target, names)) return true;
    names.pop_back();
    return false;
}

void BM_PlainWalkFind(benchmark::State& state) {
    Tree& t = SharedTree();
    for (auto _ : state) benchmark::DoNotOptimize(PlainFind(*t.root, t.lastName));
}
BENCHMARK(BM_PlainWalkFind);

void BM_SeekTrans(benchmark::State& state) {
    Tree& t = SharedTree();
    for (auto _ : state) benchmark::DoNotOptimize(TransformExtension::SeekTrans(t.root, t.lastName));
}
BENCHMARK(BM_SeekTrans);

void BM_FindChildRecursion(benchmark::State& state) {
    Tree& t = SharedTree();
    for (auto _ : state)
        benchmark::DoNotOptimize(TransformExtension::FindChildRecursion(t.root, t.lastName, StringComparison::Ordinal));
}
BENCHMARK(BM_FindChildRecursion);

void BM_PlainWalkPath(benchmark::State& state) {
    Tree& t = SharedTree();
    std::vector<const std::string*> names;
    for (auto _ : state) {
        // A successful walk leaves its names in the vector, so they must be cleared or the next
        // path would be appended to them. Its capacity is kept, while path is built afresh each
        // time, here as "n0/n9/n99/n999/n9999".
        names.clear();
        PlainPath(*t.root, t.last.Get(), names);
        std::string path;
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (i) path += '/';
            path += *names[i];
        }
        benchmark::DoNotOptimize(path);
    }
}
BENCHMARK(BM_PlainWalkPath);

void BM_GetPath(benchmark::State& state) {
    Tree& t = SharedTree();
    // This call receives only the target node, whereas the plain reference has to search down from
    // the root to reach it.
    for (auto _ : state) benchmark::DoNotOptimize(TransformExtension::GetPath(t.last));
}
BENCHMARK(BM_GetPath);

}  // namespace

int main(int argc, char** argv) {
    // Each entry holds a label and two benchmark names, in the order the label gives the ratio.
    // The names must match the registered ones exactly, including the iteration suffix where a
    // count is fixed.
    return Corvane::Testing::RunWithRatios(argc, argv,
                                           {{"world-to-UI / hand-written (goal: world-to-UI under 50 ns, 0 allocs/iter)",
                                             "BM_WorldPosToUILocal/iterations:10000000",
                                             "BM_HandWrittenOrthoToUILocal/iterations:10000000"},
                                            {"world-to-UI, rotated camera / unrotated",
                                             "BM_WorldPosToUILocalRotatedCamera/iterations:10000000",
                                             "BM_WorldPosToUILocal/iterations:10000000"},
                                            {"SeekTrans / plain walk", "BM_SeekTrans", "BM_PlainWalkFind"},
                                            {"FindChildRecursion / plain walk", "BM_FindChildRecursion", "BM_PlainWalkFind"},
                                            {"GetPath / plain walk to the node", "BM_GetPath", "BM_PlainWalkPath"}});
}
