/*
 * Builds a posed skeleton from shared data and composes its bones' world transforms. A Skeleton
 * copies the setup pose into its bones, picks slot attachments through the skins, then walks the
 * bones in list order, parents first. The components own the built objects: Initialize replaces
 * them when skeletonData changes, and LateUpdate recomputes world transforms from whatever local
 * pose the bones hold by then. An animation state records what each track plays and leaves the
 * bones alone.
 */
#include "platform/skeleton/skeleton.h"

#include <cmath>

#include "platform/base/errors.h"

namespace Corvane::Platform::Skeletal {

namespace {
constexpr float kDegToRad = 3.14159265358979f / 180.0f;
}

void Skin::SetAttachment(int slotIndex, std::string name, std::shared_ptr<Attachment> attachment) {
    for (auto& e : m_entries)
        if (e.slotIndex == slotIndex && e.name == name) {
            e.attachment = std::move(attachment);
            return;
        }
    // No entry matched, so a slot and name pair stays unique. A null attachment is stored like any
    // other.
    m_entries.push_back({slotIndex, std::move(name), std::move(attachment)});
}

std::shared_ptr<Attachment> Skin::GetAttachment(int slotIndex, const std::string& name) const {
    for (const auto& e : m_entries)
        if (e.slotIndex == slotIndex && e.name == name) return e.attachment;
    return nullptr;
}

void Skin::GetAttachments(int slotIndex, std::vector<SkinEntry>& out) const {
    for (const auto& e : m_entries)
        if (e.slotIndex == slotIndex) out.push_back(e);
}

int SkeletonData::FindSlotIndex(const std::string& slotName) const {
    for (std::size_t i = 0; i < slots.size(); ++i)
        if (slots[i].name == slotName) return static_cast<int>(i);
    return -1;
}

// The result points into the animations vector, so adding animations later can leave it dangling.
// The first of several equal names wins.
const AnimationData* SkeletonData::FindAnimation(const std::string& animationName) const {
    for (const auto& a : animations)
        if (a.name == animationName) return &a;
    return nullptr;
}

void Bone::SetToSetupPose() {
    x = m_data->x;
    y = m_data->y;
    rotation = m_data->rotation;
    scaleX = m_data->scaleX;
    scaleY = m_data->scaleY;
}

void Bone::UpdateWorldTransform() {
    const float r = rotation * kDegToRad;
    // The columns are the bone's scaled axes: at 90 degrees with scale (2, 1), x becomes (0, 2)
    // and y becomes (-1, 0).
    const float la = std::cos(r) * scaleX, lb = -std::sin(r) * scaleY;
    const float lc = std::sin(r) * scaleX, ld = std::cos(r) * scaleY;
    if (!m_parent) {
        a = la, b = lb, c = lc, d = ld, worldX = x, worldY = y;
        return;
    }
    const Bone& p = *m_parent;
    // The parent's matrix turns and scales the local offset before its translation is added, so a
    // child's position follows its parent's scale.
    worldX = p.a * x + p.b * y + p.worldX;
    worldY = p.c * x + p.d * y + p.worldY;
    a = p.a * la + p.b * lc;
    b = p.a * lb + p.b * ld;
    c = p.c * la + p.d * lc;
    d = p.c * lb + p.d * ld;
}

Skeleton::Skeleton(std::shared_ptr<const SkeletonData> data) : m_data(std::move(data)) {
    if (!m_data) throw ArgumentNullException("data");
    // Children and slots keep pointers to elements of this vector. Reserving the full size keeps
    // emplace_back from reallocating and leaving them dangling.
    m_bones.reserve(m_data->bones.size());
    for (const BoneData& bd : m_data->bones) {
        // The current size is this bone's own index: bone 2 may name 0 or 1, while 2 throws. A
        // negative parent makes a root.
        if (bd.parent >= static_cast<int>(m_bones.size())) throw ArgumentException("a bone's parent comes first", "data");
        m_bones.emplace_back(bd, bd.parent >= 0 ? &m_bones[static_cast<std::size_t>(bd.parent)] : nullptr);
    }
    for (const SlotData& sd : m_data->slots) {
        if (sd.boneIndex < 0 || sd.boneIndex >= static_cast<int>(m_bones.size()))
            throw ArgumentException("a slot's bone is missing", "data");
        m_slots.emplace_back(sd, m_bones[static_cast<std::size_t>(sd.boneIndex)]);
    }
    // The slots must exist by now. No skin is set yet, so attachments come from the default skin.
    SetToSetupPose();
    UpdateWorldTransform();
}

std::shared_ptr<Attachment> Skeleton::GetAttachment(int slotIndex, const std::string& name) const {
    // A null attachment stored in the current skin counts as a miss and falls through to the
    // default skin.
    if (m_skin)
        if (auto a = m_skin->GetAttachment(slotIndex, name)) return a;
    return m_data->defaultSkin ? m_data->defaultSkin->GetAttachment(slotIndex, name) : nullptr;
}

void Skeleton::SetToSetupPose() {
    for (Bone& b : m_bones) b.SetToSetupPose();
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        const std::string& name = m_slots[i].Data().attachmentName;
        // Looks up the current skin again, so a skin set earlier shows in the slots after this
        // call. An unknown name leaves the slot empty.
        m_slots[i].attachment = name.empty() ? nullptr : GetAttachment(static_cast<int>(i), name);
    }
}

void Skeleton::UpdateWorldTransform() {
    for (Bone& b : m_bones) b.UpdateWorldTransform();
}

// Both checks precede any change, so a failed call leaves the tracks as they were. The returned
// reference lasts until the track is set again or cleared; growing the list doesn't move entries,
// as each is allocated separately.
TrackEntry& AnimationState::SetAnimation(int trackIndex, const std::string& animationName, bool loop) {
    if (trackIndex < 0) throw ArgumentOutOfRangeException("trackIndex must be >= 0.", "trackIndex");
    const AnimationData* a = m_data->FindAnimation(animationName);
    if (!a) throw ArgumentException("Animation not found: " + animationName, "animationName");
    // Track 2 on an empty list makes three places, with 0 and 1 null.
    if (m_tracks.size() <= static_cast<std::size_t>(trackIndex)) m_tracks.resize(static_cast<std::size_t>(trackIndex) + 1);
    auto& slot = m_tracks[static_cast<std::size_t>(trackIndex)];
    slot = std::make_unique<TrackEntry>(TrackEntry{a, trackIndex, loop});
    return *slot;
}

const TrackEntry* AnimationState::GetCurrent(int trackIndex) const {
    if (trackIndex < 0 || static_cast<std::size_t>(trackIndex) >= m_tracks.size()) return nullptr;
    return m_tracks[static_cast<std::size_t>(trackIndex)].get();
}

void AnimationState::ClearTrack(int trackIndex) {
    if (trackIndex >= 0 && static_cast<std::size_t>(trackIndex) < m_tracks.size())
        m_tracks[static_cast<std::size_t>(trackIndex)].reset();
}

void SkeletonRenderer::Initialize(bool overwrite) {
    // Compares pointers, not contents: data edited in place needs overwrite to take effect.
    if (!overwrite && m_skeleton && m_builtFrom == skeletonData) return;
    m_builtFrom = skeletonData;
    m_skeleton = skeletonData ? std::make_unique<Skeleton>(skeletonData) : nullptr;
    OnRebuild.Invoke(*this);
}

void SkeletonRenderer::LateUpdate() {
    if (m_skeleton) m_skeleton->UpdateWorldTransform();
}

Skeletal::AnimationState& SkeletonAnimation::AnimationState() {
    if (!m_state) throw InvalidOperationException("The skeleton animation is not valid.");
    return *m_state;
}

void SkeletonAnimation::Initialize(bool overwrite) {
    if (!overwrite && m_skeleton && m_builtFrom == skeletonData) return;
    // The state is made before the base call, so OnRebuild listeners can already use
    // AnimationState(). A rebuild drops every track.
    m_state = skeletonData ? std::make_unique<Skeletal::AnimationState>(skeletonData) : nullptr;
    SkeletonRenderer::Initialize(true);
}

}  // namespace Corvane::Platform::Skeletal
