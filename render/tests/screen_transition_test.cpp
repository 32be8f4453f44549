/*
 * Checks a screen transition that closes and opens the view around a focus point, together with
 * the camera projection it relies on. Close and Open start an animator state and store a callback,
 * and the end events, called by hand here, stop the work and run that callback once. Drawing
 * records a command only for the instance currently registered, and only if it has a camera. The
 * pixel test then compares the rendered result with a smoothstep computed separately. The
 * registered instance and the screen size are static, so each test starts from a reset.
 */
#include "render/screen_transition_single_focus_soft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/base/statics.h"
#include "platform/render/render_context.h"

namespace Corvane {
namespace {

using namespace Platform;
using T = ScreenTransitionSingleFocusSoft;

class FocusTransitionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAllStatics();
        // Twice as wide as high, so the camera's aspect is 2, which the focus and distance numbers
        // below depend on.
        Screen::SetSize(64, 32);
        camObject = SceneObject::Create("camera");
        camObject->AddComponent<Camera>();
        auto child = SceneObject::Create("transition");
        child->GetTransform()->SetParent(camObject->GetTransform());
        animator = child->AddComponent<Animator>();
        animator->AddState("Close");
        animator->AddState("Open");
        transition = child->AddComponent<T>();  // the camera is found on the parent
    }
    void TearDown() override { ResetAllStatics(); }

    // Uses a fresh buffer for each call, so the result is what this one Draw recorded: 0 means
    // that it declined to draw. Drawing also updates the focus values in the material, which the
    // focus test uses it for.
    int DrawCount(T& t) {
        CommandBuffer cmd;
        t.Draw(cmd, RenderTargetIdentifier::CameraTarget(), RenderTargetIdentifier::CameraTarget());
        return static_cast<int>(cmd.Commands().size());
    }

    Ref<SceneObject> camObject;
    Ref<Animator> animator;
    Ref<T> transition;
};

TEST_F(FocusTransitionTest, CloseRunsItsCallbackOnceAndStopsTheAnimator) {
    EXPECT_FALSE(animator->Enabled()) << "disabled when the component is made";
    EXPECT_EQ(T::Instance.Get(), transition.Get());
    int calls = 0;
    transition->Close([&] { ++calls; });
    EXPECT_TRUE(transition->IsWorking());
    EXPECT_TRUE(animator->Enabled());
    EXPECT_EQ(animator->CurrentState(), "Close");
    transition->OnCloseEnd();
    // The second end event finds no callback left, so the count stays at 1.
    transition->OnCloseEnd();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(transition->IsWorking());
    EXPECT_FALSE(animator->Enabled());
}

// The fault this pins: ending after the callback stopped an Open chained inside it.
TEST_F(FocusTransitionTest, OpenChainedInsideTheCloseCallbackKeepsRunning) {
    int opened = 0;
    transition->Close([&] { transition->Open([&] { ++opened; }); });
    // Close has to be finished before its callback runs. The callback starts an Open, and stopping
    // the animator afterwards would halt that new transition.
    transition->OnCloseEnd();
    EXPECT_TRUE(transition->IsWorking());
    EXPECT_TRUE(animator->Enabled());
    EXPECT_EQ(animator->CurrentState(), "Open");
    transition->OnOpenEnd();
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(transition->IsWorking());
}

TEST_F(FocusTransitionTest, DisablingEndsTheTransitionWithoutCallbacks) {
    int calls = 0;
    transition->Close([&] { ++calls; });
    // Both callbacks are pending when the component is disabled. The end events that follow must
    // find neither of them.
    transition->Open([&] { ++calls; });
    transition->SetEnabled(false);
    EXPECT_FALSE(transition->IsWorking());
    EXPECT_FALSE(T::Instance);
    EXPECT_EQ(transition->BlitMaterial(), nullptr);
    transition->OnCloseEnd();
    transition->OnOpenEnd();
    EXPECT_EQ(calls, 0);

    // Without an animator the flag and callback still work.
    auto bare = SceneObject::Create("bare");
    bare->GetTransform()->SetParent(camObject->GetTransform());
    auto t = bare->AddComponent<T>();
    t->Close([&] { ++calls; });
    EXPECT_TRUE(t->IsWorking());
    t->OnCloseEnd();
    EXPECT_EQ(calls, 1);
}

TEST_F(FocusTransitionTest, OnlyTheCurrentEnabledInstanceWithACameraDraws) {
    EXPECT_EQ(DrawCount(*transition), 1);
    auto second = SceneObject::Create("second");
    second->GetTransform()->SetParent(camObject->GetTransform());
    auto other = second->AddComponent<T>();
    EXPECT_EQ(T::Instance.Get(), other.Get()) << "the one enabled last";
    // The first transition is still enabled but no longer the registered one, so it records
    // nothing.
    EXPECT_EQ(DrawCount(*transition), 0);
    // Disabling may clear Instance only if it points to the component being disabled. Clearing it
    // regardless would stop the other transition from drawing.
    transition->SetEnabled(false);
    EXPECT_EQ(T::Instance.Get(), other.Get()) << "disabling the other leaves Instance";
    EXPECT_EQ(DrawCount(*other), 1);

    auto loose = SceneObject::Create("no camera")->AddComponent<T>();
    EXPECT_EQ(DrawCount(*loose), 0) << "no camera on the object or its parents";
}

TEST_F(FocusTransitionTest, FocusFollowsTheViewportAndStaysWhenBehind) {
    static const int fx = Shader::PropertyToID("_FocusX"), fy = Shader::PropertyToID("_FocusY");
    camObject->GetComponent<Camera>()->SetFieldOfView(90);
    DrawCount(*transition);
    // This reference is kept across the later draws, so the transition has to go on using the same
    // material.
    const Material& m = *transition->BlitMaterial();
    EXPECT_EQ(m.GetFloat(fx), 0.5f) << "no focus: the centre";
    EXPECT_EQ(m.GetFloat(fy), 0.5f);

    auto target = SceneObject::Create("focus");
    transition->focus = target->GetTransform();
    // At depth 10 a 90 degree view reaches 10 up and, with aspect 2, 20 to the side. The point is
    // thus halfway to the edge both ways: 0.5 + 0.5 * 10 / 20 = 0.75 across and 0.5 + 0.5 * 5 / 10
    // = 0.75 up.
    target->GetTransform()->SetPosition({10, 5, 10});  // the top right corner at tan 45 and aspect 2
    DrawCount(*transition);
    EXPECT_NEAR(m.GetFloat(fx), 0.75f, 1e-6);
    EXPECT_NEAR(m.GetFloat(fy), 0.75f, 1e-6);
    target->GetTransform()->SetPosition({0, 0, -10});
    DrawCount(*transition);
    EXPECT_NEAR(m.GetFloat(fx), 0.75f, 1e-6) << "behind the camera: unchanged";
    // At zero depth there is no projection to divide by, so the last valid focus is kept, as it is
    // behind the camera.
    target->GetTransform()->SetPosition({0, 0, 0});
    DrawCount(*transition);
    EXPECT_NEAR(m.GetFloat(fx), 0.75f, 1e-6) << "on the camera: unchanged";
}

// Gives 0 up to e0, 1 from e1 on and a smooth rise between, with 0.5 at the middle. The edges must
// differ, since their distance is the divisor.
double Smooth(double e0, double e1, double x) {
    double t = std::min(1.0, std::max(0.0, (x - e0) / (e1 - e0)));
    return t * t * (3 - 2 * t);
}

TEST_F(FocusTransitionTest, OpeningBlendsByASmoothstepBand) {
    auto cam = RenderTexture::Create(64, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) cam->Pixels().At(x, y) = {1, 1, 1, 1};
    ScriptableRenderContext ctx(cam, 2);
    // The band runs from cutoff to cutoff plus falloff, 0.2 to 0.45, which are the edges given to
    // Smooth below.
    transition->cutoff = 0.2f;
    transition->falloff = 0.25f;
    transition->backgroundColor = {0.2f, 0.4f, 0.6f, 1};
    CommandBuffer cmd;
    transition->Draw(cmd, RenderTargetIdentifier::CameraTarget(), RenderTargetIdentifier::CameraTarget());
    ctx.ExecuteCommandBuffer(cmd);
    int inside = 0, band = 0, covered = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            // Distance from the centre in screen heights.
            double dx = ((x + 0.5) / 64 - 0.5) * 2, dy = (y + 0.5) / 32 - 0.5;
            double d = std::sqrt(dx * dx + dy * dy);
            double t = Smooth(0.2, 0.45, d);
            Vector4 c = cam->Pixels().At(x, y);
            // The camera starts white, so red falls from 1 to the background's 0.2 and blue from 1
            // to 0.6, by 0.8 and 0.4 times the blend.
            ASSERT_NEAR(c.x, 1 - 0.8 * t, 1e-5) << x << "," << y;
            ASSERT_NEAR(c.z, 1 - 0.4 * t, 1e-5) << x << "," << y;
            (t == 0 ? inside : t == 1 ? covered : band)++;
        }
    // Makes sure that the sampled pixels really reach all three zones, so the comparison above
    // cannot pass on a picture that is all open or all covered.
    EXPECT_GT(inside, 0);
    EXPECT_GT(band, 0);
    EXPECT_GT(covered, 0);

    // Texture mode covers with the texture.
    auto cover = Texture2D::Create(1, 1);
    cover->Pixels().At(0, 0) = {0, 0, 0, 1};
    transition->backgroundType = T::BackgroundType::TEXTURE;
    transition->backgroundTexture = cover;
    // Without a falloff the edge is hard. The corner pixel is about 1.1 screen heights from the
    // centre, far past 0.2, while pixel (32, 16) is about 0.02 away.
    transition->falloff = 0;
    transition->Draw(cmd, RenderTargetIdentifier::CameraTarget(), RenderTargetIdentifier::CameraTarget());
    ctx.ExecuteCommandBuffer(cmd);
    EXPECT_EQ(cam->Pixels().At(0, 0).x, 0.0f) << "the corner lies beyond the cutoff";
    EXPECT_EQ(cam->Pixels().At(32, 16).x, 1.0f) << "the centre stays open";
}

TEST(CameraViewport, PointsSpanTheFieldOfView) {
    // This test has no fixture, so it clears the static screen and scene state itself.
    ResetAllStatics();
    Screen::SetSize(200, 100);
    auto go = SceneObject::Create("cam");
    auto cam = go->AddComponent<Camera>();
    cam->SetFieldOfView(90);  // tan(45) = 1: the view spans y = +-z and x = +-2z
    go->GetTransform()->SetPosition({1, 2, 3});
    struct Case { const char* why; Vector3 world; Vector3 expected; };
    // The camera stands at z = 3, so the points at z = 13 and z = 8 have depths 10 and 5, returned
    // as the third component. The half extents are 20 by 10 at depth 10 and 10 by 5 at depth 5,
    // exactly the offsets used for the corners.
    const Case cases[] = {
        {"centre", {1, 2, 13}, {0.5f, 0.5f, 10}},
        {"top right corner", {1 + 20, 2 + 10, 13}, {1, 1, 10}},
        {"bottom left corner", {1 - 10, 2 - 5, 8}, {0, 0, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Vector3 vp = cam->WorldToViewportPoint(c.world);
        EXPECT_NEAR(vp.x, c.expected.x, 1e-5);
        EXPECT_NEAR(vp.y, c.expected.y, 1e-5);
        EXPECT_NEAR(vp.z, c.expected.z, 1e-5);
    }
    // The centre point from the table keeps its place while the camera turns away, so its depth
    // changes sign.
    go->GetTransform()->SetEulerAngles({0, 180, 0});  // now looking along -z
    EXPECT_LT(cam->WorldToViewportPoint({1, 2, 13}).z, 0) << "behind the camera";
}

}  // namespace
}  // namespace Corvane
