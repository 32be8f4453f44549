/*
 * Exercises the small helpers for colours, cameras, vectors, timelines, animators, lines and
 * widgets on real scene objects. Each test builds its own objects, applies a helper and reads the
 * result back from the component, since many helpers change their argument in place. The capture
 * test also replaces the camera's render step with a hook, so that each expected pixel can be
 * computed from its coordinates.
 */
#include "helpers/engine/component_extensions.h"

#include <gtest/gtest.h>

#include <cmath>

#include "helpers/engine/tests/test_support.h"
#include "platform/render/render_target.h"

using namespace Corvane::Platform;

namespace {

class ComponentExtensionsTest : public EngineHelpersTest::Clean {};

// Names match in any letter case, and hash forms take 3, 4, 6 or 8 digits. In the short forms each
// digit is doubled: the final 8 of "#0F08" becomes hexadecimal 88, which is 136 of 255.
TEST_F(ComponentExtensionsTest, HtmlColoursByHashFormAndName) {
    struct Row {
        const char* text;
        Color expected;
    } rows[] = {
        {"#FF000080", {1, 0, 0, 128 / 255.0f}},
        {"#ff0000", {1, 0, 0, 1}},
        {"#0F08", {0, 1, 0, 136 / 255.0f}},
        {"#00f", {0, 0, 1, 1}},
        {"Red", {1, 0, 0, 1}},
        {"clear", {0, 0, 0, 0}},
        {"xyz", {0, 0, 0, 1}},         // not a colour: opaque black
        {"#12345", {0, 0, 0, 1}},      // five digits is no form
        {"#GG0000", {0, 0, 0, 1}},     // not hexadecimal
        {"FF0000", {0, 0, 0, 1}},      // no hash, no name
        {"", {0, 0, 0, 1}},
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(ColorExtension::HtmlStringToColor(row.text), row.expected);
    }
    // The Ref form writes only on success, so an unreadable text keeps the caller's colour where
    // the returning form would give opaque black.
    Color kept{0.1f, 0.2f, 0.3f, 0.4f};
    ColorExtension::HtmlStringToColorRef("xyz", kept);
    EXPECT_EQ(kept, (Color{0.1f, 0.2f, 0.3f, 0.4f}));
    ColorExtension::HtmlStringToColorRef("#00FF00", kept);
    EXPECT_EQ(kept, (Color{0, 1, 0, 1}));
    LightmapExtension::SetAmbientLightHTMLStringColor("navy");
    EXPECT_EQ(RenderSettings::AmbientLight(), (Color{0, 0, 128 / 255.0f, 1}));
}

TEST_F(ComponentExtensionsTest, MirroredCameraNegatesColumnZeroExactly) {
    auto cam = SceneObject::Create("cam")->AddComponent<Camera>();
    for (bool ortho : {false, true}) {
        // Without the reset, the second pass would start from the matrix mirrored by the first
        // one.
        cam->ResetProjectionMatrix();
        cam->SetOrthographic(ortho);
        Matrix44 before = cam->ProjectionMatrix();
        CameraExtension::MirrorCamera(cam);
        Matrix44 after = cam->ProjectionMatrix();
        // Changing a sign loses no precision in floating point, so the entries can be compared
        // exactly, without a tolerance.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) EXPECT_EQ(after.m[r][c], c == 0 ? -before.m[r][c] : before.m[r][c]);
    }
    // The mirrored image swaps left and right.
    cam->GetTransform()->SetPosition({0, 0, -10});
    // The point lies one unit to the right of the camera's axis, so an unmirrored view would place
    // it in the right half of the screen.
    Vector3 s = cam->WorldToScreenPoint({1, 0, 0});
    EXPECT_LT(s.x, Screen::Width() / 2.0f);
}

// 1.23456 * 10000 is about 12345.6 and becomes 12345, while -0.00005 * 10000 is about -0.5 and
// becomes 0, not -1. Converting an out-of-range float or NaN straight to an integer is undefined
// in C++, so the rows also fix the saturated results and 0 for NaN.
TEST_F(ComponentExtensionsTest, ToIntPointTruncatesTowardZero) {
    struct Row {
        Vector2 v;
        float scale;
        std::int64_t x, y;
    } rows[] = {
        {{1.23456f, -0.00005f}, 10000, 12345, 0},
        {{-1.99999f, 2.5f}, 1, -1, 2},
        {{1e30f, -1e30f}, 1, INT64_MAX, INT64_MIN},  // beyond 64 bits: saturated
        {{NAN, 3}, 1, 0, 3},
    };
    for (auto& row : rows) {
        auto p = Vector2Extension::ToIntPoint(row.v, row.scale);
        EXPECT_EQ(p.X, row.x);
        EXPECT_EQ(p.Y, row.y);
    }
}

TEST_F(ComponentExtensionsTest, BindingsMatchInvariantLowerCaseNames) {
    auto timeline = std::make_shared<TimelineAsset>();
    auto objTrack = timeline->AddTrack("object"), trTrack = timeline->AddTrack("transform"),
         compTrack = timeline->AddTrack("component");
    // This output has no source track to look up a binding with, so SetBindings has to get past
    // it.
    timeline->AddOutputWithoutSource("markers");
    auto director = SceneObject::Create("cut")->AddComponent<PlayableDirector>();
    director->SetPlayableAsset(timeline);
    auto stage = SceneObject::Create("Hero"), stageCam = SceneObject::Create("MainCam");
    auto other = SceneObject::Create("Other");
    // The keys are matched against the name of the object bound now, not the track's name: "Hero"
    // is looked up as "hero".
    director->SetGenericBinding(objTrack, stage);
    director->SetGenericBinding(trTrack, stageCam->GetTransform());
    director->SetGenericBinding(compTrack, Ref<EngineObject>(other->AddComponent<Graphic>()));
    // The replacements carry names of their own, so a changed binding can be told from the
    // original.
    auto hero = SceneObject::Create("hero-2"), cam = SceneObject::Create("cam-2"), g = SceneObject::Create("g-2");

    // This call must change nothing, as the next one still relies on the original bindings to find
    // its keys.
    OrderedDict<std::string, Ref<SceneObject>> wrongCase;
    wrongCase.Add("Hero", hero);
    TimelineDirectorExtension::SetBindings(director, wrongCase);
    EXPECT_EQ(director->GetGenericBinding(objTrack.get()), Ref<EngineObject>(stage)) << "keys are lower case";

    OrderedDict<std::string, Ref<SceneObject>> dic;
    dic.Add("hero", hero);
    dic.Add("maincam", cam);
    dic.Add("other", g);
    TimelineDirectorExtension::SetBindings(director, dic);
    EXPECT_EQ(director->GetGenericBinding(objTrack.get()), Ref<EngineObject>(hero));
    EXPECT_EQ(director->GetGenericBinding(trTrack.get()), Ref<EngineObject>(cam->GetTransform()))
        << "a transform binding gets the object's transform";
    EXPECT_EQ(director->GetGenericBinding(compTrack.get()).As<Graphic>()->GetSceneObject(), other)
        << "neither an object nor a transform: left";
}

TEST_F(ComponentExtensionsTest, CaptureReadsTheRenderedRectangleAndClampsIt) {
    // With powers of two as divisors, each pixel's coordinate fractions are exact floats and can
    // be compared for equality.
    Screen::SetSize(64, 32);
    auto cam = SceneObject::Create("cam")->AddComponent<Camera>();
    // The render paints each pixel with its own coordinates.
    Camera::SetRenderHook([](Camera&, RenderTexture& target) {
        for (int y = 0; y < target.Height(); ++y)
            for (int x = 0; x < target.Width(); ++x) target.Pixels().At(x, y) = {x / 64.0f, y / 32.0f, 0.25f, 0.5f};
    });
    // The fractional size is cut to 20 x 8 pixels, not rounded to 21.
    auto shot = CameraExtension::CaptureCamera(cam, {10, 4, 20.7f, 8.2f});
    ASSERT_EQ(shot->Width(), 20);
    ASSERT_EQ(shot->Height(), 8);
    EXPECT_EQ(shot->Format(), TextureFormat::RGB24);
    // The hook paints alpha 0.5, but RGB24 stores no alpha, so reading gives 1.
    EXPECT_EQ(shot->Pixels().At(0, 0), (Vector4{10 / 64.0f, 4 / 32.0f, 0.25f, 1}));
    // The last pixel is the rectangle's origin plus its offset: 10 + 19 = 29 and 4 + 7 = 11.
    EXPECT_EQ(shot->Pixels().At(19, 7), (Vector4{29 / 64.0f, 11 / 32.0f, 0.25f, 1}));
    EXPECT_FALSE(cam->TargetTexture()) << "the camera's target is cleared";
    EXPECT_FALSE(RenderTarget::Active());

    // Partly outside the 64 x 32 target: the outside part is opaque black.
    auto edge = CameraExtension::CaptureCamera(cam, {60, 30, 8, 4});
    // The rectangle spans x 60 to 67 and y 30 to 33, so only its columns 0 to 3 and rows 0 to 1
    // lie on the target. (3, 1) is the last painted pixel; column 4 would be x = 64 and row 2
    // would be y = 32.
    EXPECT_EQ(edge->Pixels().At(3, 1), (Vector4{63 / 64.0f, 31 / 32.0f, 0.25f, 1}));
    EXPECT_EQ(edge->Pixels().At(4, 1), (Vector4{0, 0, 0, 1}));
    EXPECT_EQ(edge->Pixels().At(0, 2), (Vector4{0, 0, 0, 1}));

    // A render that throws leaves the whole texture black.
    Camera::SetRenderHook([](Camera&, RenderTexture&) { throw InvalidOperationException("device lost"); });
    // The exception stays inside the capture, and the caller still gets a texture of the requested
    // size.
    auto failed = CameraExtension::CaptureCamera(cam, {0, 0, 4, 4});
    EXPECT_EQ(failed->Pixels().At(2, 2), (Vector4{0, 0, 0, 1}));
}

TEST_F(ComponentExtensionsTest, AnimatorNamesAndParameterReset) {
    auto ctl = std::make_shared<AnimatorController>();
    auto& layer = ctl->AddLayer("Base");
    layer.AddState("Walk").SetMotion(std::make_shared<AnimationClip>("walk_clip", 1.0f));
    layer.AddState("Empty");
    ctl->AddParameter({"f", AnimatorControllerParameterType::Float, 0.5f, 0, false});
    ctl->AddParameter({"i", AnimatorControllerParameterType::Int, 0, 3, false});
    ctl->AddParameter({"b", AnimatorControllerParameterType::Bool, 0, 0, true});
    ctl->AddParameter({"t", AnimatorControllerParameterType::Trigger});
    auto anim = SceneObject::Create("a")->AddComponent<Animator>();
    anim->SetRuntimeAnimatorController(ctl);
    // The name comes from the clip and the hash from the state, so the two differ for the same
    // state: "walk_clip" against the hash of "Walk".
    EXPECT_EQ(AnimatorExtension::GetCurrentAnimatorName(anim), "walk_clip");
    EXPECT_EQ(AnimatorExtension::GetCurrentAnimatorNameHash(anim), Animator::StringToHash("Walk"));
    anim->Play("Empty");
    // A state without a motion has no clip to name, which gives an empty string.
    EXPECT_EQ(AnimatorExtension::GetCurrentAnimatorName(anim), "");
    EXPECT_EQ(AnimatorParameterExtension::GetName(anim->GetParameter(2)), "b");

    // Each parameter is moved off its default first, so a reset that skipped one type would show.
    anim->SetFloat("f", 9);
    anim->SetInteger("i", 9);
    anim->SetBool("b", false);
    anim->SetTrigger("t");
    AnimatorExtension::ResetParams(anim);
    EXPECT_EQ(anim->GetFloat("f"), 0.5f);
    EXPECT_EQ(anim->GetInteger("i"), 3);
    EXPECT_TRUE(anim->GetBool("b"));
    // A trigger is cleared rather than set to a stored default.
    EXPECT_FALSE(anim->IsTriggerSet("t"));
}

TEST_F(ComponentExtensionsTest, LineCopyAndWidgetFlags) {
    auto a = SceneObject::Create("a")->AddComponent<LineRenderer>();
    auto b = SceneObject::Create("b")->AddComponent<LineRenderer>();
    b->SetPositionCount(3);
    b->SetPosition(2, {1, 2, 3});
    // Starts longer than the source, so the copy has to shrink the line from 7 positions to 3 as
    // well as overwrite them.
    a->SetPositionCount(7);
    LineRendererExtension::CopyPositionFrom(a, b);
    EXPECT_EQ(a->PositionCount(), 3);
    EXPECT_EQ(a->GetPosition(2), (Vector3{1, 2, 3}));

    auto toggle = SceneObject::Create("t")->AddComponent<Toggle>();
    std::vector<bool> seen;
    ToggleExtension::RegOnValueChangedEvent(toggle, [&](bool on) { seen.push_back(on); });
    toggle->SetIsOn(true);
    // Setting the value it already has must not notify, so three calls leave two entries.
    toggle->SetIsOn(true);
    toggle->SetIsOn(false);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    // The inner helper returns the widget it was given, which lets the calls be nested and the
    // original toggle be checked afterwards.
    SelectableExtension::DisableInteract(SelectableExtension::CancalAllTransitions(toggle));
    EXPECT_EQ(static_cast<int>(toggle->transition), 0);
    EXPECT_FALSE(toggle->interactable);

    auto img = SceneObject::Create("i")->AddComponent<UIImage>();
    img->color = {0.2f, 0.4f, 0.6f, 1};
    // Only alpha changes; red, green and blue keep the values set above.
    GraphicExtension::ColorAlpha(ImageExtension::FillAmount(img, 0.25f), 0.5f);
    EXPECT_EQ(img->color, (Color{0.2f, 0.4f, 0.6f, 0.5f}));
    EXPECT_EQ(img->fillAmount, 0.25f);
    RaycastHit2D hit{{1, 2}, {3, 4}, {0, 1}, 5, 0.5f};
    EngineRaycastHit2DExtension::Clear(hit);
    EXPECT_EQ(hit.centroid, (Vector2{0, 0}));
    EXPECT_EQ(hit.point, (Vector2{3, 4}));
}

}  // namespace
