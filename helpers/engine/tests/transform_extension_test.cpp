/*
 * Exercises the extension functions for transforms, scene objects and rectangles on small trees
 * built in the tests. Several of these functions hand back the object they were given, so calls
 * can be nested, and the setter cases check both what a call changes and what it leaves alone.
 * Destruction waits for the end of a frame while the application is playing, so those tests
 * advance FrameLoop::Step before they look again. ExpectNear serves values computed through
 * rotations or a parent's space.
 */
#include "helpers/engine/transform_extension.h"

#include <gtest/gtest.h>

#include "helpers/engine/scene_object_extension.h"
#include "helpers/engine/tests/test_support.h"
#include "platform/app/application.h"
#include "platform/base/type_registry.h"
#include "platform/loop/frame_loop.h"
#include "platform/scene/layer_mask.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/widgets.h"
#include "testing/console_capture.h"

using namespace Corvane::Platform;
using TE = TransformExtension;

namespace {

class TransformExtensionTest : public EngineHelpersTest::Clean {
protected:
    Ref<Transform> Make(const std::string& name, const Ref<Transform>& parent = {}) {
        auto t = SceneObject::Create(name)->GetTransform();
        if (parent) t->SetParent(parent);
        return t;
    }
};

void ExpectNear(Vector3 v, Vector3 expected, float tol = 1e-4f) {
    EXPECT_NEAR(v.x, expected.x, tol);
    EXPECT_NEAR(v.y, expected.y, tol);
    EXPECT_NEAR(v.z, expected.z, tol);
}

TEST_F(TransformExtensionTest, PathsAndLookupsOnATree) {
    auto a = Make("a"), b = Make("b", a), c = Make("c", b);
    struct Row {
        const char* why;
        Ref<Transform> t, parent;
        std::string path;
    } rows[] = {
        {"below a parent", c, a, "b/c"},
        {"from the root", c, {}, "a/b/c"},
        {"the parent itself", a, a, ""},
        {"a parent that is not an ancestor walks to the root", c, Make("elsewhere"), "a/b/c"},
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.why);
        // The walk goes up from t and stops at the given parent, whose own name is left out;
        // without a match it runs out at the root, so the unrelated parent yields the full a/b/c.
        EXPECT_EQ(TE::GetPath(row.t, row.parent), row.path);
    }

    auto ui = Make("ui"), panel = Make("panel", ui), btn = Make("btn", panel);
    auto top = Make("top");
    ui->SetParent(top);
    EXPECT_EQ(TE::FindByPath(top, "ui.panel.btn"), btn);
    EXPECT_EQ(TE::FindByPath(top, "ui.panel.btn"), top->Find("ui/panel/btn"));
    EXPECT_FALSE(TE::FindByPath(top, "ui.missing"));
}

TEST_F(TransformExtensionTest, SeekTransTriesEachLevelDirectlyBeforeDescending) {
    // root -> p -> q -> t(deep), root -> r -> t(shallow): the earlier child's subtree wins.
    auto root = Make("root"), p = Make("p", root), q = Make("q", p), deep = Make("t", q);
    auto r = Make("r", root), shallow = Make("t", r);
    // Neither p nor r is named t, so the search enters p, then q, and finds the deep one before r
    // is entered.
    EXPECT_EQ(TE::SeekTrans(root, "t"), deep);
    // A direct child of a nearer level wins over anything deeper.
    auto direct = Make("t", root);
    // Added last, yet it wins, because the direct children are compared before any descent.
    EXPECT_EQ(TE::SeekTrans(root, "t"), direct);
    EXPECT_EQ(TE::SeekTrans(p, "t"), deep);
    EXPECT_FALSE(TE::SeekTrans(root, "none"));
}

TEST_F(TransformExtensionTest, RecursiveSearchesArePreOrderAndLogTheHit) {
    auto root = Make("root"), a = Make("Item", root), b = Make("item", root);
    Corvane::Testing::ConsoleCapture console;
    EXPECT_EQ(TE::FindChildRecursion(root, [](const Ref<Transform>&) { return true; }), root);
    EXPECT_EQ(console.Texts(LogType::Log), std::vector<std::string>{"Hit root"});
    // The case-sensitive search passes Item and hits the second child; ignoring case, the earlier
    // one wins.
    EXPECT_EQ(TE::FindChildRecursion(root, "item", StringComparison::Ordinal), b);
    EXPECT_EQ(TE::FindChildRecursion(root, "item", StringComparison::OrdinalIgnoreCase), a);
    EXPECT_FALSE(TE::FindChildRecursion(root, "x", StringComparison::Ordinal));

    std::vector<std::string> order;
    auto a1 = Make("a1", a);
    TE::ActionRecursion(root, [&](const Ref<Transform>& t) { order.push_back(t->Name()); });
    EXPECT_EQ(order, (std::vector<std::string>{"root", "Item", "a1", "item"}));

    Make("hide_me", a1);
    auto keep = Make("keep", root);
    TE::HideByPrefix(root, "hide");
    // hide_me lies three levels below the root, so the prefix is applied to the whole subtree.
    EXPECT_FALSE(a1->Find("hide_me")->GetSceneObject()->ActiveSelf());
    EXPECT_TRUE(keep->GetSceneObject()->ActiveSelf());
}

TEST_F(TransformExtensionTest, RotationSettersReplaceTheRightAngles) {
    auto t = Make("t");
    t->SetEulerAngles({10, 20, 0});
    TE::RotationZ(t, 30.0f);
    // RotationZ discards the other two angles, unlike LocalRotationZ below, which keeps them.
    ExpectNear(t->EulerAngles(), {0, 0, 30});

    auto parent = Make("parent");
    parent->SetEulerAngles({0, 45, 0});
    auto child = Make("child", parent);
    child->SetLocalRotation(QuaternionFromEuler({10, 20, 0}));
    TE::LocalRotationZ(child, 30.0f);
    ExpectNear(child->LocalEulerAngles(), {10, 20, 30});
    TE::LocalRotationY(child, 50.0f);
    ExpectNear(child->LocalEulerAngles(), {10, 50, 30});

    // LookAt2D turns about the vertical axis only, towards +x (90) or -x (270).
    auto eye = Make("eye");
    TE::Position(eye, 1.0f, 7.0f, 0.0f);
    // The eye is 7 up and the target at 0; a height difference taken into account would tilt the x
    // angle.
    EngineExtension::LookAt2D(eye, {5, 0});
    ExpectNear(eye->EulerAngles(), {0, 90, 0});
    EngineExtension::LookAt2D(eye, {-5, 0});
    ExpectNear(eye->EulerAngles(), {0, 270, 0});
    Quaternion before = eye->Rotation();
    // The target has the eye's own x of 1, so nothing horizontal is left to turn towards, and the
    // rotation must stay exactly as it was.
    EngineExtension::LookAt2D(eye, {1, 3});  // straight above: no direction
    EXPECT_EQ(eye->Rotation(), before);
}

TEST_F(TransformExtensionTest, SettersKeepWhatTheyDoNotName) {
    auto parent = Make("parent");
    TE::LocalScale(TE::Position(parent, 10.0f, 0.0f, 0.0f), 2.0f);
    EXPECT_EQ(parent->LocalScale(), (Vector3{2, 2, 2}));
    auto t = Make("t", parent);
    TE::LocalScale(t, 1.0f, 1.0f, 5.0f);
    TE::LocalScale(t, 2.0f, 3.0f);
    EXPECT_EQ(t->LocalScale(), (Vector3{2, 3, 5}));
    TE::LocalPosition(t, 1.0f, 2.0f, 3.0f);
    TE::LocalPosition(t, 4.0f, 5.0f);
    EXPECT_EQ(t->LocalPosition(), (Vector3{4, 5, 3}));
    TE::LocalPosition(t, FixedVector2{Fixed(7), Fixed(-1)});
    EXPECT_EQ(t->LocalPosition(), (Vector3{7, -1, 3}));
    // World setters under a scaled, moved parent.
    TE::Position(t, Vector2{0, 0});
    // Local z is 3 under a parent scaled by 2, hence 6 in the world; the two-component setter
    // moves x and y only.
    ExpectNear(t->Position(), {0, 0, 6});
    TE::PositionX(t, [](float x) { return x + 4; });
    ExpectNear(t->Position(), {4, 0, 6});
    EXPECT_EQ(TE::GetLossyScale(t), (Vector3{4, 6, 10}));
    EXPECT_EQ(TE::GetScale(t), TE::GetWorldScale(t));

    // Parent keeps the world pose; AsRootTransform too.
    auto other = Make("other");
    TE::Position(other, 0.0f, 100.0f, 0.0f);
    Vector3 world = t->Position();
    TE::Parent(t, Ref<Component>(other));
    EXPECT_EQ(t->Parent(), other);
    ExpectNear(t->Position(), world);
    TE::AsRootTransform(t);
    EXPECT_FALSE(t->Parent());
    ExpectNear(t->Position(), world);
    // With no parent left, the local scale has to take over the former world scale for the object
    // to keep its size.
    ExpectNear(t->LocalScale(), {4, 6, 10});
}

TEST_F(TransformExtensionTest, DestroyAllChildCollectsFirstAndDestroysAtTheEndOfTheFrame) {
    auto root = Make("root");
    for (int i = 0; i < 5; ++i) Make("c" + std::to_string(i), root);
    auto self = TE::DestroyAllChild(root);
    EXPECT_EQ(self, root);
    EXPECT_EQ(root->ChildCount(), 5) << "kept until the end of the frame";
    FrameLoop::Step(0.016f);
    EXPECT_EQ(root->ChildCount(), 0);
    EXPECT_EQ(TE::DestroyAllChild(root), root);  // no children: nothing happens

    // Not playing (an editor tool): at once, and still every child.
    for (int i = 0; i < 3; ++i) Make("d" + std::to_string(i), root);
    Application::SetPlaying(false);
    // Children now vanish during the loop. Walking the live list by index would remove d0, then
    // find d2 in place 1 and miss d1, so the children are collected before the first is destroyed.
    TE::DestroyAllChild(root->GetSceneObject());
    EXPECT_EQ(root->ChildCount(), 0);
}

TEST_F(TransformExtensionTest, MissingChildrenAndUnknownLayersAreReported) {
    auto root = Make("root");
    auto child = Make("child", root);
    TE::HideChildTransByPath(root, "child");
    EXPECT_FALSE(child->GetSceneObject()->ActiveSelf());
    TE::ShowChildTransByPath(root, "child");
    EXPECT_TRUE(child->GetSceneObject()->ActiveSelf());
    try {
        TE::ShowChildTransByPath(root, "child/none");
        FAIL();
    } catch (const ArgumentException& e) {
        EXPECT_STREQ(e.what(), "No child at the path 'child/none'.");
        EXPECT_EQ(e.ParamName(), "tranformPath");
    }

    auto go = root->GetSceneObject();
    SceneObjectExtension::Layer(go, "UI");
    EXPECT_EQ(go->Layer(), 5);
    Corvane::Testing::ConsoleCapture console;
    SceneObjectExtension::Layer(go, "Nope");
    // An unknown name is logged and the layer from the call before stays.
    EXPECT_EQ(go->Layer(), 5);
    EXPECT_EQ(console.Texts(LogType::Error), std::vector<std::string>{"Layer 'Nope' is not defined."});
    // Layers are found by name, so 8 has to be named before it can be set by that name.
    LayerMask::SetLayerName(8, "Water");
    SceneObjectExtension::Layer(child, "Water");
    EXPECT_EQ(child->GetSceneObject()->Layer(), 8);

    child->GetSceneObject()->SetActive(false);
    EngineExtension::SetLayerRecursively(go, 3);
    EXPECT_EQ(child->GetSceneObject()->Layer(), 3) << "inactive ones too";
}

// Local to this test, so HasRegionFollow cannot know the class itself and has to recognise it by
// its name.
class RegionFollower : public Component {};
CORVANE_REGISTER_TYPE(RegionFollower, "EngineHelpersTest.RegionFollower", Corvane::Platform::Component)

TEST_F(TransformExtensionTest, TemplatesLiveOutsideScenesAndComponentsAreFoundByKind) {
    auto tpl = SceneObject::CreateTemplate("Hero");
    auto part = SceneObject::Create("part");
    // Template membership follows the parent chain: part was created in a scene and leaves it
    // here.
    part->GetTransform()->SetParent(tpl->GetTransform());
    EXPECT_FALSE(EngineExtension::InScene(tpl));
    EXPECT_FALSE(EngineExtension::InScene(part)) << "parented under a template";
    EXPECT_TRUE(EngineExtension::InScene(SceneObject::Create("live")));
    EXPECT_FALSE(SceneObject::Find("Hero"));

    auto root = SceneObject::Create("root");
    auto deep = SceneObject::Create("deep");
    deep->GetTransform()->SetParent(root->GetTransform());
    deep->SetActive(false);
    EXPECT_FALSE(SceneObjectExtension::HasRegionFollow(root));
    deep->AddComponent<RegionFollower>();
    EXPECT_TRUE(SceneObjectExtension::HasRegionFollow(root)) << "inactive descendants count";
    EXPECT_FALSE(SceneObjectExtension::HasBoneFollow(root));

    // The component on deep does not count: this call adds one to root, and the repeat returns
    // that same one.
    auto c = EngineExtension::GetOrAddComponent(root, FindType("EngineHelpersTest.RegionFollower"));
    EXPECT_EQ(EngineExtension::GetOrAddComponent(root, FindType("EngineHelpersTest.RegionFollower")), c);
    EXPECT_EQ(root->GetComponents<RegionFollower>().size(), 1u);
}

TEST_F(TransformExtensionTest, RectangleBoundsInAnotherSpace) {
    auto canvas = SceneObject::Create("canvas");
    auto croot = canvas->AddComponent<RectTransform>();
    croot->sizeDelta = {800, 600};
    auto panel = SceneObject::Create("panel");
    panel->GetTransform()->SetParent(canvas->GetTransform());
    // The object already has a parent, so the replacement must take over its place in the tree
    // without adding a second child entry.
    auto rt = panel->AddComponent<RectTransform>();
    EXPECT_EQ(panel->GetTransform(), Ref<Transform>(rt)) << "the rectangle transform replaced the plain one";
    EXPECT_EQ(rt->Parent(), Ref<Transform>(croot));
    EXPECT_EQ(croot->ChildCount(), 1);
    rt->sizeDelta = {100, 50};
    rt->pivot = {0, 0};
    RectTransformExtension::AnchorPosX(rt, 30.0f);
    RectTransformExtension::AnchorPosY(rt, 40.0f);
    EXPECT_EQ(rt->LocalPosition(), (Vector3{30, 40, 0}));
    rt->SetLocalScale({2, 2, 1});
    // Corners (0,0)-(100,50) scaled by 2 and moved by (30, 40): centre (130, 90) in the canvas.
    ExpectNear(RectTransformExtension::GetPosInRootTrans(rt, Ref<Transform>(croot)), {130, 90, 0});
    // Scale is not part of this size, though it is part of the position above.
    ExpectNear(RectTransformExtension::GetWorldSize(rt), {100, 50, 0});
    // Anchors stretched over the whole canvas: the size grows by the canvas's.
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    RectTransformExtension::SetSizeWidth(rt, -100.0f);
    // The anchors span the canvas's 800, and adding -100 leaves 700.
    EXPECT_EQ(rt->GetRect().width, 700);
    // The anchor reference of stretched anchors at pivot (0, 0) is the canvas's bottom-left.
    EXPECT_EQ(rt->AnchoredPosition(), (Vector2{430, 340}));
}

TEST_F(TransformExtensionTest, DelayedDestructionAndCopiedPlacement) {
    auto go = SceneObject::Create("doomed");
    auto g = go->AddComponent<Graphic>();
    EXPECT_EQ(SceneObjectExtension::DestroySceneObjAfterDelay(g, 0.05f), g);
    FrameLoop::Step(0.02f);
    EXPECT_TRUE(go) << "not yet";
    for (int i = 0; i < 5; ++i) FrameLoop::Step(0.02f);
    // The variable still holds the reference, but it tests false once its object is destroyed.
    EXPECT_FALSE(go);

    auto parent = Make("parent");
    TE::Position(parent, 5.0f, 0.0f, 0.0f);
    auto from = Make("from", parent);
    TE::LocalScale(TE::LocalPosition(from, 1.0f, 2.0f, 3.0f), 4.0f);
    auto self = Make("self");
    TE::CopyDataFromTrans(self, from);
    EXPECT_EQ(self->Parent(), parent);
    // The parent sits at x 5, so copying the world position would have given 6 here; local values
    // are what is copied.
    EXPECT_EQ(self->LocalPosition(), (Vector3{1, 2, 3}));
    EXPECT_EQ(self->LocalScale(), (Vector3{4, 4, 4}));
}

}  // namespace
