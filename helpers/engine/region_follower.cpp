/*
 * Resolves a slot name to a bone and a region attachment, multiplies the bone's matrix by the
 * attachment's offset and writes the result to the object's own transform. Initialize does the
 * look-up, and the renderer's rebuild event runs it again because the bone pointer belongs to the
 * skeleton. LateUpdate places the object each frame, and Place repeats the look-up while no
 * attachment is held. Update clears isUpdated, so that a rotation query made before LateUpdate
 * places the object first.
 */
#include "helpers/engine/region_follower.h"

#include <cmath>

#include "platform/base/type_registry.h"
#include "platform/console/console.h"

using namespace Corvane::Platform;
using namespace Corvane::Platform::Skeletal;
using Corvane::Matrix4x4;
using Corvane::MatrixUtils;

// Registered so that searches by kind (HasRegionFollow) and by name find it.
CORVANE_REGISTER_TYPE(RegionFollower, "RegionFollower", Corvane::Platform::Component)

namespace {

// Row by column, so the product applies r first and then l. The result is built in its own matrix,
// which lets a caller assign it over an argument.
Matrix4x4 Multiply(const Matrix4x4& l, const Matrix4x4& r) {
    Matrix4x4 o;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            o.m[i][j] = l.m[i][0] * r.m[0][j] + l.m[i][1] * r.m[1][j] + l.m[i][2] * r.m[2][j] + l.m[i][3] * r.m[3][j];
    return o;
}

// Recurses up to the root, giving root * ... * parent * local.
Matrix4x4 LocalToWorld(const Transform& t) {
    const Matrix4x4 local = Matrix4x4::TRS(t.LocalPosition(), t.LocalRotation(), t.LocalScale());
    auto parent = t.Parent();
    return parent ? Multiply(LocalToWorld(*parent.Get()), local) : local;
}

float Sign(float v) { return v >= 0 ? 1.0f : -1.0f; }

}  // namespace

// Adding and removing both build the delegate here, so that -= is given the same object and method
// as +=.
Delegate<void(Skeletal::SkeletonRenderer&)> RegionFollower::RebuildListener() {
    return Delegate<void(Skeletal::SkeletonRenderer&)>::Bind(this, &RegionFollower::HandleRebuildRenderer);
}

// IsValid only returns what the last call of this stored.
bool RegionFollower::RefreshValid() {
    auto* r = skeletonRenderer.Get();
    valid = r && r->valid();
    return valid;
}

void RegionFollower::Initialize() {
    if (RefreshValid()) {
        UpdateReferences();
    } else {
        // The old skeleton's bone is gone with it.
        bone = nullptr;
        point.reset();
    }
}

void RegionFollower::HandleRebuildRenderer(Skeletal::SkeletonRenderer&) { Initialize(); }

void RegionFollower::UpdateReferences() {
    auto* r = skeletonRenderer.Get();
    if (!r) return;
    auto rt = r->GetTransform();
    // The subscription moves only when the renderer's transform changes, so repeated calls do not
    // add the listener twice. m_subscribed remembers where to remove it, as skeletonRenderer may
    // already name another renderer.
    if (skeletonTransform.Get() != rt.Get()) {
        if (skeletonTransform)
            if (auto* old = m_subscribed.Get()) old->OnRebuild -= RebuildListener();
        skeletonTransform = rt;
        r->OnRebuild += RebuildListener();
        m_subscribed = skeletonRenderer;
        auto own = GetTransform();
        // Worked out only on such a change, so the object's parent has to be set before the first
        // look-up.
        skeletonTransformIsParent = own && own->Parent().Get() == skeletonTransform.Get();
    }
    // Cleared before the early returns below, so that a failed look-up leaves nothing for Place to
    // use.
    bone = nullptr;
    point.reset();
    if (slotName.empty()) return;
    Skeleton* skeleton = r->GetSkeleton();
    if (!skeleton) return;
    const int slotIndex = skeleton->FindSlotIndex(slotName);
    if (slotIndex < 0) return;
    Slot& slot = skeleton->Slots()[static_cast<std::size_t>(slotIndex)];
    bone = &slot.GetBone();
    const std::string& dataName = skeleton->Data().name;
    if (attachmentName.empty()) attachmentName = slot.Data().attachmentName;
    if (attachmentName.empty()) {
        std::shared_ptr<Skin> skin = skeleton->GetSkin() ? skeleton->GetSkin() : skeleton->Data().defaultSkin;
        if (!skin) {
            Console::LogError("skin  is  null " + dataName);
        } else {
            skin->GetAttachments(slotIndex, skinEntries);
            for (const SkinEntry& e : skinEntries) {
                // The name is overwritten on each pass. If no entry is a region, the last name
                // stays and the look-up below reports the failure.
                attachmentName = e.name;
                if (auto region = std::dynamic_pointer_cast<RegionAttachment>(e.attachment)) {
                    point = std::move(region);
                    break;
                }
            }
            // The list is static and would otherwise keep the skin's attachments alive.
            skinEntries.clear();
        }
    }
    if (attachmentName.empty()) Console::LogError(dataName + " not find attachmentName, slot = " + slotName);
    if (point) return;
    point = std::dynamic_pointer_cast<RegionAttachment>(skeleton->GetAttachment(slotIndex, attachmentName));
    if (point) return;
    Console::LogError(dataName + " not find slot, slot = " + slotName + ", attachmentName=" + attachmentName);
}

void RegionFollower::Place() {
    if (!RefreshValid()) return;
    if (!point) {
        if (slotName.empty()) return;
        UpdateReferences();
        if (!point) return;
    }
    auto own = GetTransform();
    if (!own || !bone) return;
    Matrix4x4& B = _helperBoneMt;
    // The bone's 2D pose as a 4x4 matrix: a, b, c, d turn and scale, worldX and worldY move, z is
    // untouched.
    B.m[0][0] = bone->a, B.m[0][1] = bone->b, B.m[0][2] = 0, B.m[0][3] = bone->worldX;
    B.m[1][0] = bone->c, B.m[1][1] = bone->d, B.m[1][2] = 0, B.m[1][3] = bone->worldY;
    B.m[2][0] = 0, B.m[2][1] = 0, B.m[2][2] = 1, B.m[2][3] = 0;
    B.m[3][0] = 0, B.m[3][1] = 0, B.m[3][2] = 0, B.m[3][3] = 1;
    Matrix4x4& A = _helperAttachmentMt;
    A = Matrix4x4{};
    A.m[0][3] = point->x;
    A.m[1][3] = point->y;
    // Directly under the skeleton, bone space is the object's parent space, so M is already the
    // local pose. With a = -1, b = 0, worldX = 2 and an offset x of 1, the local x is -1 * 1 + 2 =
    // 1.
    if (skeletonTransformIsParent) {
        const Matrix4x4 M = Multiply(B, A);
        own->SetLocalPosition(MatrixUtils::GetPosition(M));
        if (followRotation) {
            const Vector3 s = MatrixUtils::GetScale(M);
            const Vector3 e = EulerFromQuaternion(MatrixUtils::GetRotation(M));
            // The signs of the diagonal carry a flip over to the scale: M[0][0] = -1 makes the x
            // scale negative.
            own->SetLocalScale({Sign(M.m[0][0]) * s.x * point->scaleX, Sign(M.m[1][1]) * s.y * point->scaleY, s.z});
            own->SetLocalRotation(QuaternionFromEuler({e.x, e.y, e.z + point->rotation}));
        }
    } else {
        const auto* st = skeletonTransform.Get();
        // Without a skeleton transform the identity stands in, and bone space is taken as world
        // space. The attachment's own rotation and scale are not applied in this branch.
        const Matrix4x4 M = Multiply(st ? LocalToWorld(*st) : Matrix4x4{}, Multiply(B, A));
        own->SetPosition(MatrixUtils::GetPosition(M));
        if (followRotation) {
            const Vector3 s = MatrixUtils::GetScale(M);
            own->SetLocalScale({Sign(M.m[0][0]) * s.x, Sign(M.m[1][1]) * s.y, s.z});
            own->SetRotation(MatrixUtils::GetRotation(M));
        }
    }
    // Reached only after a full placement; the early returns leave the flag as it was.
    isUpdated = true;
}

float RegionFollower::GetSlotToBoneWorldRotation() {
    if (!bone) return 0;
    if (!isUpdated) Place();
    auto t = GetTransform();
    if (!t) return 0;
    const Vector3 p = t->Position(), x = t->TransformPoint({1, 0, 0});
    // The world angle, in degrees from -180 to 180, of the object's x axis: if (1, 0, 0) lands
    // straight above the position, the result is 90.
    return std::atan2(x.y - p.y, x.x - p.x) * 57.29578f;
}

// The listener is bound to this object, so the event must not keep it once the object is gone.
void RegionFollower::OnDestroy() {
    if (skeletonRenderer)
        if (auto* r = m_subscribed.Get()) r->OnRebuild -= RebuildListener();
}
