/*
 * Gives scripts static helpers over the engine: component lookup by runtime type, child search,
 * layers, random numbers, touches, a text hash and regular expressions. The calls that take a
 * TypeInfo share FindOfType for the search and LiveType for the null check, while Live turns an
 * empty reference into NullReferenceException. Text is converted to UTF-16 before hashing, whereas
 * the regular expressions run on the UTF-8 bytes directly.
 */
#include "core/scene_util.h"

// Must come before pcre2.h: it selects the 8-bit library, so the unsuffixed names take byte
// strings and offsets count bytes.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "platform/clone/instantiate.h"
#include "platform/random/random.h"

namespace Corvane::Runtime {
namespace {

using Platform::Ref;
using Platform::SceneObject;
using Platform::Transform;

// Returns the first component not yet destroyed whose dynamic C++ type is exactly the requested
// one or which the type registry finds assignable to it; empty when none fits.
Ref<Platform::Component> FindOfType(const SceneObject& o, const Platform::TypeInfo* type) {
    for (auto& c : o.Components()) {
        if (c->IsDestroyed()) continue;
        const Platform::Component& component = *c;
        if (std::type_index(typeid(component)) == type->CppType || Platform::IsAssignableFrom(type, c->GetType()))
            return Ref<Platform::Component>(c);
    }
    return {};
}

const Platform::TypeInfo& LiveType(const Platform::TypeInfo* type) {
    if (!type) throw Platform::ArgumentNullException("Value cannot be null.", "type");
    return *type;
}

// UTF-8 to UTF-16 code units; a malformed sequence becomes U+FFFD.
std::u16string ToUtf16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        std::uint32_t cp = 0xFFFD;
        std::size_t len = 1;
        // Also stops reads past the end. A truncated sequence matches no branch below, so it
        // yields U+FFFD and advances by one byte: E2 82 41 becomes two U+FFFD and then 'A'.
        auto cont = [&](std::size_t k) {
            return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
        };
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0 && cont(1)) {
            cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu);
            len = 2;
            // Rejects overlong forms: C0 80 decodes to 0 and becomes one U+FFFD, with both bytes
            // consumed.
            if (cp < 0x80) cp = 0xFFFD;
        } else if ((c & 0xF0) == 0xE0 && cont(1) && cont(2)) {
            cp = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 6) |
                 (static_cast<unsigned char>(s[i + 2]) & 0x3Fu);
            len = 3;
            if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
        } else if ((c & 0xF8) == 0xF0 && cont(1) && cont(2) && cont(3)) {
            cp = ((c & 0x07u) << 18) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 12) |
                 ((static_cast<unsigned char>(s[i + 2]) & 0x3Fu) << 6) | (static_cast<unsigned char>(s[i + 3]) & 0x3Fu);
            len = 4;
            if (cp < 0x10000 || cp > 0x10FFFF) cp = 0xFFFD;
        }
        i += len;
        // Splits into a surrogate pair. U+1F600 leaves 0xF600, whose upper bits 0x3D give D83D and
        // lower ten bits 0x200 give DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string Pcre2Message(int code) {
    PCRE2_UCHAR buf[256];
    int n = pcre2_get_error_message(code, buf, sizeof buf);
    return n < 0 ? std::string("unknown error") : std::string(reinterpret_cast<const char*>(buf));
}

}  // namespace

// An existing match, a derived type included, is returned as it is; only without one is a new
// component created. A null object is reported before a null type.
Ref<Platform::Component> SceneUtil::AddBehaviour(const Platform::TypeInfo* type, const SceneObjectRef& go) {
    SceneObject& o = Live(go);
    const Platform::TypeInfo& t = LiveType(type);
    if (Ref<Platform::Component> c = FindOfType(o, &t)) return c;
    auto made = std::dynamic_pointer_cast<Platform::Component>(Platform::CreateInstance(&t));
    if (!made) throw Platform::InvalidCastException();
    return o.AddComponent(made);
}

void SceneUtil::RmvBehaviour(const Platform::TypeInfo* type, const SceneObjectRef& go) {
    SceneObject& o = Live(go);
    if (Ref<Platform::Component> c = FindOfType(o, &LiveType(type))) SceneObject::Destroy(c);
}

Ref<Transform> SceneUtil::FindChild(const TransformRef& transform, std::string_view path) {
    return Live(transform).Find(path);
}

// Searches depth first, testing a child before its own subtree and that subtree before the next
// sibling. With children A (holding X) and X, the name X finds the one under A. The starting
// transform itself is not tested.
Ref<Transform> SceneUtil::FindChildByName(const TransformRef& transform, std::string_view name) {
    Transform* t = transform.Get();
    if (!t) return {};
    for (const auto& child : t->Children()) {
        Transform* c = child.Get();
        if (!c) continue;
        if (c->Name() == name) return child;
        if (Ref<Transform> found = FindChildByName(child, name)) return found;
    }
    return {};
}

Ref<Platform::Component> SceneUtil::FindChildComponent(const Platform::TypeInfo* type, const TransformRef& transform,
                                                     std::string_view path) {
    Ref<Transform> child = FindChild(transform, path);
    // Returns before the type is looked at, so a null type throws only when the path was found.
    if (!child) return {};
    return FindOfType(*child->GetSceneObject(), &LiveType(type));
}

void SceneUtil::SetLayer(const SceneObjectRef& go, std::int32_t layer) {
    if (!go) return;
    SetLayer(go->GetTransform(), layer);
}

void SceneUtil::SetLayer(const TransformRef& transform, std::int32_t layer) {
    Transform* t = transform.Get();
    if (!t) return;
    if (SceneObject* o = t->GetSceneObject().Get()) o->SetLayer(layer);
    for (const auto& child : t->Children()) SetLayer(child, layer);
}

std::int32_t SceneUtil::RandomRangeInt(std::int32_t min, std::int32_t max) { return Platform::Random::Range(min, max); }

float SceneUtil::RandomRangeFloat(float min, float max) { return Platform::Random::Range(min, max); }

Platform::Vector2 SceneUtil::RandomInsideCircle(float radius) {
    Platform::Vector2 p = Platform::Random::InsideUnitCircle();
    return {p.x * radius, p.y * radius};
}

std::vector<std::shared_ptr<Platform::Object>> SceneUtil::CreateObjectArray(const Platform::TypeInfo* type,
                                                                          std::int32_t length) {
    (void)LiveType(type);
    // Checked before the cast, because -1 would turn into a huge size_t. The type is only
    // validated; the returned vector does not record it.
    if (length < 0) throw Platform::ArgumentOutOfRangeException("Non-negative number required.", "length");
    return std::vector<std::shared_ptr<Platform::Object>>(static_cast<std::size_t>(length));
}

SceneUtil::SceneObjectRef SceneUtil::Instantiate(const SceneObjectRef& go) {
    if (!go) return {};
    return Platform::Instantiate(go);
}

// Even positions feed h1 and odd ones h2, in wrapping unsigned arithmetic, and a NUL unit ends the
// text early. For "a", h1 becomes (5381 * 33) ^ 97 = 177604 while h2 stays 5381. Stored hashes
// depend on these constants and on the order of the steps.
std::int32_t SceneUtil::GetHashCodeByString(std::string_view text) {
    std::u16string units = ToUtf16(text);
    std::uint32_t h1 = 5381, h2 = 5381;
    for (std::size_t i = 0; i < units.size(); ++i) {
        std::uint32_t u = units[i];
        if (u == 0) break;
        if (i % 2 == 0) h1 = (h1 * 33u) ^ u;
        else h2 = (h2 * 33u) ^ u;
    }
    return static_cast<std::int32_t>(h1 + h2 * 1566083941u);
}

bool SceneUtil::Raycast(const Platform::Ray& ray, Platform::RaycastHit& hitInfo, float maxDistance,
                        std::int32_t layerMask) {
    return Platform::Physics::Raycast(ray, hitInfo, maxDistance, layerMask);
}

std::vector<std::string> SceneUtil::GetRegexMatchGroups(std::string_view pattern, std::string_view input) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), PCRE2_UTF,
                                     &error, &offset, nullptr);
    if (!code)
        throw Platform::ArgumentException("Invalid pattern '" + std::string(pattern) + "' at offset " +
                                              std::to_string(offset) + ": " + Pcre2Message(error) + ".",
                                          "pattern");
    pcre2_match_context* mctx = pcre2_match_context_create(nullptr);
    // Backtracking on a pattern such as (a+)+$ can grow exponentially with the input; the limits
    // make the match stop with an error code instead.
    pcre2_set_match_limit(mctx, kRegexMatchLimit);
    pcre2_set_depth_limit(mctx, kRegexDepthLimit);
    pcre2_match_data* md = pcre2_match_data_create_from_pattern(code, nullptr);
    int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(input.data()), input.size(), 0, 0, md, mctx);
    std::vector<std::string> groups;
    if (rc >= 0) {
        std::uint32_t count = 0;
        pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &count);
        PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
        for (std::uint32_t g = 0; g <= count; ++g) {
            PCRE2_SIZE s = ov[2 * g], e = ov[2 * g + 1];
            // rc is one more than the highest group that took part, so later groups have no
            // offsets to read. (a)|(b) on "a" gives rc 2 and the result "a", "a", ""; on "b" group
            // 1 is PCRE2_UNSET and the result is "b", "", "b".
            if (static_cast<int>(g) >= rc || s == PCRE2_UNSET || e < s) groups.emplace_back();
            else groups.emplace_back(input.substr(s, e - s));
        }
    }
    // The groups are copies of the input, so the PCRE2 objects can go before the returns and
    // throws below.
    pcre2_match_data_free(md);
    pcre2_match_context_free(mctx);
    pcre2_code_free(code);
    // A pattern without groups that matches empty text gives this same result, so callers cannot
    // tell the two apart.
    if (rc == PCRE2_ERROR_NOMATCH) return {std::string()};
    if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT)
        throw Platform::InvalidOperationException("The regular expression match exceeded its work limit.");
    if (rc < 0) throw Platform::InvalidOperationException("Regular expression match failed: " + Pcre2Message(rc));
    return groups;
}

void SceneUtil::SetMaterialVector3(const Ref<Platform::Material>& material, std::int32_t nameId,
                                   Platform::Vector3 value) {
    Live(material).SetVector(nameId, Platform::Vector4{value.x, value.y, value.z, 0});
}

void SceneUtil::GetVectorData(Platform::Vector3 v, float& x, float& y, float& z) {
    x = v.x;
    y = v.y;
    z = v.z;
}

void SceneUtil::GetVector2Data(Platform::Vector2 v, float& x, float& y) {
    x = v.x;
    y = v.y;
}

bool SceneUtil::GetTouchByFingerId(std::int32_t fingerId, Platform::Touch& touch) {
    for (const Platform::Touch& t : Platform::Input::Touches()) {
        if (t.fingerId == fingerId) {
            touch = t;
            return true;
        }
    }
    // Without a match the caller's touch is overwritten too, so no values from an earlier call
    // remain.
    touch = Platform::Touch{};
    return false;
}

bool SceneUtil::SetAnimatorController(const SceneObjectRef& go, std::string_view resPath) {
    (void)go, (void)resPath;
    return false;
}

void SceneUtil::SetSceneObjectActive(const SceneObjectRef& go, bool active) {
    SceneObject* o = go.Get();
    // Compares the object's own flag, not its state in the hierarchy: an object switched on under
    // an inactive parent counts as active here and is left alone.
    if (!o || o->ActiveSelf() == active) return;
    o->SetActive(active);
}

}  // namespace Corvane::Runtime
