/*
 * Covers the frame with a colour or texture outside a round, soft-edged opening. Enabling the
 * component claims the shared Instance and creates the material; Close and Open start an animator
 * state and store a callback, which End runs once the clip reports its last frame. Draw copies
 * cutoff, falloff, background and focus into the material and records one blit, whose shader reads
 * them back through the same property ids. Disabling drops the material and both callbacks without
 * running them.
 */
#include "render/screen_transition_single_focus_soft.h"

#include <algorithm>
#include <cmath>

#include "platform/base/statics.h"

namespace Corvane {

using namespace Platform;

namespace {
const int MainTexId = Shader::PropertyToID("_MainTex");
const int CutoffId = Shader::PropertyToID("_Cutoff");
const int FalloffId = Shader::PropertyToID("_Falloff");
const int TextureId = Shader::PropertyToID("_Texture");
const int ColorId = Shader::PropertyToID("_Color");
const int FocusXId = Shader::PropertyToID("_FocusX");
const int FocusYId = Shader::PropertyToID("_FocusY");
const char* const UseTexture = "USE_TEXTURE";
// Clears the shared reference whenever the statics are reset; as a namespace-scope constant it
// registers the hook during static initialisation.
const bool kReset = RegisterResetHook([] { ScreenTransitionSingleFocusSoft::Instance = {}; });

double Smoothstep(double e0, double e1, double x) {
    // An empty or reversed range becomes a hard step, which also avoids dividing by zero. With
    // cutoff and falloff both 0, distance 0 gives 1, so the whole screen is covered. Otherwise a
    // quarter of the way through gives 0.0625 * 2.5 = 0.156.
    if (e1 <= e0) return x < e0 ? 0.0 : 1.0;
    double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}
}  // namespace

Ref<Shader> RegisterTransitionSingleFocusSoftShader() {
    return Shader::Register(
        ScreenTransitionSingleFocusSoft::GetShaderName(),
        {ShaderPass{"Transition", {}, BlendMode::Opaque, [](const PassInputs& in) -> PixelFunction {
                        const Image* src = in.GetImage(MainTexId);
                        const Image* cover = in.IsKeywordEnabled(UseTexture) ? in.GetImage(TextureId) : nullptr;
                        Vector4 color = in.GetVector(ColorId, {0, 0, 0, 1});
                        double cut = in.GetFloat(CutoffId), fall = in.GetFloat(FalloffId);
                        double fx = in.GetFloat(FocusXId, 0.5f), fy = in.GetFloat(FocusYId, 0.5f);
                        double aspect = static_cast<double>(in.TargetWidth()) / in.TargetHeight();
                        return [=](double u, double v) {
                            // Scaling only the horizontal offset keeps the opening round: at
                            // 1920x1080 an offset of 0.5 in u counts as 0.889 screen heights.
                            double dx = (u - fx) * aspect, dy = v - fy;
                            float t = static_cast<float>(Smoothstep(cut, cut + fall, std::sqrt(dx * dx + dy * dy)));
                            Vector4 s = src ? src->Sample(u, v) : Vector4{};
                            Vector4 c = cover ? cover->Sample(u, v) : color;
                            return s * (1.0f - t) + c * t;
                        };
                    }}});
}

void ScreenTransitionSingleFocusSoft::Awake() {
    // Takes the nearest camera, starting at this object and moving up through its parents; the
    // loop ends as soon as one is found.
    for (Ref<Transform> t = GetTransform(); t && !_cam; t = t->Parent())
        if (auto o = t->GetSceneObject()) _cam = o->GetComponent<Camera>();
    _animator = GetComponent<Animator>();
    if (_animator) _animator->SetEnabled(false);
}

void ScreenTransitionSingleFocusSoft::OnEnable() {
    Instance = Ref<ScreenTransitionSingleFocusSoft>(SharedAs<ScreenTransitionSingleFocusSoft>());
    Init();
}

void ScreenTransitionSingleFocusSoft::OnDisable() {
    // Another instance may have claimed the slot since, and its claim must survive this one being
    // disabled.
    if (Instance.Address() == this) Instance = {};
    Cleanup();
}

void ScreenTransitionSingleFocusSoft::Init() {
    if (m_BlitMaterial || GetShaderName().empty()) return;
    Ref<Shader> shader = Shader::Find(GetShaderName());
    if (!shader) shader = RegisterTransitionSingleFocusSoftShader();
    m_BlitMaterial = std::make_shared<Material>(shader);
}

void ScreenTransitionSingleFocusSoft::Cleanup() {
    m_BlitMaterial.reset();
    _onCloseCallback = nullptr;
    _onOpenCallback = nullptr;
    if (_animator) _animator->SetEnabled(false);
    _isWorking = false;
}

void ScreenTransitionSingleFocusSoft::Start(const char* state, Callback cb, Callback& slot) {
    _isWorking = true;
    if (_animator) {
        _animator->SetEnabled(true);
        _animator->Play(state);
    }
    slot = std::move(cb);
}

void ScreenTransitionSingleFocusSoft::End(Callback& slot) {
    // The slot is emptied before the call, so a callback that starts another transition can store
    // a new callback here without losing it.
    Callback cb = std::move(slot);
    slot = nullptr;
    if (_animator) _animator->SetEnabled(false);
    _isWorking = false;
    if (cb) cb();
}

void ScreenTransitionSingleFocusSoft::Close(Callback calllback) { Start("Close", std::move(calllback), _onCloseCallback); }
void ScreenTransitionSingleFocusSoft::Open(Callback calllback) { Start("Open", std::move(calllback), _onOpenCallback); }
void ScreenTransitionSingleFocusSoft::OnCloseEnd() { End(_onCloseCallback); }
void ScreenTransitionSingleFocusSoft::OnOpenEnd() { End(_onOpenCallback); }

void ScreenTransitionSingleFocusSoft::Draw(CommandBuffer& cmd, const RenderTargetIdentifier& source,
                                           const RenderTargetIdentifier& target) {
    if (!_cam || !Enabled() || Instance.Address() != this || !m_BlitMaterial) return;
    Material& m = *m_BlitMaterial;
    m.SetFloat(CutoffId, cutoff);
    m.SetFloat(FalloffId, falloff);
    if (backgroundType == BackgroundType::TEXTURE) {
        m.EnableKeyword(UseTexture);
        m.SetTexture(TextureId, backgroundTexture);
    } else if (backgroundType == BackgroundType::COLOR) {
        m.DisableKeyword(UseTexture);
        m.SetVector(ColorId, {backgroundColor.r, backgroundColor.g, backgroundColor.b, backgroundColor.a});
    }
    if (!focus) {
        m.SetFloat(FocusXId, 0.5f);
        m.SetFloat(FocusYId, 0.5f);
    } else {
        Vector3 p = focus->Position();
        Vector3 eye{};
        Vector3 forward{0, 0, 1};
        if (auto ct = _cam->GetTransform()) {
            eye = ct->Position();
            forward = Rotate(ct->Rotation(), Vector3{0, 0, 1});
        }
        Vector3 d = p - eye;
        float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // A focus closer than 1e-5 to the camera has no usable direction; the zero vector makes
        // the dot product below 0, so the projection is skipped.
        d = len > 1e-5f ? d * (1.0f / len) : Vector3{};
        // Only a point in front of the camera is projected. Otherwise the material keeps the focus
        // of an earlier Draw, or the shader falls back to 0.5 if none was set.
        if (d.x * forward.x + d.y * forward.y + d.z * forward.z > 0) {
            Vector3 vp = _cam->WorldToViewportPoint(p);
            m.SetFloat(FocusXId, vp.x);
            m.SetFloat(FocusYId, vp.y);
        }
    }
    cmd.Blit(source, target, m_BlitMaterial, 0);
}

}  // namespace Corvane
