/*
 * Builds the table of named calls and answers request lines from it. The constructor takes in the
 * pipeline and post-processing calls and adds those for matrices, spherical harmonics, the focus
 * transition and the player's graphics settings; Handle then finds a request's call by name and
 * passes it the arguments and id. Many handlers set up a temporary scene and answer from it. Those
 * that use an id share one State, so an object made by an earlier request can be driven step by
 * step by later ones.
 */
#include "render/probe/probe.h"

#include <memory>

#include "platform/anim/animator.h"
#include "platform/app/application.h"
#include "platform/prefs/player_prefs.h"
#include "platform/render/additional_camera_data.h"
#include "platform/settings/frame_rate.h"
#include "render/player_graphics_ui.h"
#include "render/probe/probe_values.h"
#include "render/screen_transition_single_focus_soft.h"

namespace Corvane::RenderProbe {

namespace {

// The position is the enum value: TextureFormatOf casts the index, so "RGBAHalf" at index 1
// becomes TextureFormat 1. Entries must follow the enum's order.
const char* const kTextureFormats[] = {"RGBA32", "RGBAHalf", "RGBAFloat", "RGB24", "Alpha8", "R8", "RFloat", "ARGB32"};
// Indexed by the value ConvertRenderFormat returns, so the order must follow that enum and reach
// as far as the values it can return.
const char* const kRenderFormats[] = {"ARGB32", "ARGBHalf", "ARGBFloat", "Default", "DefaultHDR", "RGB565", "R8", "RFloat", "Depth"};

TextureFormat TextureFormatOf(const std::string& name) {
    // The bound is the length of kTextureFormats and has to grow with it. Matching is exact,
    // including case.
    for (int i = 0; i < 8; ++i)
        if (name == kTextureFormats[i]) return static_cast<TextureFormat>(i);
    throw BadRequest("unknown texture format " + name);
}

// The settings' fields as plain values.
json Fields(const PlayerGraphicsSetting& s) {
    json out = {{"frameRate", s.frameRate}, {"shaderLod", s.shaderLod},
                {"resolutionLevel", ResolutionLevelName(s.resolutionLevel)}};
    // The flags come from the setting's own table of keys and member pointers, here as in
    // SetFields and SettingKeys, so a flag added to that table is covered in all three.
    for (const auto& f : PlayerGraphicsSetting::Flags()) out[f.key] = s.*f.field;
    return out;
}
// Keys that are absent leave their fields alone, so a request may change a single one. The
// resolution level is taken as a number here, although Fields reports it by name.
void SetFields(PlayerGraphicsSetting& s, const json& o) {
    if (o.contains("frameRate")) s.frameRate = o["frameRate"].get<int>();
    if (o.contains("shaderLod")) s.shaderLod = o["shaderLod"].get<int>();
    if (o.contains("resolutionLevel")) s.resolutionLevel = static_cast<ResolutionLevel>(o["resolutionLevel"].get<int>());
    for (const auto& f : PlayerGraphicsSetting::Flags())
        if (o.contains(f.key)) s.*f.field = o[f.key].get<bool>();
}
// A key that was not stored is left out of the answer, which keeps it distinct from a stored 0.
json Stored(const std::vector<std::string>& keys) {
    json out = json::object();
    for (const auto& k : keys)
        if (PlayerPrefs::HasKey(k)) out[k] = PlayerPrefs::GetInt(k);
    return out;
}
// Names the keys looked for after a save. Stored reports just these, so a key written by Save but
// not listed here would not be seen.
std::vector<std::string> SettingKeys() {
    std::vector<std::string> keys = {"PlayerSetting", "frameRate", "shaderLod", "resolutionLevel", "mrt"};
    for (const auto& f : PlayerGraphicsSetting::Flags()) keys.push_back(f.key);
    return keys;
}

// A panel over a fresh setting, its controls bound, without its start.
struct Panel {
    Ref<PlayerGraphicsSetting> setting;
    Ref<PlayerGraphicsUI> ui;
    // Joins the panel to its setting and gives it the three text controls by hand. The click calls
    // read a text back after the click, so the control must exist by then.
    explicit Panel(Scratch& scratch) {
        auto go = scratch.Make("Panel");
        setting = go->AddComponent<PlayerGraphicsSetting>();
        ui = go->AddComponent<PlayerGraphicsUI>();
        ui->graphicsSetting = setting;
        ui->frameRateText = go->AddComponent<Text>();
        ui->shaderLodText = go->AddComponent<Text>();
        ui->resolutionLevelText = go->AddComponent<Text>();
    }
};

// A focus transition kept by id, with the callbacks it ran.
struct Transition {
    Ref<SceneObject> object;
    Ref<ScreenTransitionSingleFocusSoft> component;
    // Appended to by the callbacks in the order they run, and kept from one request to the next.
    std::vector<std::string> calls;
};

struct ShTool {
    SphericalHarmonicsTool tool;
    // The last result is held by shared pointer, not by address alone. While it is held, no new
    // result can be allocated at the same address, so comparing pointers is a sound test for a
    // cached answer.
    std::shared_ptr<const SHConstants> last;
};

// The two maps are separate, so one id may name both a tool and a transition.
struct State {
    std::map<std::string, std::shared_ptr<ShTool>> tools;
    std::map<std::string, std::shared_ptr<Transition>> transitions;
};

// Finds the object for an id. With create set, a missing one is made, but an existing one is still
// returned as it is, so a caller that needs a new object must check for the id beforehand. An
// empty id, which is what a request without one has, is refused.
template <class T>
std::shared_ptr<T> Kept(std::map<std::string, std::shared_ptr<T>>& m, const std::string& id, bool create) {
    if (id.empty()) throw BadRequest("this call needs an \"id\"");
    auto it = m.find(id);
    if (it != m.end()) return it->second;
    if (!create) throw BadRequest("no object with id " + id);
    return m[id] = std::make_shared<T>();
}


}  // namespace

Probe::Probe() {
    // Captured by value in the handlers that need it, so the state lives as long as the call table
    // holding them.
    auto state = std::make_shared<State>();
    // Calls are stored by assignment, so a later entry with the same name would replace one
    // registered here.
    RegisterPipelineCalls(m_calls);
    RegisterPostProcessCalls(m_calls);
    auto& c = m_calls;
    using R = const Request&;

    // Matrix tools.
    c["MatrixUtils.GetScale"] = [](R r) { return J(MatrixUtils::GetScale(Args(r.args).Mat(0))); };
    c["MatrixUtils.GetRotation"] = [](R r) { return J(MatrixUtils::GetRotation(Args(r.args).Mat(0))); };
    c["MatrixUtils.GetPosition"] = [](R r) { return J(MatrixUtils::GetPosition(Args(r.args).Mat(0))); };
    c["MatrixUtils.IsMirrored"] = [](R r) { return json(MatrixUtils::IsMirrored(Args(r.args).Mat(0))); };
    c["MatrixUtils.Matrix4x4"] = [](R r) {
        Scratch scratch;
        auto t = scratch.Make("transform")->GetTransform();
        // The matrix is applied to a new transform and the parts are read back from it, so the
        // answer shows the transform after the change and not a separate decomposition.
        MatrixUtils::Matrix4x4(*t, Args(r.args).Mat(0));
        return json{{"localScale", J(t->LocalScale())}, {"rotation", J(t->Rotation())}, {"position", J(t->Position())}};
    };
    c["Matrix4x4.TRS"] = [](R r) {
        Args a(r.args);
        // The arguments follow the name: translation, rotation, scale.
        return J(Corvane::Matrix4x4::TRS(a.Vec3(0), a.Quat(1), a.Vec3(2)));
    };
    c["Quaternion.LookRotation"] = [](R r) {
        Args a(r.args);
        return J(LookRotation(a.Vec3(0), a.Vec3(1)));
    };

    // Spherical harmonics.
    using SHC = SphericalHarmonicsCommon;
    c["SphericalHarmonicsCommon.SHEvalDirection9"] = [](R r) {
        float sh[9];
        SHC::SHEvalDirection9(Args(r.args).Vec3(0), sh);
        return json(std::vector<float>(sh, sh + 9));
    };
    c["SphericalHarmonicsCommon.SHEvalDirectionalLight9"] = [](R r) {
        Args a(r.args);
        // Starts from zeroes, so the answer holds this one light. AddLightToSH below starts from
        // the caller's coefficients instead.
        SH9 sh{};
        SHC::SHEvalDirectionalLight9(a.Vec3(0), a.Col(1), sh);
        return J(sh);
    };
    c["SphericalHarmonicsCommon.AddLightToSH"] = [](R r) {
        Args a(r.args);
        // Works on coefficients sent with the request. To sum several lights, pass each answer
        // back as argument 2 of the next call.
        SH9 sh = a.Sh(2);
        SHC::AddLightToSH(a.Vec3(0), a.Col(1), sh);
        return J(sh);
    };
    c["SphericalHarmonicsCommon.SetSHConstants"] = [](R r) {
        SHConstants out{};
        SHC::SetSHConstants(Args(r.args).Sh(0), out);
        return J(out);
    };
    c["SphericalHarmonicsCommon.AreaElement"] = [](R r) {
        Args a(r.args);
        return json(SHC::AreaElement(a.F(0), a.F(1)));
    };
    c["SphericalHarmonicsCommon.DifferentialSolidAngle"] = [](R r) {
        Args a(r.args);
        return json(SHC::DifferentialSolidAngle(a.Int(0), a.F(1), a.F(2)));
    };
    c["SphericalHarmonicsCommon.DirectionFromCubemapTexel"] = [](R r) {
        Args a(r.args);
        return J(SHC::DirectionFromCubemapTexel(a.Int(0), a.F(1), a.F(2)));
    };
    c["SphericalHarmonicsCommon.ConvertRenderFormat"] = [](R r) {
        // The name becomes an enum value, is converted, and the result's value picks the name to
        // answer with.
        return json(kRenderFormats[static_cast<int>(SHC::ConvertRenderFormat(TextureFormatOf(Args(r.args).Str(0))))]);
    };
    c["SphericalHarmonicsCommon.Evaluate"] = [](R r) {
        Args a(r.args);
        const json& v = a.At(0);
        // The constants are filled by fixed index below, so exactly 7 entries are required; each
        // needs x, y, z and w.
        if (!v.is_array() || v.size() != 7) throw BadRequest("constants are 7 vectors");
        SHConstants k{};
        for (int i = 0; i < 7; ++i)
            k[i] = {Args::Member(v[i], "x"), Args::Member(v[i], "y"), Args::Member(v[i], "z"), Args::Member(v[i], "w")};
        return J(SHC::Evaluate(k, a.Vec3(1)));
    };
    c["SphericalHarmonicsTool.ComputeDifferential"] = [](R r) {
        Args a(r.args);
        // Coefficients come in as argument 7 and the same set is returned after the call, so
        // texels can be processed one request at a time.
        SH9 sh = a.Sh(7);
        SphericalHarmonicsTool::ComputeDifferential(a.Vec3(0), a.Int(1), a.F(2), a.F(3), a.F(4), a.F(5), a.Int(6), sh);
        return J(sh);
    };
    c["SphericalHarmonicsTool.GetSHParam"] = [state](R r) {
        Args a(r.args);
        // The first request with an id makes the tool and later ones get the same tool back, which
        // is what allows a cached result to show.
        auto tool = Kept(state->tools, r.id, true);
        Ref<Cubemap> cube;
        // Stays empty when argument 8 is absent, and the tool is then called without a cubemap.
        if (a.Has(8)) {
            const json& o = a.Object(8);
            int size = o.at("size").get<int>();
            // Checked before the cubemap is created. The upper limit keeps it to 6 * 256 * 256 =
            // 393216 texels.
            if (size < 1 || size > 256) throw BadRequest("cubemap sizes are 1..256");
            cube = Cubemap::Create(size);
            const json& faces = o.at("faces");
            if (!faces.is_array() || faces.size() != 6) throw BadRequest("a cubemap has 6 faces of colours");
            for (int f = 0; f < 6; ++f) {
                // A face's position in the list is its face index, and its colours are passed on
                // in the order given.
                std::vector<Color> colors;
                for (auto& col : faces[f]) colors.push_back(Args::ColorOf(col));
                cube->SetPixels(colors, f);
            }
        }
        auto out = tool->tool.GetSHParam(a.Col(0), a.Col(1), a.Col(2), a.Col(3), a.Col(4), a.Col(5), a.F(6), a.F(7),
                                         cube, a.Has(9) ? a.F(9) : 1.0f, a.Has(10) ? a.F(10) : 0.0f);
        // Cached means the tool handed back the very same object, not merely equal numbers. The
        // comparison must come before last is replaced; on the first call last is null, so the
        // answer is false.
        bool cached = out == tool->last;
        tool->last = out;
        return json{{"constants", J(*out)}, {"cached", cached}};
    };

    // Focus transition.
    using FT = ScreenTransitionSingleFocusSoft;
    c["ScreenTransitionSingleFocusSoft.Draw"] = [](R r) {
        Args a(r.args);
        const json& s = a.Has(1) ? a.Object(1) : json::object();
        Scratch scratch;
        auto cam = RenderTexture::Create(1, 1);
        cam->Pixels() = a.Img(0);
        int savedW = Screen::Width(), savedH = Screen::Height();
        // The screen is given the image's size while the transition draws; the size is global, so
        // the old one is restored at the end.
        Screen::SetSize(cam->Width(), cam->Height());
        auto camObject = scratch.Make("camera");
        camObject->AddComponent<Camera>()->SetFieldOfView(s.value("fieldOfView", 60.0f));
        auto go = scratch.Make("transition");
        // The transition is placed under the camera object, which has the field of view from the
        // request.
        go->GetTransform()->SetParent(camObject->GetTransform());
        // Instance is shared by all transitions. It is noted before the temporary component is
        // added and put back at the end, so a transition kept under an id doesn't lose its place.
        Ref<FT> previous = FT::Instance;
        auto t = go->AddComponent<FT>();
        t->cutoff = s.value("cutoff", 0.0f);
        t->falloff = s.value("falloff", 0.0f);
        if (s.contains("color")) t->backgroundColor = Args::ColorOf(s["color"]);
        Ref<Texture2D> cover;
        // A texture in the request also switches the background type; without one the component
        // keeps its default type and the colour is the part that can be set.
        if (s.contains("texture")) {
            Image img = Args::ImageOf(s["texture"]);
            cover = Texture2D::Create(img.Width(), img.Height(), TextureFormat::RGBAFloat);
            cover->Pixels() = img;
            t->backgroundType = FT::BackgroundType::TEXTURE;
            t->backgroundTexture = cover;
        }
        if (s.contains("focus")) {
            auto f = scratch.Make("focus");
            f->GetTransform()->SetPosition({Args::Member(s["focus"], "x"), Args::Member(s["focus"], "y"),
                                            Args::Member(s["focus"], "z")});
            t->focus = f->GetTransform();
        }
        ScriptableRenderContext ctx(cam, 4);
        CommandBuffer cmd("Transition");
        // Source and destination are both the camera target, so the transition is drawn over the
        // request's image.
        t->Draw(cmd, RenderTargetIdentifier::CameraTarget(), RenderTargetIdentifier::CameraTarget());
        // Draw records into the buffer. The image changes when the buffer is executed, so this has
        // to come before the pixels are read.
        ctx.ExecuteCommandBuffer(cmd);
        static const int fx = Shader::PropertyToID("_FocusX"), fy = Shader::PropertyToID("_FocusY");
        // The focus values are read from the material that was just drawn with, while the
        // component still exists.
        json out = {{"image", J(cam->Pixels())}, {"focusX", t->BlitMaterial()->GetFloat(fx)},
                    {"focusY", t->BlitMaterial()->GetFloat(fy)}};
        // Destroyed before Instance is restored, so that whatever the teardown does to Instance is
        // overwritten by the saved value.
        SceneObject::DestroyImmediate(go);
        if (cover) cover->Destroy();
        FT::Instance = previous;
        Screen::SetSize(savedW, savedH);
        return out;
    };
    c["ScreenTransitionSingleFocusSoft.Create"] = [state](R r) {
        Args a(r.args);
        // Needed because Kept would quietly return the existing transition, and its object and
        // component would then be replaced below.
        if (state->transitions.count(r.id)) throw BadRequest("id " + r.id + " is taken");
        auto tr = Kept(state->transitions, r.id, true);
        Ref<SceneObject> camObject = SceneObject::Create("camera " + r.id);
        camObject->AddComponent<Camera>();
        // An animator is added unless argument 0 is false, which makes the transition without one
        // testable. It goes on ahead of the transition component, so it is already there when that
        // one is added.
        if (!a.Has(0) || a.Bool(0)) {
            auto anim = camObject->AddComponent<Animator>();
            anim->AddState("Close");
            anim->AddState("Open");
        }
        tr->object = camObject;
        tr->component = camObject->AddComponent<FT>();
        return json();
    };
    // Copes with a missing object or component: the flags become false and the animator null,
    // while the recorded calls are still listed. "isInstance" compares addresses, so it holds for
    // at most one of several live transitions.
    auto transitionState = [](Transition& tr) {
        auto anim = tr.object ? tr.object->GetComponent<Animator>() : Ref<Animator>();
        return json{{"isWorking", tr.component ? tr.component->IsWorking() : false},
                    {"isInstance", tr.component && FT::Instance.Address() == tr.component.Address()},
                    {"animator", anim ? json{{"enabled", anim->Enabled()}, {"state", anim->CurrentState()}} : json()},
                    {"calls", tr.calls}};
    };
    auto start = [state, transitionState](R r, bool close) {
        Args a(r.args);
        auto tr = Kept(state->transitions, r.id, false);
        // The callbacks hold the transition weakly. It owns the component they are given to, and a
        // strong pointer in a stored callback would make the transition keep itself alive.
        std::weak_ptr<Transition> weak = tr;
        bool chain = a.Has(0) && a.Bool(0);
        auto onOpen = [weak] { if (auto t = weak.lock()) t->calls.push_back("open"); };
        // With argument 0 true, the end of closing starts the opening, so "calls" reads close,
        // open once both callbacks have run. The component is tested again because it may be gone
        // by the time this runs.
        auto onClose = [weak, chain, onOpen] {
            auto t = weak.lock();
            if (!t) return;
            t->calls.push_back("close");
            if (chain && t->component) t->component->Open(onOpen);
        };
        if (close) tr->component->Close(onClose);
        else tr->component->Open(onOpen);
        // Taken right after the start, so it lists just the callbacks that have run up to this
        // point; the State call shows later progress.
        return transitionState(*tr);
    };
    c["ScreenTransitionSingleFocusSoft.Close"] = [start](R r) { return start(r, true); };
    c["ScreenTransitionSingleFocusSoft.Open"] = [start](R r) { return start(r, false); };
    // Lets a request run these steps directly, so the sequence can be followed without an
    // animation being played.
    const std::pair<const char*, void (FT::*)()> steps[] = {
        {"OnCloseEnd", &FT::OnCloseEnd}, {"OnOpenEnd", &FT::OnOpenEnd}, {"Cleanup", &FT::Cleanup}};
    for (auto [name, step] : steps)
        c[std::string("ScreenTransitionSingleFocusSoft.") + name] = [state, transitionState, step](R r) {
            auto tr = Kept(state->transitions, r.id, false);
            ((*tr->component).*step)();
            return transitionState(*tr);
        };
    c["ScreenTransitionSingleFocusSoft.SetEnabled"] = [state, transitionState](R r) {
        auto tr = Kept(state->transitions, r.id, false);
        // Switches the component itself on or off; the animator's own enabled flag is reported
        // separately in the answer.
        tr->component->SetEnabled(Args(r.args).Bool(0));
        return transitionState(*tr);
    };
    c["ScreenTransitionSingleFocusSoft.State"] = [state, transitionState](R r) {
        return transitionState(*Kept(state->transitions, r.id, false));
    };

    // Player graphics settings.
    c["PlayerGraphicsSetting.Init"] = [](R) {
        Scratch scratch;
        auto s = scratch.Make("setting")->AddComponent<PlayerGraphicsSetting>();
        s->Init();
        return Fields(*s);
    };
    c["PlayerGraphicsSetting.Load"] = [](R r) {
        Args a(r.args);
        // Clears the whole preference store, not just the setting's keys, so leftovers can't mix
        // with the request's values. It is cleared again before answering.
        PlayerPrefs::DeleteAll();
        if (a.Has(0))
            for (auto& [key, value] : a.Object(0).items()) PlayerPrefs::SetInt(key, value.get<int>());
        Scratch scratch;
        // The preferences are written before the component is added, because its fields are read
        // straight afterwards with no load step in between.
        auto s = scratch.Make("setting")->AddComponent<PlayerGraphicsSetting>();
        json out = Fields(*s);
        PlayerPrefs::DeleteAll();
        return out;
    };
    c["PlayerGraphicsSetting.Save"] = [](R r) {
        Args a(r.args);
        PlayerPrefs::DeleteAll();
        Scratch scratch;
        auto s = scratch.Make("setting")->AddComponent<PlayerGraphicsSetting>();
        // Fields not named in the request are saved with the values the component has over an
        // empty store.
        if (a.Has(0)) SetFields(*s, a.Object(0));
        s->Save();
        // Read back before the store is cleared; afterwards there would be nothing to report.
        json out = Stored(SettingKeys());
        PlayerPrefs::DeleteAll();
        return out;
    };
    c["PlayerGraphicsLogic.SetData"] = [](R r) {
        Args a(r.args);
        Scratch scratch;
        Screen::SetSize(a.Int(0), a.Int(1));
        auto camObject = scratch.Make("Main Camera");
        // Tagged so that a lookup of the main camera can find it. The camera data added below is
        // where the anti-aliasing in the answer is read from.
        camObject->SetTag("MainCamera");
        camObject->AddComponent<Camera>();
        auto data = camObject->AddComponent<AdditionalCameraData>();
        auto logic = scratch.Make("logic")->AddComponent<PlayerGraphicsLogic>();
        const json& calls = a.At(2);
        if (!calls.is_array()) throw BadRequest("argument 2 is a list of [frameRate, level, enableAA]");
        json out = json::array();
        // One logic object serves the whole list, so a call sees the screen size left by the one
        // before it. An answer row is added after each call, which shows the steps and not just
        // the end state.
        for (const json& call : calls) {
            // An entry is itself an argument list, for example [60, 1, true] for frame rate, level
            // and anti-aliasing.
            Args c3(call);
            logic->SetData(c3.Int(0), c3.Int(1), c3.Bool(2));
            out.push_back({{"width", Screen::Width()}, {"height", Screen::Height()}, {"fullScreen", Screen::FullScreen()},
                           {"frameRate", FrameRate::Target()}, {"antialiasing", static_cast<int>(data->antialiasing)},
                           {"antialiasingQuality", static_cast<int>(data->antialiasingQuality)}});
        }
        return out;
    };
    c["PlayerGraphicsUI.OnFrameRateButtonClick"] = [](R r) {
        Scratch scratch;
        Panel panel(scratch);
        // Sets the starting value, clicks once and reports the value and its label, so a full
        // cycle is checked by sending each value in turn.
        panel.setting->frameRate = Args(r.args).Int(0);
        panel.ui->OnFrameRateButtonClick();
        return json{{"frameRate", panel.setting->frameRate}, {"text", panel.ui->frameRateText->text}};
    };
    c["PlayerGraphicsUI.OnShaderLodClick"] = [](R r) {
        Scratch scratch;
        Panel panel(scratch);
        panel.setting->shaderLod = Args(r.args).Int(0);
        panel.ui->OnShaderLodClick();
        return json{{"shaderLod", panel.setting->shaderLod}, {"text", panel.ui->shaderLodText->text}};
    };
    c["PlayerGraphicsUI.OnResolutionLevelClick"] = [](R r) {
        Scratch scratch;
        Panel panel(scratch);
        // The level is given and answered as a number here; its readable form is the control's
        // text.
        panel.setting->resolutionLevel = static_cast<ResolutionLevel>(Args(r.args).Int(0));
        panel.ui->OnResolutionLevelClick();
        return json{{"resolutionLevel", static_cast<int>(panel.setting->resolutionLevel)},
                    {"text", panel.ui->resolutionLevelText->text}};
    };

}

// The names come out in the map's sorted order, not in the order of registration.
std::vector<std::string> Probe::CallNames() const {
    std::vector<std::string> names;
    for (const auto& [name, call] : m_calls) names.push_back(name);
    return names;
}

std::string Probe::Handle(const std::string& line) {
    // Exceptions thrown in here, from the checks or from the call itself, pass out to AnswerLine,
    // which produces the answer line.
    return Corvane::Probe::AnswerLine(line, [this](const std::string& call, const json& args, const json& id) {
        // A number as id is refused, while a missing one becomes an empty text. Calls that keep no
        // objects work without an id, and Kept turns the empty text down for those that do.
        if (!id.is_null() && !id.is_string()) throw BadRequest("\"id\" must be a text");
        auto it = m_calls.find(call);
        if (it == m_calls.end()) throw BadRequest("unknown call " + call);
        std::string idText = id.is_string() ? id.get<std::string>() : std::string();
        return it->second(Request{args, idText});
    });
}

}  // namespace Corvane::RenderProbe
