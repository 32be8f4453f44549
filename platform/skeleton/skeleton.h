// The 2D skeletal-animation runtime: skeleton data (bones, slots, skins of
// attachments, animations), a posed skeleton with world transforms of its
// bones, an animation state with numbered tracks, and the skeleton
// components that own them.
//
//   auto data = std::make_shared<SkeletonData>();  data->name = "hero";
//   data->bones.push_back({"root"});  data->slots.push_back({"hand", 0, "sword"});
//   auto anim = std::make_shared<SkeletonAnimation>();  anim->skeletonData = data;
//   go->AddComponent(anim);                      // builds the skeleton
//   anim->AnimationState().SetAnimation(0, "idle", true);
//
// A bone's world transform is the 2x2 (a b; c d) and translation (worldX,
// worldY) in the skeleton's space; UpdateWorldTransform composes them from
// the parents down. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/base/delegate.h"
#include "platform/scene/scene_object.h"

namespace Corvane::Platform::Skeletal {

class Attachment {
public:
    explicit Attachment(std::string name) : m_name(std::move(name)) {}
    virtual ~Attachment() = default;
    const std::string& Name() const { return m_name; }

private:
    std::string m_name;
};

// A textured quad placed in its bone's space.
class RegionAttachment : public Attachment {
public:
    using Attachment::Attachment;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, width = 1, height = 1;
};

// A polygon used for hit tests; not drawn.
class BoundingBoxAttachment : public Attachment {
public:
    using Attachment::Attachment;
};

struct BoneData {
    std::string name;
    int parent = -1;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
};

struct SlotData {
    std::string name;
    int boneIndex = 0;
    std::string attachmentName;  // shown at set-up; empty for none
};

struct SkinEntry {
    int slotIndex = 0;
    std::string name;
    std::shared_ptr<Attachment> attachment;
};

class Skin {
public:
    explicit Skin(std::string name) : m_name(std::move(name)) {}
    const std::string& Name() const { return m_name; }
    // Replaces an attachment of the same slot and name.
    void SetAttachment(int slotIndex, std::string name, std::shared_ptr<Attachment> attachment);
    // Null when the skin has none of that slot and name.
    std::shared_ptr<Attachment> GetAttachment(int slotIndex, const std::string& name) const;
    // Appends the entries of a slot, in the order they were added.
    void GetAttachments(int slotIndex, std::vector<SkinEntry>& out) const;

private:
    std::string m_name;
    std::vector<SkinEntry> m_entries;
};

struct AnimationData {
    std::string name;
    float duration = 0;
};

struct SkeletonData {
    std::string name;
    std::vector<BoneData> bones;
    std::vector<SlotData> slots;
    std::vector<std::shared_ptr<Skin>> skins;
    std::shared_ptr<Skin> defaultSkin;
    std::vector<AnimationData> animations;

    int FindSlotIndex(const std::string& slotName) const;
    const AnimationData* FindAnimation(const std::string& animationName) const;
};

class Bone {
public:
    Bone(const BoneData& data, Bone* parent) : m_data(&data), m_parent(parent) {}
    const BoneData& Data() const { return *m_data; }
    Bone* Parent() const { return m_parent; }
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
    float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;
    void SetToSetupPose();
    // From the local pose and the parent's world transform (the parent first).
    void UpdateWorldTransform();

private:
    const BoneData* m_data;
    Bone* m_parent;
};

class Slot {
public:
    Slot(const SlotData& data, Bone& bone) : m_data(&data), m_bone(&bone) {}
    const SlotData& Data() const { return *m_data; }
    Bone& GetBone() const { return *m_bone; }
    std::shared_ptr<Attachment> attachment;

private:
    const SlotData* m_data;
    Bone* m_bone;
};

class Skeleton {
public:
    explicit Skeleton(std::shared_ptr<const SkeletonData> data);
    // Bones point at their parents inside this object.
    Skeleton(const Skeleton&) = delete;
    Skeleton& operator=(const Skeleton&) = delete;
    const SkeletonData& Data() const { return *m_data; }
    std::vector<Bone>& Bones() { return m_bones; }
    std::vector<Slot>& Slots() { return m_slots; }
    int FindSlotIndex(const std::string& slotName) const { return m_data->FindSlotIndex(slotName); }
    // The current skin; none until set.
    const std::shared_ptr<Skin>& GetSkin() const { return m_skin; }
    void SetSkin(std::shared_ptr<Skin> skin) { m_skin = std::move(skin); }
    // From the current skin, then the default skin; null when neither has it.
    std::shared_ptr<Attachment> GetAttachment(int slotIndex, const std::string& name) const;
    void SetToSetupPose();
    void UpdateWorldTransform();

private:
    std::shared_ptr<const SkeletonData> m_data;
    std::vector<Bone> m_bones;
    std::vector<Slot> m_slots;
    std::shared_ptr<Skin> m_skin;
};

struct TrackEntry {
    const AnimationData* animation = nullptr;
    int trackIndex = 0;
    bool loop = false;
};

class AnimationState {
public:
    explicit AnimationState(std::shared_ptr<const SkeletonData> data) : m_data(std::move(data)) {}
    // Replaces what plays on the track. Throws ArgumentException
    // ("Animation not found: " + name) for a name the data does not have and
    // ArgumentOutOfRangeException for a negative track.
    TrackEntry& SetAnimation(int trackIndex, const std::string& animationName, bool loop);
    // Null when the track is empty.
    const TrackEntry* GetCurrent(int trackIndex) const;
    void ClearTrack(int trackIndex);

private:
    std::shared_ptr<const SkeletonData> m_data;
    std::vector<std::unique_ptr<TrackEntry>> m_tracks;
};

// Draws a skeleton; builds it from skeletonData when added and on Initialize.
class SkeletonRenderer : public Component {
public:
    std::shared_ptr<SkeletonData> skeletonData;

    // Has a skeleton built from data.
    bool valid() const { return m_skeleton != nullptr; }
    Skeleton* GetSkeleton() const { return m_skeleton.get(); }
    // Rebuilds the skeleton from skeletonData (none without it), then tells
    // OnRebuild. An unchanged, valid skeleton is kept unless overwrite.
    virtual void Initialize(bool overwrite);
    MulticastDelegate<void(SkeletonRenderer&)> OnRebuild;

    void Awake() override { Initialize(false); }
    void LateUpdate() override;

protected:
    std::unique_ptr<Skeleton> m_skeleton;
    std::shared_ptr<const SkeletonData> m_builtFrom;
};

// A skeleton renderer with an animation state.
class SkeletonAnimation : public SkeletonRenderer {
public:
    // Throws InvalidOperationException while the component is not valid.
    Skeletal::AnimationState& AnimationState();
    void Initialize(bool overwrite) override;

private:
    std::unique_ptr<Skeletal::AnimationState> m_state;
};

}  // namespace Corvane::Platform::Skeletal
