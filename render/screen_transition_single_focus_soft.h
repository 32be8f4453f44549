// Full-screen scene transition: the screen closes onto a soft-edged opening
// around a focus point (a colour or a texture covers the rest) and opens
// again. An animator on the same object plays "Close" and "Open" and its clips
// call OnCloseEnd / OnOpenEnd; the post-processing chain draws the current
// instance while it is working.
//
//   auto t = go->AddComponent<ScreenTransitionSingleFocusSoft>();   // go or a parent has a camera
//   t->Close([] { LoadNextScene(); });    // ... the clip calls t->OnCloseEnd()
//   t->Draw(cmd, source, target);         // from the chain, while IsWorking()
//
// The shader "Hidden/PostProcessing/TransitionSingleFocusSoft" keeps the
// source inside the opening (distance to the focus, in screen heights, up to
// _Cutoff), covers it beyond _Cutoff + _Falloff and blends by a smoothstep in
// between. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/anim/animator.h"
#include "platform/app/application.h"
#include "platform/render/command_buffer.h"

namespace Corvane {

// Registers the transition shader (replacing one of that name).
Platform::Ref<Platform::Shader> RegisterTransitionSingleFocusSoftShader();

class ScreenTransitionSingleFocusSoft : public Platform::Component {
public:
    enum class BackgroundType { COLOR = 0, TEXTURE = 1 };
    using Callback = std::function<void()>;

    inline static Platform::Ref<ScreenTransitionSingleFocusSoft> Instance;

    Platform::Color backgroundColor{0, 0, 0, 1};
    Platform::Ref<Platform::Texture> backgroundTexture;
    BackgroundType backgroundType = BackgroundType::COLOR;
    float cutoff = 0;
    float falloff = 0;
    bool transitioning = false;
    Platform::Ref<Platform::Transform> focus;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    bool WantsFrameCalls() const override { return false; }

    void Init();
    // Drops the material and both callbacks, stops the animator, ends any transition.
    void Cleanup();
    // Starts closing; the callback (replacing an earlier one) runs at OnCloseEnd.
    void Close(Callback calllback);
    void Open(Callback calllback);
    // The transition ends before the callback runs, so what the callback
    // starts on this component (an Open, say) keeps running.
    void OnCloseEnd();
    void OnOpenEnd();
    bool IsWorking() const { return _isWorking; }
    static std::string GetShaderName() { return "Hidden/PostProcessing/TransitionSingleFocusSoft"; }
    void Draw(Platform::CommandBuffer& cmd, const Platform::RenderTargetIdentifier& source,
              const Platform::RenderTargetIdentifier& target);

    const std::shared_ptr<Platform::Material>& BlitMaterial() const { return m_BlitMaterial; }

private:
    void Start(const char* state, Callback cb, Callback& slot);
    void End(Callback& slot);

    Platform::Ref<Platform::Camera> _cam;
    Platform::Ref<Platform::Animator> _animator;
    Callback _onCloseCallback, _onOpenCallback;
    bool _isWorking = false;
    std::shared_ptr<Platform::Material> m_BlitMaterial;
};

}  // namespace Corvane
