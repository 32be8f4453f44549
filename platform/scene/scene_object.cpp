/*
 * Keeps the world's objects and components, their transform tree and their life cycle from Awake
 * to OnDestroy. The world lists own both in creation order; Create and Attach append to them and
 * wake components on active objects. StartPending runs Start, which RunPhase requires before it
 * makes the per-frame calls. Destruction, queued or immediate, marks entries as destroyed, and
 * Compact removes them once no pass is walking the lists. Activity and scene membership follow the
 * transform tree, so changing a parent can also enable or disable components.
 */
#include "platform/scene/scene_object.h"

#include <algorithm>
#include <atomic>
#include <functional>

#include "platform/base/statics.h"
#include "platform/console/console.h"

namespace Corvane::Platform {
namespace {

struct WorldState {
    std::vector<std::shared_ptr<SceneObject>> objects;
    std::vector<std::shared_ptr<Component>> components;
    // The components that want frame calls, and those not started yet, in
    // creation order.
    std::vector<std::shared_ptr<Component>> frameComponents;
    std::vector<std::shared_ptr<Component>> unstarted;
    // Queues for DestroyPending. Entries remain usable until it runs, since queueing sets just
    // m_pendingDestroy.
    std::vector<std::shared_ptr<SceneObject>> destroyObjects;
    std::vector<std::shared_ptr<Component>> destroyComponents;
    int activeScene = 0;
    // Passes under way. While one walks the lists by index they are only
    // appended to: destroyed entries stay (and stay alive) until it ends.
    int passes = 0;
    // Set when something in the lists has been destroyed, so Compact can skip its scans otherwise.
    bool dirty = false;
};

WorldState& W() {
    static WorldState w;
    return w;
}

// Atomic, so ids stay unique even if objects are created on several threads. Counting starts at 1
// and a reset does not rewind it.
std::atomic<std::int64_t> s_nextId{1};

// A count rather than a flag, because a callback may start a nested pass; Compact stays blocked
// until the outermost one ends.
struct PassScope {
    WorldState& w;
    explicit PassScope(WorldState& world) : w(world) { ++w.passes; }
    ~PassScope() { --w.passes; }
};

const bool kReset = RegisterResetHook([] {
    // Runs first because destroy callbacks may queue further destruction; the clears after it
    // discard those leftovers.
    World::Internal::DestroyAll();
    auto& w = W();
    w.destroyObjects.clear();
    w.destroyComponents.clear();
    w.activeScene = 0;
});

// Engine callbacks report their exceptions on the console and go on.
template <class F>
void Guard(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Console::LogException(e);
    } catch (...) {
        Console::Write(LogType::Exception, "Exception: unknown exception");
    }
}

// Visits the parent before its children. A callback that returns early skips just its own object,
// not the subtree below it.
void ForSelfAndDescendants(SceneObject* obj, const std::function<void(SceneObject*)>& f) {
    f(obj);
    auto t = obj->GetTransform().Get();
    if (!t) return;
    auto children = t->Children();  // a callback may reparent
    for (auto& c : children)
        if (auto ct = c.Get())
            if (auto o = ct->GetSceneObject().Get()) ForSelfAndDescendants(o, f);
}

}  // namespace

EngineObject::EngineObject() : m_id(s_nextId.fetch_add(1)) {}

// ---- Component ----

Ref<Transform> Component::GetTransform() const {
    if (auto o = m_object.Get()) return o->GetTransform();
    return {};
}

const std::string& Component::Name() const {
    // Static because the function returns a reference, which must outlive the call.
    static const std::string kEmpty;
    if (auto o = m_object.Get()) return o->Name();
    return kEmpty;
}

void Component::SetName(std::string name) {
    if (auto o = m_object.Get()) o->SetName(std::move(name));
}

void Component::SetEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    auto o = m_object.Get();
    // On an inactive object just the flag changes; ApplyActiveChange makes the calls once the
    // object becomes active.
    if (!o || IsDestroyed() || !o->ActiveInHierarchy()) return;
    if (enabled) {
        // This happens when a sibling's Awake enables this component before the activation loop
        // has reached it. The flags are set before the calls, so the loop then finds them set and
        // doesn't repeat Awake or OnEnable.
        if (!m_awoken) {
            m_awoken = true;
            Guard([&] { Awake(); });
        }
        m_enabledCalled = true;
        Guard([&] { OnEnable(); });
    } else if (m_enabledCalled) {
        m_enabledCalled = false;
        Guard([&] { OnDisable(); });
    }
}

bool Component::IsActiveAndEnabled() const { return !IsDestroyed() && m_enabled && m_objectActive; }

RoutineId Component::StartRoutine(Routine r) {
    if (IsDestroyed()) throw InvalidOperationException("Routine cannot be started on a destroyed component.");
    // Passing the component as owner lets DestroyComponentNow stop its routines through StopAll.
    return Routines::Start(std::move(r), SharedComponent());
}

// ---- Transform ----

std::uint64_t Transform::s_poseClock = 0;

void Transform::SetParent(const Ref<Transform>& parent) {
    Transform* p = parent.Get();
    if (p == this) throw ArgumentException("A transform cannot be its own parent.", "parent");
    // A cycle would make the loops that climb m_parent endless. Both checks come before any
    // change, so a throw leaves the tree as it was.
    for (Transform* up = p; up; up = up->m_parent.Get())
        if (up == this) throw ArgumentException("A transform cannot be parented under its own child.", "parent");
    auto self = SharedAs<Transform>();
    auto obj = GetSceneObject().Get();
    // Must be read before the links change, because ApplyActiveChange compares the state before
    // and after.
    bool wasActive = obj && obj->ActiveInHierarchy();
    if (auto old = m_parent.Get()) {
        std::erase_if(old->m_children, [this](const Ref<Transform>& c) { return c.Get() == this || !c; });
    }
    m_parent = parent;
    TouchPose();
    if (p) {
        p->m_children.push_back(Ref<Transform>(self));
        if (obj)
            if (auto po = p->GetSceneObject().Get()) {
                // The whole subtree joins the new parent's scene, so a child put under a
                // persistent object also outlives scene loads. Detaching to no parent keeps the
                // current scene.
                int scene = po->m_scene;
                ForSelfAndDescendants(obj, [scene](SceneObject* o) { o->m_scene = scene; });
            }
    }
    if (obj) {
        // Flags are refreshed through the subtree before any callback runs, so OnEnable and
        // OnDisable see the final state.
        obj->RefreshActiveInHierarchy();
        obj->ApplyActiveChange(wasActive);
    }
}

void Transform::SetParent(const Ref<Transform>& parent, bool worldPositionStays) {
    if (!worldPositionStays) {
        SetParent(parent);
        return;
    }
    // The world pose has to be read while the old parent is still linked; afterwards it is
    // converted into the new parent's frame.
    Vector3 position = Position(), scale = LossyScale();
    Quaternion rotation = Rotation();
    SetParent(parent);
    SetPosition(position);
    SetRotation(rotation);
    Vector3 up = m_parent ? m_parent.Get()->LossyScale() : Vector3::One();
    // A world scale of 6 under a parent scale of 2 gives a local 3. On an axis where the parent's
    // scale is 0, the world value is kept as the local one.
    auto div = [](float a, float b) { return b != 0 ? a / b : a; };
    m_localScale = {div(scale.x, up.x), div(scale.y, up.y), div(scale.z, up.z)};
    TouchPose();
}

Vector3 Transform::TransformPoint(Vector3 p) const {
    // Climbs from this transform to the root, applying scale, rotation, then translation at each
    // level. Unrotated, with scale 2 and position (3, 0, 0), the point (1, 0, 0) becomes (5, 0,
    // 0).
    for (const Transform* t = this; t; t = t->m_parent.Get()) {
        Vector3 s{p.x * t->m_localScale.x, p.y * t->m_localScale.y, p.z * t->m_localScale.z};
        p = t->m_localPosition + Rotate(t->m_localRotation, s);
    }
    return p;
}

Vector3 Transform::InverseTransformPoint(Vector3 p) const {
    std::vector<const Transform*> chain;
    for (const Transform* t = this; t; t = t->m_parent.Get()) chain.push_back(t);
    auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    // Undoes TransformPoint in reverse: from the root down, and at each level translation,
    // rotation, then scale. With the same numbers (5, 0, 0) returns to (1, 0, 0). An axis scaled
    // by 0 has lost its coordinate, so it reads as 0.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const Transform* t = *it;
        Vector3 r = Rotate(Conjugate(t->m_localRotation), p - t->m_localPosition);
        p = {div(r.x, t->m_localScale.x), div(r.y, t->m_localScale.y), div(r.z, t->m_localScale.z)};
    }
    return p;
}

Vector3 Transform::Position() const {
    auto p = m_parent.Get();
    // The local position is expressed in the parent's frame, so the parent does the conversion;
    // this transform's own scale and rotation play no part.
    return p ? p->TransformPoint(m_localPosition) : m_localPosition;
}

void Transform::SetPosition(Vector3 pos) {
    auto p = m_parent.Get();
    m_localPosition = p ? p->InverseTransformPoint(pos) : pos;
    TouchPose();
}

Quaternion Transform::Rotation() const {
    auto p = m_parent.Get();
    return p ? p->Rotation() * m_localRotation : m_localRotation;
}

void Transform::SetRotation(Quaternion q) {
    auto p = m_parent.Get();
    // Solves parent * local = q for the local rotation. The conjugate serves as the inverse just
    // for unit quaternions, so the rotations along the chain must be normalised.
    m_localRotation = p ? Conjugate(p->Rotation()) * q : q;
    TouchPose();
}

Vector3 Transform::LossyScale() const {
    Vector3 s = m_localScale;
    // Multiplies axis by axis and ignores rotation, so under a rotated parent with uneven scale
    // the result is an approximation.
    for (const Transform* t = m_parent.Get(); t; t = t->m_parent.Get())
        s = {s.x * t->m_localScale.x, s.y * t->m_localScale.y, s.z * t->m_localScale.z};
    return s;
}

Quaternion QuaternionFromEuler(Vector3 d) {
    // Degrees to radians, halved, because a quaternion stores the sine and cosine of half the
    // angle. A turn of 90 about y uses 45 degrees and gives about (0, 0.707, 0, 0.707).
    constexpr float kHalfRad = 3.14159265358979f / 360.0f;
    auto axis = [](float angle, int which) {
        Quaternion q{0, 0, 0, std::cos(angle)};
        (which == 0 ? q.x : which == 1 ? q.y : q.z) = std::sin(angle);
        return q;
    };
    return axis(d.y * kHalfRad, 1) * axis(d.x * kHalfRad, 0) * axis(d.z * kHalfRad, 2);
}

Vector3 EulerFromQuaternion(Quaternion q) {
    constexpr float kDeg = 180.0f / 3.14159265358979f;
    // These are entries of the rotation matrix for Ry * Rx * Rz, in which m12 is -sin(x), and the
    // other pairs give y and z once cos(x) cancels out.
    float m00 = 1 - 2 * (q.y * q.y + q.z * q.z), m02 = 2 * (q.x * q.z + q.w * q.y);
    float m10 = 2 * (q.x * q.y + q.w * q.z), m11 = 1 - 2 * (q.x * q.x + q.z * q.z);
    float m12 = 2 * (q.y * q.z - q.w * q.x), m20 = 2 * (q.x * q.z - q.w * q.y);
    float m22 = 1 - 2 * (q.x * q.x + q.y * q.y);
    // Rounding can push the sine slightly past 1, where asin would return NaN.
    float sx = std::clamp(-m12, -1.0f, 1.0f);
    float x = std::asin(sx), y, z;
    // Near x = 90 or 270 cos(x) vanishes, and the usual pairs for y and z are both close to 0. The
    // other branch fixes z at 0 and reads the combined turn from m20 and m00.
    if (std::fabs(sx) < 0.9999999f) {
        y = std::atan2(m02, m22);
        z = std::atan2(m10, m11);
    } else {
        y = std::atan2(-m20, m00);
        z = 0;
    }
    auto wrap = [](float deg) {
        deg = std::fmod(deg, 360.0f);
        if (deg < 0) deg += 360.0f;
        // Turns -90 into 270. A tiny negative angle plus 360 can round to exactly 360, which has
        // to become 0 to stay inside the range.
        return deg >= 360.0f ? 0.0f : deg;
    };
    return {wrap(x * kDeg), wrap(y * kDeg), wrap(z * kDeg)};
}

Matrix44 Matrix44::Inverse() const {
    // Gauss-Jordan with partial pivoting, in double.
    double a[4][8];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            // The left half starts as this matrix and the right half as the identity. Row steps
            // that reduce the left to the identity turn the right into the inverse.
            a[i][j] = m[i][j];
            a[i][j + 4] = i == j ? 1.0 : 0.0;
        }
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        // Taking the largest remaining entry as pivot avoids dividing by a small one, which would
        // magnify rounding errors. If even that entry is exactly 0, the matrix is singular.
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
        if (a[pivot][col] == 0.0) {
            Matrix44 zero;
            for (auto& row : zero.m)
                for (float& v : row) v = 0;
            return zero;
        }
        if (pivot != col)
            for (int j = 0; j < 8; ++j) std::swap(a[col][j], a[pivot][j]);
        double d = a[col][col];
        for (int j = 0; j < 8; ++j) a[col][j] /= d;
        for (int r = 0; r < 4; ++r) {
            if (r == col || a[r][col] == 0.0) continue;
            // Copied first, because the loop overwrites a[r][col] on its way.
            double f = a[r][col];
            for (int j = 0; j < 8; ++j) a[r][j] -= f * a[col][j];
        }
    }
    Matrix44 out;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) out.m[i][j] = static_cast<float>(a[i][j + 4]);
    return out;
}

int Transform::ChildCount() const {
    int n = 0;
    for (auto& c : m_children)
        if (c) ++n;
    return n;
}

Ref<Transform> Transform::GetChild(int index) const {
    int n = 0;
    for (auto& c : m_children) {
        if (!c) continue;
        // Counts live children alone, so indices match ChildCount. A negative index matches none
        // and ends in the exception.
        if (n++ == index) return c;
    }
    throw ArgumentOutOfRangeException("Transform child out of bounds", "index");
}

// Descends one name per slash and takes the first child that matches, without backtracking: for
// "Arm/Hand" with two children called "Arm", just the first is searched. An empty path finds
// nothing, and "Arm/" finds "Arm".
Ref<Transform> Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        Ref<Transform> next;
        for (auto& c : cur->m_children)
            if (c && c->Name() == name) {
                next = c;
                break;
            }
        if (!next) return {};
        if (path.empty()) return next;
        cur = next.Get();
    }
    return {};
}

int Transform::GetSiblingIndex() const {
    auto p = m_parent.Get();
    if (!p) {
        int i = 0;
        auto obj = GetSceneObject().Get();
        // Roots have no shared child list, so their index is counted over the live parentless
        // objects of all scenes, templates included.
        for (auto& o : World::Objects()) {
            if (o->IsDestroyed() || o->GetTransform()->Parent()) continue;
            if (o.get() == obj) return i;
            ++i;
        }
        return 0;
    }
    int i = 0;
    for (auto& c : p->m_children) {
        if (!c) continue;
        if (c.Get() == this) return i;
        ++i;
    }
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    auto p = m_parent.Get();
    if (!p) return;
    // Removing this entry first makes the index its final place: moving A to 1 in A, B, C leaves
    // B, C and then gives B, A, C. Roots have returned already, so their order can't be set here.
    std::erase_if(p->m_children, [this](const Ref<Transform>& c) { return c.Get() == this || !c; });
    index = std::clamp(index, 0, static_cast<int>(p->m_children.size()));
    p->m_children.insert(p->m_children.begin() + index, Ref<Transform>(SharedAs<Transform>()));
}

void Transform::SetAsLastSibling() {
    // The size still counts this child, so it is one too high after the removal; the clamp brings
    // it back to the end.
    if (auto p = m_parent.Get()) SetSiblingIndex(static_cast<int>(p->m_children.size()));
}

bool Transform::IsChildOf(const Ref<Transform>& parent) const {
    const Transform* target = parent.Get();
    if (!target) return false;
    // The walk starts at this transform, so it counts as a child of itself.
    for (const Transform* t = this; t; t = t->m_parent.Get())
        if (t == target) return true;
    return false;
}

Ref<Transform> Transform::Root() const {
    const Transform* t = this;
    while (auto p = t->m_parent.Get()) t = p;
    return Ref<Transform>(const_cast<Transform*>(t)->SharedAs<Transform>());
}

// ---- SceneObject ----

Ref<SceneObject> SceneObject::Create(std::string name) {
    auto obj = std::make_shared<SceneObject>();
    obj->EngineObject::SetName(std::move(name));
    obj->m_scene = World::ActiveSceneHandle();
    World::Register(obj);
    auto t = std::make_shared<Transform>();
    // Set before Attach, which would otherwise find no transform of record. As it is the same
    // transform, Attach takes the ordinary path rather than ReplaceTransform.
    obj->m_transform = Ref<Transform>(t);
    obj->m_transformRaw = t.get();
    obj->Attach(t);
    return Ref<SceneObject>(obj);
}

Ref<SceneObject> SceneObject::CreateTemplate(std::string name) {
    auto obj = std::make_shared<SceneObject>();
    obj->EngineObject::SetName(std::move(name));
    // Without a scene the object stays inactive even though m_active is untouched, so attached
    // components are not woken. Both fields must be set before Attach, which copies the activity
    // into the component.
    obj->m_scene = kNoScene;
    obj->m_activeInHierarchy = false;
    World::Register(obj);
    auto t = std::make_shared<Transform>();
    obj->m_transform = Ref<Transform>(t);
    obj->m_transformRaw = t.get();
    obj->Attach(t);
    return Ref<SceneObject>(obj);
}

bool SceneObject::ActiveInHierarchy() const { return !IsDestroyed() && m_activeInHierarchy; }

void SceneObject::RefreshActiveInHierarchy() {
    // An object is active when its own flag is set, it belongs to a scene and its parent, if any,
    // is active. This updates flags alone; ApplyActiveChange makes the callbacks.
    bool now = m_active && m_scene != kNoScene;
    if (now)
        if (auto t = m_transform.Get())
            if (auto p = t->Parent().Get()) {
                auto po = p->GetSceneObject().Get();
                now = po && po->ActiveInHierarchy();
            }
    // Descendants depend on this value, so if it is unchanged the walk can stop here.
    if (now == m_activeInHierarchy) return;
    m_activeInHierarchy = now;
    for (auto& c : m_components) c->m_objectActive = now;
    if (auto t = m_transform.Get())
        for (auto& child : t->m_children)
            if (auto ct = child.Get())
                if (auto o = ct->GetSceneObject().Get()) o->RefreshActiveInHierarchy();
}

void SceneObject::SetActive(bool active) {
    if (m_active == active) return;
    bool was = ActiveInHierarchy();
    m_active = active;
    RefreshActiveInHierarchy();
    ApplyActiveChange(was);
}

void SceneObject::ApplyActiveChange(bool wasActive) {
    bool now = ActiveInHierarchy();
    if (now == wasActive) return;
    ForSelfAndDescendants(this, [now](SceneObject* o) {
        if (!o->m_active && o != nullptr && now) return;  // stays inactive by itself
        // A copy, because callbacks may add or remove components while the loop runs.
        auto comps = o->m_components;
        for (auto& c : comps) {
            if (c->IsDestroyed()) continue;
            // Asked again for each component, since an earlier callback may have switched the
            // object off. Awake runs once per component, even a disabled one, while OnEnable also
            // needs m_enabled.
            if (now && o->ActiveInHierarchy()) {
                if (!c->m_awoken) {
                    c->m_awoken = true;
                    Guard([&] { c->Awake(); });
                }
                if (c->m_enabled && !c->m_enabledCalled) {
                    c->m_enabledCalled = true;
                    Guard([&] { c->OnEnable(); });
                }
            } else if (!now && c->m_enabledCalled) {
                // Just components that had OnEnable get OnDisable, which keeps the two paired.
                c->m_enabledCalled = false;
                Guard([&] { c->OnDisable(); });
            }
        }
    });
}

void SceneObject::Attach(const std::shared_ptr<Component>& c) {
    if (!c) throw ArgumentNullException("Value cannot be null.", "component");
    if (IsDestroyed()) throw InvalidOperationException("Cannot add a component to a destroyed object.");
    if (c->m_object) throw InvalidOperationException("The component already belongs to an object.");
    // An object has one transform, so attaching another one takes the place of the first instead
    // of joining the list.
    if (auto t = std::dynamic_pointer_cast<Transform>(c); t && m_transform && m_transform.Get() != t.get()) {
        ReplaceTransform(t);
        return;
    }
    // The links to the object, the component list and the world lists are all in place before
    // WakeAdded, so Awake can already use them.
    c->m_object = Ref<SceneObject>(Shared());
    c->m_objectRaw = this;
    c->m_objectActive = m_activeInHierarchy;
    m_components.push_back(c);
    World::RegisterComponent(c);
    WakeAdded(*c);
}

void SceneObject::WakeAdded(Component& c) {
    // On an inactive object m_awoken stays false, and ApplyActiveChange calls Awake later.
    if (!ActiveInHierarchy()) return;
    c.m_awoken = true;
    Guard([&] { c.Awake(); });
    // Checked afresh because Awake may have destroyed or disabled the component, or deactivated
    // its object.
    if (!c.IsDestroyed() && c.m_enabled && ActiveInHierarchy()) {
        c.m_enabledCalled = true;
        Guard([&] { c.OnEnable(); });
    }
}

void SceneObject::ReplaceTransform(const std::shared_ptr<Transform>& t) {
    Transform* old = m_transform.Get();
    // Just a plain Transform can be replaced; an object whose transform is already a derived type
    // refuses another.
    if (typeid(*old) != typeid(Transform))
        throw InvalidOperationException("The object already has a transform of its own kind.");
    t->m_object = Ref<SceneObject>(Shared());
    t->m_objectRaw = this;
    t->m_objectActive = m_activeInHierarchy;
    t->m_parent = old->m_parent;
    t->m_children = old->m_children;
    t->m_localPosition = old->m_localPosition;
    t->m_localRotation = old->m_localRotation;
    t->m_localScale = old->m_localScale;
    t->TouchPose();
    // The parent's entry is overwritten in place, which keeps the sibling index, and the children
    // are pointed at the new transform.
    if (auto p = old->m_parent.Get())
        for (auto& c : p->m_children)
            if (c.Get() == old) c = Ref<Transform>(t);
    for (auto& c : t->m_children)
        if (auto ct = c.Get()) ct->m_parent = Ref<Transform>(t);
    old->m_children.clear();
    old->m_parent.Reset();
    // This pointer keeps the old transform alive after its slot in m_components is overwritten.
    auto oldShared = std::static_pointer_cast<Component>(old->SharedAs<Transform>());
    for (auto& c : m_components)
        if (c == oldShared) c = t;
    m_transform = Ref<Transform>(t);
    m_transformRaw = t.get();
    World::RegisterComponent(t);
    // Marked directly, so the old transform gets neither OnDisable nor OnDestroy.
    oldShared->MarkDestroyed();
    World::MarkDirty();
    WakeAdded(*t);
}

Ref<SceneObject> SceneObject::Find(std::string_view name) {
    for (auto& o : World::Objects())
        if (!o->IsDestroyed() && o->Name() == name && o->ActiveInHierarchy() && !o->IsTemplate()) return Ref<SceneObject>(o);
    return {};
}

void SceneObject::Destroy(const Ref<SceneObject>& obj) {
    if (auto o = obj.Lock()) World::QueueDestroy(o);
}
namespace {
// The handle is a by-value parameter, so the coroutine keeps its own copy during the wait. If the
// object has gone by then, Destroy finds nothing to lock and returns.
Routine DestroyLater(Ref<SceneObject> obj, float seconds) {
    co_await WaitForSeconds(seconds);
    SceneObject::Destroy(obj);
}
}  // namespace

void SceneObject::Destroy(const Ref<SceneObject>& obj, float delaySeconds) {
    if (!obj) return;
    if (delaySeconds <= 0) {
        Destroy(obj);
        return;
    }
    // Started without an owner, so destroying a component doesn't cancel the delayed destruction.
    Routines::Start(DestroyLater(obj, delaySeconds));
}

void SceneObject::Destroy(const Ref<Component>& comp) {
    auto c = comp.Lock();
    if (!c) return;
    // Other code here dereferences an object's transform unchecked, so it may go just together
    // with its object.
    if (std::dynamic_pointer_cast<Transform>(c)) {
        Console::LogError("Destroying the transform component is not permitted; destroy the object instead.");
        return;
    }
    World::QueueDestroy(c);
}
void SceneObject::DestroyImmediate(const Ref<SceneObject>& obj) {
    if (auto o = obj.Lock()) World::DestroyObjectNow(o);
}
void SceneObject::DestroyImmediate(const Ref<Component>& comp) {
    auto c = comp.Lock();
    if (!c) return;
    if (std::dynamic_pointer_cast<Transform>(c)) {
        Console::LogError("Destroying the transform component is not permitted; destroy the object instead.");
        return;
    }
    World::DestroyComponentNow(c);
}

void SceneObject::DontDestroyOnLoad(const Ref<SceneObject>& obj) {
    auto o = obj.Get();
    if (!o) return;
    if (o->GetTransform()->Parent()) {
        Console::LogWarning("DontDestroyOnLoad only works for root objects.");
        return;
    }
    // DestroyScene looks at the scene of roots, but the descendants are marked too so that one
    // detached later still persists.
    ForSelfAndDescendants(o, [](SceneObject* x) { x->m_scene = kPersistentScene; });
}

// ---- World ----

const std::vector<std::shared_ptr<SceneObject>>& World::Objects() {
    // Callers get the live list, so creating an object while iterating over it can invalidate
    // their iterators. During a pass it may hold destroyed entries, which they must skip.
    Compact();
    return W().objects;
}
const std::vector<std::shared_ptr<Component>>& World::ComponentsInOrder() {
    Compact();
    return W().components;
}
std::size_t World::ObjectCount() {
    const auto& objects = Objects();
    // During a pass destroyed objects wait in the list.
    return static_cast<std::size_t>(
        std::count_if(objects.begin(), objects.end(), [](auto& o) { return !o->IsDestroyed(); }));
}

void World::Register(const std::shared_ptr<SceneObject>& obj) { W().objects.push_back(obj); }
void World::RegisterComponent(const std::shared_ptr<Component>& c) {
    auto& w = W();
    w.components.push_back(c);
    w.unstarted.push_back(c);
    // Asked once, at registration; a component whose answer changes later isn't added or removed.
    if (c->WantsFrameCalls()) w.frameComponents.push_back(c);
}
int World::ActiveSceneHandle() { return W().activeScene; }
void World::MarkDirty() { W().dirty = true; }
void World::Internal::SetActiveSceneHandle(int handle) { W().activeScene = handle; }

void World::QueueDestroy(const std::shared_ptr<SceneObject>& obj) {
    // The pending flag keeps an object that is destroyed twice in one frame from being queued
    // twice.
    if (obj->IsDestroyed() || obj->m_pendingDestroy) return;
    obj->m_pendingDestroy = true;
    W().destroyObjects.push_back(obj);
}
void World::QueueDestroy(const std::shared_ptr<Component>& c) {
    if (c->IsDestroyed() || c->m_pendingDestroy) return;
    c->m_pendingDestroy = true;
    W().destroyComponents.push_back(c);
}

void World::DestroyComponentNow(const std::shared_ptr<Component>& c) {
    if (c->IsDestroyed()) return;
    // OnDisable comes before OnDestroy, and each is called just if its counterpart, OnEnable or
    // Awake, was. The component is marked afterwards, so it doesn't yet count as destroyed during
    // its own callbacks.
    if (c->m_enabledCalled) {
        c->m_enabledCalled = false;
        Guard([&] { c->OnDisable(); });
    }
    if (c->m_awoken) Guard([&] { c->OnDestroy(); });
    c->MarkDestroyed();
    Routines::StopAll(c.get());
    if (auto o = c->m_object.Get()) std::erase_if(o->m_components, [&](auto& x) { return x == c; });
    W().dirty = true;
}

void World::DestroyObjectNow(const std::shared_ptr<SceneObject>& obj) {
    if (obj->IsDestroyed()) return;
    auto t = obj->m_transform.Get();
    if (t) {
        // Children go first, while their parent is still intact. The copy is needed because each
        // destroyed child removes itself from the parent's list.
        auto children = t->m_children;
        for (auto& ch : children)
            if (auto ct = ch.Get())
                if (auto co = ct->GetSceneObject().Lock()) DestroyObjectNow(co);
    }
    // Copied because DestroyComponentNow erases from m_components.
    auto comps = obj->m_components;
    // The transform goes last, so that OnDestroy of the others can still read it.
    for (auto& c : comps)
        if (c.get() != t) DestroyComponentNow(c);
    if (t) {
        if (auto p = t->m_parent.Get())
            std::erase_if(p->m_children, [t](const Ref<Transform>& c) { return c.Get() == t || !c; });
        auto tc = std::static_pointer_cast<Component>(t->SharedAs<Transform>());
        DestroyComponentNow(tc);
    }
    obj->MarkDestroyed();
    W().dirty = true;
    // Children added while it was being destroyed now hang under a dead parent.
    if (t)
        for (auto& ch : t->m_children)
            if (auto ct = ch.Get())
                if (auto co = ct->GetSceneObject().Get()) co->RefreshActiveInHierarchy();
}

void World::Compact() {
    auto& w = W();
    // Erasing would shift the indices of a running pass. The dirty flag stays set in that case, so
    // a later call does the work.
    if (!w.dirty || w.passes > 0) return;
    w.dirty = false;
    auto destroyed = [](auto& x) { return x->IsDestroyed(); };
    std::erase_if(w.objects, destroyed);
    std::erase_if(w.components, destroyed);
    std::erase_if(w.frameComponents, destroyed);
    std::erase_if(w.unstarted, destroyed);
}

void World::Internal::StartPending() {
    auto& w = W();
    Compact();
    bool started = false;
    {
        // Walked by index up to its size now: components added by a Start
        // start next frame.
        PassScope pass(w);
        const std::size_t count = w.unstarted.size();
        for (std::size_t i = 0; i < count && i < w.unstarted.size(); ++i) {
            Component* c = w.unstarted[i].get();
            // Components that are skipped for being inactive or disabled stay listed and are tried
            // again on the next call.
            if (c->m_started || c->IsDestroyed() || !c->m_awoken || !c->IsActiveAndEnabled()) continue;
            // Set before Start runs, so a nested call can't start the component twice.
            c->m_started = true;
            started = true;
            std::shared_ptr<Component> owner = w.unstarted[i];  // the list may grow under Start
            Guard([&] {
                // Start may return a routine, which then runs with the component as owner; an
                // empty one means there is nothing to run.
                Routine r = c->Start();
                if (r.Valid()) Routines::Start(std::move(r), owner);
            });
        }
    }
    if (started) std::erase_if(w.unstarted, [](auto& c) { return c->m_started; });
}

void World::Internal::RunPhase(Phase phase) {
    auto& w = W();
    Compact();
    // Walked by index up to its size now, with raw pointers: the list keeps
    // every entry alive until the pass ends, and components added meanwhile
    // are first called by the next pass.
    PassScope pass(w);
    const std::size_t count = w.frameComponents.size();
    for (std::size_t i = 0; i < count && i < w.frameComponents.size(); ++i) {
        Component* c = w.frameComponents[i].get();
        // Also skips components that an earlier callback of this pass destroyed or disabled.
        if (!c->IsActiveAndEnabled()) continue;
        // Frame calls wait until Start has been called, while the quit call also reaches
        // components not yet started.
        if (phase != Phase::ApplicationQuit && !c->m_started) continue;
        switch (phase) {
            case Phase::FixedUpdate: Guard([c] { c->FixedUpdate(); }); break;
            case Phase::Update: Guard([c] { c->Update(); }); break;
            case Phase::LateUpdate: Guard([c] { c->LateUpdate(); }); break;
            case Phase::ApplicationQuit: Guard([c] { c->OnApplicationQuit(); }); break;
        }
    }
}

void World::Internal::DestroyPending() {
    auto& w = W();
    // Destroying may queue more (a destroy callback destroying another object).
    while (!w.destroyComponents.empty() || !w.destroyObjects.empty()) {
        // The queue is emptied before its entries are processed, so whatever their callbacks queue
        // lands in a fresh list and is handled by the next round.
        auto comps = std::move(w.destroyComponents);
        w.destroyComponents.clear();
        for (auto& c : comps) DestroyComponentNow(c);
        auto objs = std::move(w.destroyObjects);
        w.destroyObjects.clear();
        for (auto& o : objs) DestroyObjectNow(o);
    }
}

void World::Internal::DestroyScene(int sceneHandle) {
    // A copy, because destroy callbacks may create objects and so grow the list. Those new objects
    // aren't visited here.
    auto objs = W().objects;
    for (auto& o : objs) {
        if (o->IsDestroyed()) continue;
        if (sceneHandle != kAll && o->m_scene != sceneHandle) continue;
        if (o->m_transform && o->m_transform->Parent()) continue;  // goes with its root
        DestroyObjectNow(o);
    }
    Compact();
}

void World::Internal::DestroyAll() {
    auto& w = W();
    DestroyScene(kAll);
    // Clearing the lists would free entries that the running pass still uses through raw pointers.
    if (w.passes > 0) return;  // everything is destroyed; a later compaction drops it
    w.objects.clear();
    w.components.clear();
    w.frameComponents.clear();
    w.unstarted.clear();
}

}  // namespace Corvane::Platform
