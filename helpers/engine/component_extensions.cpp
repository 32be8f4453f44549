/*
 * Captures and mirrors cameras, reads and resets animators, rebinds timeline outputs, parses
 * colour text, copies line points and turns vectors into integer points. The helpers are static
 * and work on the components they are handed; the only thing kept between calls that changes is a
 * scratch list of clips. Colour text goes through one parser, whose result decides whether a
 * caller's colour is written. Timeline bindings are read from the director's current asset, so
 * SetPlayable has to come before SetBindings. The Example routines create scene objects and run
 * the helpers on them.
 */
#include "helpers/engine/component_extensions.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/render/render_target.h"
#include "resources/asset.h"

using namespace Corvane::Platform;

const Color ColorExtension::White{1, 1, 1, 1};

Ref<Texture2D> CameraExtension::CaptureCamera(const Ref<Camera>& camera, Rect rect) {
    Camera& cam = *camera;
    auto width = static_cast<int>(rect.width), height = static_cast<int>(rect.height);
    // Sizes are cut to whole pixels, so a width of 16.9 gives 16 columns. The minimum of 1 keeps a
    // zero or negative size from reaching Create.
    Ref<Texture2D> shot = Texture2D::Create(std::max(width, 1), std::max(height, 1), TextureFormat::RGB24);
    // Black first: whatever the read below leaves out stays opaque black.
    shot->Pixels().Fill({0, 0, 0, 1});
    // The target has the size of the screen, not of the rectangle, so rect is measured in screen
    // pixels.
    Ref<RenderTexture> target = RenderTexture::Create(Screen::Width(), Screen::Height());
    cam.SetTargetTexture(target);
    try {
        cam.Render();
        // ReadPixels is given no source and reads the active target, so this must follow the
        // render and precede the read.
        RenderTarget::SetActive(target);
        RenderTarget::ReadPixels(*shot, rect, 0, 0);
    } catch (...) {
        // A failed render leaves the black texture; the caller still owns it.
        shot->Pixels().Fill({0, 0, 0, 1});
    }
    // The catch above swallows the failure, so this cleanup runs on both paths. The target is
    // detached from the camera and from the active slot before it is released.
    cam.SetTargetTexture({});
    RenderTarget::SetActive({});
    target->Release();
    return shot;
}

void CameraExtension::MirrorCamera(const Ref<Camera>& camera) {
    // With the scale on the right, x is negated before the projection applies: a point at x = 3
    // lands where x = -3 would have. Flips accumulate, so a second call undoes the first.
    camera->SetProjectionMatrix(camera->ProjectionMatrix() * Matrix44::Scale({-1, 1, 1}));
}

void CameraExtension::Example() {
    auto cam = SceneObject::Create("CameraExtension.Example")->AddComponent<Camera>();
    MirrorCamera(cam);
    auto shot = CaptureCamera(cam, {0, 0, 16, 16});
    shot->Destroy();
}

void GraphicExtension::Example() {
    ColorAlpha(SceneObject::Create("GraphicExtension.Example")->AddComponent<Graphic>(), 0.5f);
}

void SpriteRendererExtension::Example() {
    auto r = SceneObject::Create("SpriteRendererExtension.Example")->AddComponent<SpriteRenderer>();
    ColorAlpha(r, GetAlpha(r) / 2);
}

void ImageExtension::Example() { FillAmount(SceneObject::Create("ImageExtension.Example")->AddComponent<UIImage>(), 0.5f); }

void BehaviourExtension::Example() {
    auto b = SceneObject::Create("BehaviourExtension.Example")->AddComponent<Graphic>();
    Enable(Disable(b));
}

std::string AnimatorExtension::GetCurrentAnimatorName(const Ref<Animator>& animator) {
    // The list is static so that its storage is reused from call to call. That makes the method
    // unfit for use from several threads at once.
    static std::vector<AnimatorClipInfo> clips;
    animator->GetCurrentAnimatorClipInfo(0, clips);
    std::string name;
    for (auto& c : clips)
        if (c.clip) {
            name = c.clip->Name();
            break;
        }
    // The name has been copied by now, so the entries can go; clearing keeps the capacity for the
    // next call.
    clips.clear();
    return name;
}

int AnimatorExtension::GetCurrentAnimatorNameHash(const Ref<Animator>& animator) {
    return animator->GetCurrentAnimatorStateInfo(0).shortNameHash;
}

void AnimatorExtension::ResetParams(const Ref<Animator>& animator) {
    Animator& a = *animator;
    for (int i = 0; i < a.ParameterCount(); ++i) {
        const AnimatorControllerParameter& p = a.GetParameter(i);
        // The hash serves as the key for the setters below. A trigger has no default to copy, so
        // it is reset instead.
        int id = p.nameHash();
        switch (p.type) {
            case AnimatorControllerParameterType::Int: a.SetInteger(id, p.defaultInt); break;
            case AnimatorControllerParameterType::Bool: a.SetBool(id, p.defaultBool); break;
            case AnimatorControllerParameterType::Float: a.SetFloat(id, p.defaultFloat); break;
            case AnimatorControllerParameterType::Trigger: a.ResetTrigger(id); break;
        }
    }
}

void TimelineDirectorExtension::SetPlayable(const Ref<PlayableDirector>& director, std::string_view playablePath) {
    auto record = Corvane::Runtime::Asset::Load(playablePath, FindType(typeid(PlayableAsset)));
    // A failed load and an asset of another type both end as null, and the director is still set,
    // so its earlier asset does not stay in place.
    director->SetPlayableAsset(record ? record->asset.As<PlayableAsset>().Lock() : nullptr);
}

namespace {
// Invariant lower case: ASCII letters, and the two-byte UTF-8 Latin-1 and
// Latin Extended-A capitals that have one simple lower-case partner.
std::string InvariantLower(std::string_view s) {
    // Changes are made byte for byte, so the length stays the same. Bytes of multi-byte characters
    // are 0x80 or above and cannot be taken for ASCII capitals.
    std::string out(s);
    for (std::size_t i = 0; i < out.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(out[i]);
        if (c >= 'A' && c <= 'Z') out[i] = static_cast<char>(c + 32);
        else if (c == 0xC3 && i + 1 < out.size()) {
            unsigned char d = static_cast<unsigned char>(out[i + 1]);
            // É is C3 89, and 0x89 + 0x20 = 0xA9 gives é, C3 A9.
            if (d >= 0x80 && d <= 0x9E && d != 0x97) out[i + 1] = static_cast<char>(d + 0x20);  // À..Þ but ×
            ++i;
        }
    }
    return out;
}
}  // namespace

void TimelineDirectorExtension::SetBindings(const Ref<PlayableDirector>& director,
                                            const OrderedDict<std::string, Ref<SceneObject>>& goDic) {
    PlayableDirector& d = *director;
    const auto& asset = d.GetPlayableAsset();
    if (!asset) return;
    for (const PlayableBinding& output : asset->Outputs()) {
        if (!output.sourceObject) continue;
        Ref<EngineObject> current = d.GetGenericBinding(output.sourceObject.get());
        if (!current) continue;
        auto asObject = current.As<SceneObject>();
        auto asTransform = current.As<Transform>();
        if (!asObject && !asTransform) continue;
        // A component's name is its object's.
        const std::string& name = asObject ? asObject->Name() : asTransform->Name();
        // Only the object's name is lowered, not the keys, so the keys must be lower case already:
        // an object "Hero" is found under "hero", not under "Hero".
        const Ref<SceneObject>* target = goDic.Find(InvariantLower(name));
        if (!target || !*target) continue;
        // The new binding keeps the kind of the old one: an output bound to a transform gets the
        // target's transform, not the object.
        if (asObject) d.SetGenericBinding(output.sourceObject, Ref<EngineObject>(*target));
        else d.SetGenericBinding(output.sourceObject, Ref<EngineObject>((*target)->GetTransform()));
    }
}

namespace {

struct Named {
    const char* name;
    Color color;
};
// The names the parser knows, lower case.
constexpr Named kNames[] = {
    {"black", {0, 0, 0, 1}},
    {"blue", {0, 0, 1, 1}},
    {"clear", {0, 0, 0, 0}},
    {"cyan", {0, 1, 1, 1}},
    {"gray", {0.5f, 0.5f, 0.5f, 1}},
    {"grey", {0.5f, 0.5f, 0.5f, 1}},
    {"green", {0, 1, 0, 1}},
    {"magenta", {1, 0, 1, 1}},
    {"red", {1, 0, 0, 1}},
    {"white", {1, 1, 1, 1}},
    {"yellow", {1, 0.92156863f, 0.015686275f, 1}},
    {"orange", {1, 0.64705884f, 0, 1}},
    {"purple", {0.5019608f, 0, 0.5019608f, 1}},
    {"brown", {0.64705884f, 0.16470589f, 0.16470589f, 1}},
    {"lime", {0, 1, 0, 1}},
    {"maroon", {0.5019608f, 0, 0, 1}},
    {"navy", {0, 0, 0.5019608f, 1}},
    {"olive", {0.5019608f, 0.5019608f, 0, 1}},
    {"silver", {0.7529412f, 0.7529412f, 0.7529412f, 1}},
    {"teal", {0, 0.5019608f, 0.5019608f, 1}},
    {"aqua", {0, 1, 1, 1}},
    {"fuchsia", {1, 0, 1, 1}},
    {"lightblue", {0.6784314f, 0.84705883f, 0.9019608f, 1}},
    {"darkblue", {0, 0, 0.54509807f, 1}},
};

// The value of one hexadecimal digit, or -1, which the parser takes as a reason to reject the
// text.
int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool ColorExtension::TryParseHtmlString(std::string_view s, Color& color) {
    if (!s.empty() && s[0] == '#') {
        std::string_view digits = s.substr(1);
        std::size_t n = digits.size();
        if (n != 3 && n != 4 && n != 6 && n != 8) return false;
        int v[8] = {};
        for (std::size_t i = 0; i < n; ++i)
            if ((v[i] = Hex(digits[i])) < 0) return false;
        // Alpha stays 1 when the text has only three channels.
        float ch[4] = {1, 1, 1, 1};
        for (std::size_t k = 0; k < n / (n <= 4 ? 1 : 2); ++k) {
            // Short forms have one digit per channel, and times 17 repeats it: 8 becomes 136,
            // which is 0x88. Long forms take pairs, so "#FF000080" gives 255, 0, 0 and 128, an
            // alpha of about 0.5.
            int byte = n <= 4 ? v[k] * 17 : v[2 * k] * 16 + v[2 * k + 1];
            ch[k] = static_cast<float>(byte) / 255.0f;
        }
        color = {ch[0], ch[1], ch[2], ch[3]};
        return true;
    }
    // Names must match in full once lowered; surrounding spaces are not trimmed, so " red" fails.
    std::string lower(s);
    for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    for (const Named& n : kNames)
        if (lower == n.name) {
            color = n.color;
            return true;
        }
    return false;
}

Color ColorExtension::HtmlStringToColor(std::string_view htmlString) {
    Color c = Color::Black();
    if (!TryParseHtmlString(htmlString, c)) return Color::Black();
    return c;
}

void ColorExtension::HtmlStringToColorRef(std::string_view htmlString, Color& color) {
    TryParseHtmlString(htmlString, color);
}

void LineRendererExtension::CopyPositionFrom(const Ref<LineRenderer>& line, const Ref<LineRenderer>& other) {
    LineRenderer& from = *other;
    std::vector<Vector3> points(static_cast<std::size_t>(from.PositionCount()));
    from.GetPositions(points);
    // The count is set before the points, so a line of five points that copies a line of two ends
    // up with two.
    line->SetPositionCount(from.PositionCount());
    line->SetPositions(points);
}

Ostrel::IntPoint Vector2Extension::ToIntPoint(Vector2 a, float scale) {
    auto truncate = [](float v) -> std::int64_t {
        // NaN fails both comparisons below and would reach the cast, which is undefined for it, so
        // it is caught first.
        if (std::isnan(v)) return 0;
        // Casts from 2^63 up (or below -2^63) are undefined: saturate instead.
        if (v >= 0x1p63f) return std::numeric_limits<std::int64_t>::max();
        // The limits differ because -2^63 itself fits in 64 bits while 2^63 does not.
        if (v < -0x1p63f) return std::numeric_limits<std::int64_t>::min();
        return static_cast<std::int64_t>(v);
    };
    Ostrel::IntPoint p;
    // The product is a float before it is cut: 1.5 x 3 = 4.5 gives 4 and -4.5 gives -4. Above 2^24
    // a float no longer holds every whole number.
    p.X = truncate(a.x * scale);
    p.Y = truncate(a.y * scale);
    return p;
}
