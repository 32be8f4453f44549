/*
 * Checks bone composition, skin lookup and animation tracks on small hand-built data. The Skeleton
 * constructor already poses the bones and computes their world transforms, so the first two tests
 * read results without calling an update. The track test needs animation names alone, and so uses
 * data without bones.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/base/errors.h"
#include "platform/base/statics.h"
#include "platform/skeleton/skeleton.h"

using namespace Corvane::Platform;
using namespace Corvane::Platform::Skeletal;

namespace {

TEST(Skeleton, ChildBoneComposesParentRotationScaleAndOffset) {
    auto data = std::make_shared<SkeletonData>();
    data->bones.push_back({"root", -1, 1, 2, 90, 2, 1});
    data->bones.push_back({"arm", 0, 3, 0, 0, 1, 1});
    Skeleton sk(data);
    const Bone& arm = sk.Bones()[1];
    // The root turns x onto y and doubles it: the arm's offset (3, 0) lands at (1, 2) + (0, 6).
    EXPECT_NEAR(arm.worldX, 1, 1e-5);
    EXPECT_NEAR(arm.worldY, 8, 1e-5);
    // The arm has no rotation and unit scale, so its matrix equals the root's: (0 -1; 2 0).
    EXPECT_NEAR(arm.a, 0, 1e-5);
    EXPECT_NEAR(arm.b, -1, 1e-5);
    EXPECT_NEAR(arm.c, 2, 1e-5);
    EXPECT_NEAR(arm.d, 0, 1e-5);
}

TEST(Skeleton, AttachmentsComeFromCurrentSkinThenDefault) {
    auto data = std::make_shared<SkeletonData>();
    data->bones.push_back({"root"});
    data->slots.push_back({"hand", 0, "sword"});
    data->defaultSkin = std::make_shared<Skin>("default");
    auto plain = std::make_shared<RegionAttachment>("sword");
    auto gold = std::make_shared<RegionAttachment>("sword");
    data->defaultSkin->SetAttachment(0, "sword", plain);
    auto skin = std::make_shared<Skin>("gold");
    skin->SetAttachment(0, "sword", gold);
    Skeleton sk(data);
    // The constructor filled the slot while no skin was set, hence the default skin's attachment.
    EXPECT_EQ(sk.Slots()[0].attachment, plain);
    sk.SetSkin(skin);
    // Asks the skeleton, not the slot: SetSkin changes later lookups and leaves the slot's
    // attachment as it was.
    EXPECT_EQ(sk.GetAttachment(0, "sword"), gold);
    EXPECT_EQ(sk.GetAttachment(0, "shield"), nullptr);
}

TEST(Skeleton, TracksHoldOneEntryEachAndRejectUnknownNames) {
    auto data = std::make_shared<SkeletonData>();
    data->animations = {{"idle", 1}, {"run", 0.5f}};
    AnimationState state(data);
    // A track beyond the end of the list reads as empty instead of throwing.
    EXPECT_EQ(state.GetCurrent(2), nullptr);
    state.SetAnimation(2, "idle", true);
    state.SetAnimation(2, "run", false);
    ASSERT_NE(state.GetCurrent(2), nullptr);
    EXPECT_EQ(state.GetCurrent(2)->animation->name, "run");
    EXPECT_FALSE(state.GetCurrent(2)->loop);
    // Setting track 2 also made a place for track 0, which holds no entry.
    EXPECT_EQ(state.GetCurrent(0), nullptr);
    try {
        state.SetAnimation(0, "jump", true);
        FAIL();
    } catch (const ArgumentException& e) {
        EXPECT_STREQ(e.what(), "Animation not found: jump");
    }
}

}  // namespace
