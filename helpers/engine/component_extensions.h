// Small extensions of the engine's components and value types: cameras
// (capture, mirroring), UI graphics and widgets, sprite and line renderers,
// animators, the timeline director, colours, input and 2D ray-cast hits.
//
//   Ref<Texture2D> shot = CameraExtension::CaptureCamera(camera, {0, 0, 256, 128});
//   Color c = ColorExtension::HtmlStringToColor("#FF000080");
//   AnimatorExtension::ResetParams(animator);
//
// Chainable operations return their receiver. Main thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "physics/clip/clip_engine.h"
#include "platform/anim/animator.h"
#include "platform/anim/playable_director.h"
#include "platform/app/application.h"
#include "platform/base/ordered_dict.h"
#include "platform/input/input.h"
#include "platform/render/renderers_2d.h"
#include "platform/render/texture.h"
#include "platform/scene/math_types.h"
#include "platform/ui/widgets.h"

class CameraExtension {
public:
    // Renders the camera once into a screen-sized target and reads `rect`
    // back into a new RGB24 texture of the rectangle's truncated size, which
    // the caller owns. The part of the rectangle outside the target, and the
    // whole texture when nothing could be read, is opaque black.
    static Corvane::Platform::Ref<Corvane::Platform::Texture2D> CaptureCamera(
        const Corvane::Platform::Ref<Corvane::Platform::Camera>& camera, Corvane::Platform::Rect rect);
    // projection = projection x scale(-1, 1, 1): the image mirrored left to right.
    static void MirrorCamera(const Corvane::Platform::Ref<Corvane::Platform::Camera>& camera);
    static void Example();
};

class GraphicExtension {
public:
    template <class T>
    static Corvane::Platform::Ref<T> ColorAlpha(const Corvane::Platform::Ref<T>& selfGraphic, float alpha) {
        selfGraphic->color.a = alpha;
        return selfGraphic;
    }
    static void Example();
};

class SpriteRendererExtension {
public:
    static Corvane::Platform::Ref<Corvane::Platform::SpriteRenderer> ColorAlpha(
        const Corvane::Platform::Ref<Corvane::Platform::SpriteRenderer>& renderer, float alpha) {
        renderer->color.a = alpha;
        return renderer;
    }
    static float GetAlpha(const Corvane::Platform::Ref<Corvane::Platform::SpriteRenderer>& renderer) {
        return renderer->color.a;
    }
    static void Example();
};

class ImageExtension {
public:
    static Corvane::Platform::Ref<Corvane::Platform::UIImage> FillAmount(
        const Corvane::Platform::Ref<Corvane::Platform::UIImage>& selfImage, float fillamount) {
        selfImage->fillAmount = fillamount;
        return selfImage;
    }
    static void Example();
};

class ToggleExtension {
public:
    static void RegOnValueChangedEvent(const Corvane::Platform::Ref<Corvane::Platform::Toggle>& selfToggle,
                                       std::function<void(bool)> onValueChangedEvent) {
        selfToggle->onValueChanged.AddListener(std::move(onValueChangedEvent));
    }
};

class SelectableExtension {
public:
    template <class T>
    static Corvane::Platform::Ref<T> CancalAllTransitions(const Corvane::Platform::Ref<T>& selfSelectable) {
        selfSelectable->transition = Corvane::Platform::Selectable::Transition::None;
        return selfSelectable;
    }
    template <class T>
    static Corvane::Platform::Ref<T> EnableInteract(const Corvane::Platform::Ref<T>& selfSelectable) {
        selfSelectable->interactable = true;
        return selfSelectable;
    }
    template <class T>
    static Corvane::Platform::Ref<T> DisableInteract(const Corvane::Platform::Ref<T>& selfSelectable) {
        selfSelectable->interactable = false;
        return selfSelectable;
    }
};

class BehaviourExtension {
public:
    template <class T>
    static Corvane::Platform::Ref<T> Enable(const Corvane::Platform::Ref<T>& selfBehaviour) {
        selfBehaviour->SetEnabled(true);
        return selfBehaviour;
    }
    template <class T>
    static Corvane::Platform::Ref<T> Disable(const Corvane::Platform::Ref<T>& selfBehaviour) {
        selfBehaviour->SetEnabled(false);
        return selfBehaviour;
    }
    static void Example();
};

class AnimatorParameterExtension {
public:
    static std::string GetName(const Corvane::Platform::AnimatorControllerParameter& acp) { return acp.name; }
};

class AnimatorExtension {
public:
    template <class T>
    static std::shared_ptr<T> GetBehaviour(const Corvane::Platform::Ref<Corvane::Platform::Animator>& animator) {
        return animator->GetBehaviour<T>();
    }
    // The name of the first existing clip of layer 0's current state, or "".
    static std::string GetCurrentAnimatorName(const Corvane::Platform::Ref<Corvane::Platform::Animator>& animator);
    static int GetCurrentAnimatorNameHash(const Corvane::Platform::Ref<Corvane::Platform::Animator>& animator);
    // Every parameter back to its default; triggers reset.
    static void ResetParams(const Corvane::Platform::Ref<Corvane::Platform::Animator>& animator);
};

class TimelineDirectorExtension {
public:
    // Loads the asset through the bundle layer (one reference, not given
    // back); the director plays it when it is a playable asset, else nothing.
    static void SetPlayable(const Corvane::Platform::Ref<Corvane::Platform::PlayableDirector>& director,
                            std::string_view playablePath);
    // Rebinds each output whose current binding (a scene object or a
    // transform) is named, in invariant lower case, by a key of goDic.
    static void SetBindings(const Corvane::Platform::Ref<Corvane::Platform::PlayableDirector>& director,
                            const Corvane::Platform::OrderedDict<std::string, Corvane::Platform::Ref<Corvane::Platform::SceneObject>>& goDic);
};

class ColorExtension {
public:
    static const Corvane::Platform::Color White;
    // "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" (hexadecimal digits in either
    // case) or a colour name of the list below (any case); anything else is
    // opaque black. Names: black, blue, clear, cyan, gray, grey, green,
    // magenta, red, white, yellow, orange, purple, brown, lime, maroon, navy,
    // olive, silver, teal, aqua, fuchsia, lightblue, darkblue.
    static Corvane::Platform::Color HtmlStringToColor(std::string_view htmlString);
    // Writes the parsed colour (or leaves `color` on failure); whether it parsed is not reported.
    static void HtmlStringToColorRef(std::string_view htmlString, Corvane::Platform::Color& color);
    // The parser itself: false and `color` untouched when the text is not a colour.
    static bool TryParseHtmlString(std::string_view htmlString, Corvane::Platform::Color& color);
};

struct Color32 {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
};

class Color32Extension {
public:
    static bool EqualsTo(Color32 color, Color32 target) {
        return color.r == target.r && color.g == target.g && color.b == target.b && color.a == target.a;
    }
};

class LightmapExtension {
public:
    static void SetAmbientLightHTMLStringColor(std::string_view htmlStringColor) {
        Corvane::Platform::RenderSettings::SetAmbientLight(ColorExtension::HtmlStringToColor(htmlStringColor));
    }
};

class InputExtension {
public:
    static void GetMousePosition(Corvane::Platform::Vector2& pos) {
        auto p = Corvane::Platform::Input::MousePosition();
        pos = {p.x, p.y};
    }
};

class LineRendererExtension {
public:
    static void CopyPositionFrom(const Corvane::Platform::Ref<Corvane::Platform::LineRenderer>& line,
                                 const Corvane::Platform::Ref<Corvane::Platform::LineRenderer>& other);
};

class Vector2Extension {
public:
    // Each product truncated toward zero to 64 bits (saturating; NaN gives 0).
    static Ostrel::IntPoint ToIntPoint(Corvane::Platform::Vector2 a, float scale);
    // No effect: the vector arrives as a copy.
    static void Set(Corvane::Platform::Vector2 a, Corvane::Platform::Vector2 b) {
        (void)a;
        (void)b;
    }
};

class EnginePhysics2DExtension {
public:
    static void Raycast() {}
};

struct RaycastHit2D {
    Corvane::Platform::Vector2 centroid{};
    Corvane::Platform::Vector2 point{};
    Corvane::Platform::Vector2 normal{};
    float distance = 0;
    float fraction = 0;
};

class EngineRaycastHit2DExtension {
public:
    static void Clear(RaycastHit2D& hit2D) { hit2D.centroid = {0, 0}; }
};
