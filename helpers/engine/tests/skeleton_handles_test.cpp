/*
 * Builds a small skeleton and animator in code and checks two chains. In the first, entering an
 * animator state runs its StateToAnimationHandle, which looks for the SkeletonAnimationHandle on
 * the character, and that handle plays the mapped animation on the track numbered like the layer.
 * In the second, a RegionFollower resolves a slot and an attachment and places its object from the
 * bone on a FrameLoop::Step. Order matters in both: fields are filled in before the object wakes
 * or Initialize runs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "helpers/engine/region_follower.h"
#include "helpers/engine/skeleton_animation_handle.h"
#include "helpers/engine/tests/test_support.h"
#include "platform/base/errors.h"
#include "platform/loop/frame_loop.h"
#include "testing/console_capture.h"

using namespace Corvane::Platform;
using namespace Corvane::Platform::Skeletal;

namespace {

using SkeletonHandles = EngineHelpersTest::Clean;

std::shared_ptr<SkeletonData> HeroData() {
    auto d = std::make_shared<SkeletonData>();
    d->name = "hero";
    d->bones.push_back({"root"});
    // Index 1, a child of bone 0, placed at (2, 1). Slots refer to bones by index, so the order of
    // these calls is fixed.
    d->bones.push_back({"hand", 0, 2, 1});
    d->slots.push_back({"hand", 1, "sword"});
    // Belt and empty have no set-up attachment, which sends the follower to the skin; there belt
    // has entries and empty has none.
    d->slots.push_back({"belt", 1, ""});
    d->slots.push_back({"empty", 1, ""});
    d->defaultSkin = std::make_shared<Skin>("default");
    auto sword = std::make_shared<RegionAttachment>("sword");
    sword->x = 1;
    d->defaultSkin->SetAttachment(0, "sword", sword);
    // A bounding box is no region, so the search must pass it by and settle on the pouch.
    d->defaultSkin->SetAttachment(1, "hitbox", std::make_shared<BoundingBoxAttachment>("hitbox"));
    d->defaultSkin->SetAttachment(1, "pouch", std::make_shared<RegionAttachment>("pouch"));
    d->animations = {{"idle", 1}, {"run", 1}};
    return d;
}

// An animator with states Idle and Run on layer 0, each carrying a StateToAnimationHandle.
std::shared_ptr<AnimatorController> Controller() {
    auto c = std::make_shared<AnimatorController>();
    auto& layer = c->AddLayer("Base");
    // The states own separate behaviour instances, so each one looks for the handle on its own.
    layer.AddState("Idle").AddBehaviour(std::make_shared<StateToAnimationHandle>());
    layer.AddState("Run").AddBehaviour(std::make_shared<StateToAnimationHandle>());
    // Handle has no entry for Hurt, which makes it the unmapped state.
    layer.AddState("Hurt").AddBehaviour(std::make_shared<StateToAnimationHandle>());
    return c;
}

std::shared_ptr<SkeletonAnimationHandle> Handle() {
    auto h = std::make_shared<SkeletonAnimationHandle>();
    h->statesAndAnimations = {{"Idle", "idle", false}, {"Run", "run", false}};
    // The entries' last fields are equal, so this list is what makes idle loop and run not.
    h->loopAnimations = {"idle"};
    return h;
}

// A character as its template makes it: every component set up before the
// object wakes; the animator enters its default state Idle on activation.
Ref<SceneObject> Character(const std::shared_ptr<SkeletonAnimationHandle>& h) {
    auto go = SceneObject::Create("hero");
    go->SetActive(false);
    auto anim = std::make_shared<SkeletonAnimation>();
    anim->skeletonData = HeroData();
    go->AddComponent(anim);
    go->AddComponent<Animator>()->SetRuntimeAnimatorController(Controller());
    if (h) go->AddComponent(h);
    go->SetActive(true);
    return go;
}

TEST_F(SkeletonHandles, EnteredStatePlaysItsAnimationOnTheLayersTrack) {
    auto h = Handle();
    auto go = Character(h);
    auto animator = go->GetComponent<Animator>();
    EXPECT_EQ(h->controller, animator->RuntimeAnimatorControllerRef());
    animator->Play("Idle", 0);
    EXPECT_EQ(h->GetCurrentAnimation(0), "idle");
    EXPECT_TRUE(h->skeletonAnimation->AnimationState().GetCurrent(0)->loop);
    EXPECT_EQ(h->TargetAnimation(), "idle");
    animator->Play("Run", 0);
    EXPECT_EQ(h->GetCurrentAnimation(0), "run");
    EXPECT_FALSE(h->skeletonAnimation->AnimationState().GetCurrent(0)->loop);
    // A state without an entry leaves the animation playing.
    animator->Play("Hurt", 0);
    EXPECT_EQ(h->GetCurrentAnimation(0), "run");
    EXPECT_EQ(h->GetCurrentAnimation(1), std::nullopt);
    // Starts as true to prove that a failed lookup writes false and does not leave the variable
    // alone.
    bool loop = true;
    EXPECT_EQ(h->GetAnimationForState("Hurt", loop), std::nullopt);
    EXPECT_FALSE(loop);
    EXPECT_EQ(h->GetAnimationForState(Animator::StringToHash("Idle"), loop), "idle");
    EXPECT_TRUE(loop);
}

TEST_F(SkeletonHandles, SecondSetupRebuildsButDuplicateStatesFail) {
    auto h = Handle();
    Character(h);
    h->statesAndAnimations.push_back({"Hurt", "run", false});
    // Activation already ran the setup once. Repeating it has to clear the old entries first, or
    // Idle would collide with itself; only then does the new Hurt entry count.
    EXPECT_NO_THROW(h->Setup());
    bool loop = false;
    EXPECT_EQ(h->GetAnimationForState("Hurt", loop), "run");

    // Idle is now listed twice within one build. The key in the message is the state name's hash,
    // not the name.
    h->statesAndAnimations.push_back({"Idle", "run", false});
    try {
        h->Setup();
        FAIL();
    } catch (const ArgumentException& e) {
        EXPECT_EQ(std::string(e.what()),
                  "An item with the same key has already been added. Key: " +
                      std::to_string(Animator::StringToHash("Idle")));
    }
}

TEST_F(SkeletonHandles, SetupFailureAtCreationIsLoggedAndOthersRun) {
    auto bad = Handle();
    bad->statesAndAnimations.push_back({"Idle", "run", false});
    auto later = Handle();
    // Capture starts before Character, because the handle's setup fails during activation, inside
    // that call.
    Corvane::Testing::ConsoleCapture console;
    auto go = Character(bad);
    go->AddComponent(later);
    const auto exceptions = console.Texts(LogType::Exception);
    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_EQ(exceptions[0], "ArgumentException: An item with the same key has already been added. Key: " +
                                 std::to_string(Animator::StringToHash("Idle")));
    // The failure stays with its component: the next one is created as usual.
    EXPECT_NE(later->controller, nullptr);
    bool loop = false;
    EXPECT_EQ(later->GetAnimationForState("Idle", loop), "idle");
}

TEST_F(SkeletonHandles, StateBehaviourWithoutHandleStaysInertAfterOneIsAdded) {
    auto go = Character(nullptr);
    auto animator = go->GetComponent<Animator>();
    animator->Play("Idle", 0);
    auto h = Handle();
    go->AddComponent(h);
    // Run's behaviour is entered for the first time only now, after the handle was added, so its
    // lookup succeeds.
    animator->Play("Run", 0);
    animator->Play("Idle", 0);
    // Idle's behaviour looked once, found nothing, and keeps that answer.
    EXPECT_EQ(h->GetCurrentAnimation(0), "run");
    EXPECT_EQ(h->TargetAnimation(), "run");
}

TEST_F(SkeletonHandles, StateBehaviourLooksUpTheHandleOnlyOnce) {
    auto go = Character(nullptr);
    auto animator = go->GetComponent<Animator>();
    auto h = Handle();
    go->AddComponent(h);
    // Idle's behaviour already searched when activation entered the default state, before the
    // handle existed. Playing it again therefore sets nothing.
    animator->Play("Idle", 0);
    EXPECT_EQ(h->GetCurrentAnimation(0), std::nullopt);
    EXPECT_EQ(h->TargetAnimation(), "");
}

// ---- RegionFollower ----

struct Rig {
    Ref<SceneObject> hero;
    Ref<SkeletonAnimation> skeleton;
    Ref<SceneObject> prop;
    std::shared_ptr<RegionFollower> follower;
};

Rig MakeRig(const std::string& slot, const std::string& attachment, bool underSkeleton) {
    Rig r;
    r.hero = SceneObject::Create("hero");
    auto anim = std::make_shared<SkeletonAnimation>();
    anim->skeletonData = HeroData();
    r.hero->AddComponent(anim);
    r.skeleton = Ref<SkeletonAnimation>(anim);
    r.prop = SceneObject::Create("prop");
    // Decides whether the follower is placed in the skeleton's own space or through the skeleton's
    // world transform.
    if (underSkeleton) r.prop->GetTransform()->SetParent(r.hero->GetTransform());
    r.follower = std::make_shared<RegionFollower>();
    r.follower->skeletonRenderer = Ref<SkeletonRenderer>(anim);
    r.follower->slotName = slot;
    r.follower->attachmentName = attachment;
    r.prop->AddComponent(r.follower);
    r.follower->Initialize();
    return r;
}

TEST_F(SkeletonHandles, FollowerPlacementRebuildsTheBonesTwoByTwo) {
    for (bool flip : {false, true}) {
        for (float angle : {0.0f, 30.0f, 90.0f, 120.0f, 180.0f, 250.0f}) {
            SCOPED_TRACE(std::to_string(angle) + (flip ? " flipped" : ""));
            ResetAllStatics();
            Rig r = MakeRig("hand", "", true);
            Bone& bone = r.skeleton->GetSkeleton()->Bones()[1];
            bone.rotation = angle;
            bone.scaleX = flip ? -1.5f : 1.5f;
            bone.scaleY = 1.5f;
            FrameLoop::Step(1.0f / 60);
            auto t = r.prop->GetTransform();
            const Vector3 s = t->LocalScale();
            const float z = t->LocalEulerAngles().z * 3.14159265f / 180;
            // Rotation and scale are multiplied back into a matrix with columns (a, c) and (b, d).
            // At 90 degrees without a flip this gives a = 0, b = -1.5, c = 1.5 and d = 0, the same
            // as the bone.
            const float a = std::cos(z) * s.x, b = -std::sin(z) * s.y, c = std::sin(z) * s.x, d = std::cos(z) * s.y;
            EXPECT_NEAR(a, bone.a, 1e-5);
            EXPECT_NEAR(b, bone.b, 1e-5);
            EXPECT_NEAR(c, bone.c, 1e-5);
            EXPECT_NEAR(d, bone.d, 1e-5);
            // The attachment's offset (1, 0) through the bone.
            const Vector3 p = t->LocalPosition();
            EXPECT_NEAR(p.x, bone.worldX + bone.a, 1e-5);
            EXPECT_NEAR(p.y, bone.worldY + bone.c, 1e-5);
            // The matrix of a flip at 0 degrees could also come from a half turn with a negative y
            // scale. This pins the form with the mirror on x.
            if (flip && angle == 0) {
                EXPECT_LT(s.x, 0);
            }
        }
    }
}

TEST_F(SkeletonHandles, FollowerOutsideSkeletonUsesItsWorldTransform) {
    Rig r = MakeRig("hand", "sword", false);
    r.hero->GetTransform()->SetPosition({10, 20, 0});
    r.hero->GetTransform()->SetEulerAngles({0, 0, 90});
    FrameLoop::Step(1.0f / 60);
    // Bone at (2, 1), sword 1 further along x: (3, 1), turned 90 degrees about z.
    const Vector3 p = r.prop->GetTransform()->Position();
    // A quarter turn takes (3, 1) to (-1, 3); adding the hero's (10, 20) gives (9, 23).
    EXPECT_NEAR(p.x, 9, 1e-4);
    EXPECT_NEAR(p.y, 23, 1e-4);
    EXPECT_NEAR(r.follower->GetSlotToBoneWorldRotation(), 90, 1e-3);
}

TEST_F(SkeletonHandles, FollowerFindsItsAttachmentOrLogsVerbatim) {
    struct Case {
        const char* name;
        std::string slot, attachment;
        std::string wantAttachment;
        std::string error;
    };
    const Case cases[] = {
        {"set-up attachment of the slot", "hand", "", "sword", ""},
        {"first region attachment of the skin", "belt", "", "pouch", ""},
        {"misspelled slot stops silently", "hnad", "", "", ""},
        {"misspelled attachment", "hand", "swrod", "swrod", "hero not find slot, slot = hand, attachmentName=swrod"},
        {"slot without attachments", "empty", "", "",
         "hero not find attachmentName, slot = empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetAllStatics();
        // Must exist before MakeRig, whose Initialize call logs the first of the two expected
        // errors.
        Corvane::Testing::ConsoleCapture console;
        Rig r = MakeRig(c.slot, c.attachment, true);
        FrameLoop::Step(1.0f / 60);
        // A search that starts with an empty name writes what it found back into the field; a name
        // given by the caller stays, even when it matches nothing.
        EXPECT_EQ(r.follower->attachmentName, c.wantAttachment);
        if (c.error.empty()) {
            EXPECT_EQ(console.Texts(LogType::Error).size(), 0u);
        } else {
            // Initialize and each frame's placement retry the search.
            EXPECT_EQ(console.Count(c.error), 2);
        }
    }
}

TEST_F(SkeletonHandles, MissingSkinIsLoggedVerbatim) {
    auto d = HeroData();
    d->defaultSkin.reset();
    auto go = SceneObject::Create("hero");
    auto anim = std::make_shared<SkeletonAnimation>();
    anim->skeletonData = d;
    go->AddComponent(anim);
    auto f = std::make_shared<RegionFollower>();
    f->skeletonRenderer = Ref<SkeletonRenderer>(anim);
    // The belt has no set-up attachment, so the search must go to the skin, which was just
    // removed.
    f->slotName = "belt";
    go->AddComponent(f);
    Corvane::Testing::ConsoleCapture console;
    f->Initialize();
    EXPECT_EQ(console.Count("skin  is  null hero"), 1);
}

TEST_F(SkeletonHandles, FollowerRebindsWhenTheSkeletonRebuilds) {
    Rig r = MakeRig("hand", "", true);
    EXPECT_TRUE(r.follower->IsValid());
    r.skeleton->skeletonData = nullptr;
    // The skeleton is rebuilt from the changed data, so the bone and slot the follower held no
    // longer apply; it notices on the next frame.
    r.skeleton->Initialize(true);
    FrameLoop::Step(1.0f / 60);
    EXPECT_FALSE(r.follower->IsValid());
    r.skeleton->skeletonData = HeroData();
    r.skeleton->Initialize(true);
    FrameLoop::Step(1.0f / 60);
    EXPECT_TRUE(r.follower->IsValid());
    // Bone x of 2 plus the sword's offset of 1: the follower is bound to the new skeleton's bones.
    EXPECT_NEAR(r.prop->GetTransform()->LocalPosition().x, 3, 1e-5);
}

}  // namespace
