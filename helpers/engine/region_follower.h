// RegionFollower places its object on a region attachment of a named slot of
// a skeleton at the end of every frame, so that effects and props follow a
// drawn part of a character. Under the skeleton's own transform it sets its
// local pose (with the attachment's offset, rotation and scale); elsewhere
// it sets its world position (and, with followRotation, world rotation and
// local scale) through the skeleton transform.
//
//   auto f = std::make_shared<RegionFollower>();
//   f->skeletonRenderer = skeletonRef;  f->slotName = "hand";
//   prop->AddComponent(f);   f->Initialize();
//
// An empty attachmentName is filled from the slot's set-up attachment, else
// from the first region attachment of the slot in the current (or default)
// skin. Failed look-ups log errors (see the texts in region_follower.cpp);
// a slot that does not exist stops the search silently. Main thread only;
// the shared scratch (skinEntries, the helper matrices) is main-thread state.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/skeleton/skeleton.h"
#include "render/matrix_utils.h"

class RegionFollower : public Corvane::Platform::Component {
public:
    Corvane::Platform::Ref<Corvane::Platform::Skeletal::SkeletonRenderer> skeletonRenderer;
    std::string slotName;
    std::string attachmentName;
    bool followLocalScale = true;          // stored with templates; no effect
    bool followRotation = true;
    bool followSkeletonFlip = true;        // stored with templates; no effect
    bool followSkeletonZPosition = false;  // stored with templates; no effect

    const Corvane::Platform::Ref<Corvane::Platform::Skeletal::SkeletonRenderer>& SkeletonRenderer() const {
        return skeletonRenderer;
    }
    const Corvane::Platform::Ref<Corvane::Platform::Skeletal::SkeletonRenderer>& SkeletonComponent() const {
        return skeletonRenderer;
    }
    bool IsValid() const { return valid; }

    void Initialize();
    void HandleRebuildRenderer(Corvane::Platform::Skeletal::SkeletonRenderer& renderer);
    void UpdateReferences();
    float GetSlotToBoneWorldRotation();

    void Update() override { isUpdated = false; }
    void LateUpdate() override { Place(); }
    void OnDestroy() override;

    // Main-thread scratch shared by every follower.
    static inline std::vector<Corvane::Platform::Skeletal::SkinEntry> skinEntries;
    static inline Corvane::Matrix4x4 _helperBoneMt;
    static inline Corvane::Matrix4x4 _helperAttachmentMt;

private:
    void Place();
    // valid = the skeleton component exists and is valid.
    bool RefreshValid();
    Corvane::Platform::Delegate<void(Corvane::Platform::Skeletal::SkeletonRenderer&)> RebuildListener();
    Corvane::Platform::Ref<Corvane::Platform::Transform> skeletonTransform;
    bool skeletonTransformIsParent = false;
    std::shared_ptr<Corvane::Platform::Skeletal::RegionAttachment> point;
    Corvane::Platform::Skeletal::Bone* bone = nullptr;
    bool valid = false;
    bool isUpdated = false;
    // The renderer whose rebuild event holds our listener.
    Corvane::Platform::Ref<Corvane::Platform::Skeletal::SkeletonRenderer> m_subscribed;
};
