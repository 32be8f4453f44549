/*
 * Runs the custom post-processing chain on effects described in JSON. MakeEffect turns an effect's
 * name and parameters into a volume component, and Volumes keeps such components in the shared
 * VolumeManager for the length of one call, where the chain finds them. The handlers then list the
 * registered or active renderers, or draw the request's image as the scene through a
 * StandardRenderer and answer with the result. The chain is installed once at registration, ahead
 * of any render made here.
 */
#include <functional>
#include <memory>
#include <utility>

#include "platform/render/standard_renderer.h"
#include "render/custom_post_process.h"
#include "render/post_effect_collection.h"
#include "render/probe/probe_values.h"

namespace Corvane::RenderProbe {

namespace {

using Setter = std::function<void(VolumeComponent&, const json&)>;

// Left without a body on purpose of type checking: a parameter type with no specialization below
// breaks the build instead of being converted in some unintended way.
template <class V>
V ValueOf(const json& v);
template <>
float ValueOf<float>(const json& v) { return v.get<float>(); }
template <>
int ValueOf<int>(const json& v) { return v.get<int>(); }
template <>
bool ValueOf<bool>(const json& v) { return v.get<bool>(); }
template <>
Vector4 ValueOf<Vector4>(const json& v) {
    // The key "r" decides the form: {"r": 1, "g": 0, "b": 0, "a": 1} is read as a colour, anything
    // else must supply x, y, z and w. Both end as the same four numbers, so colour parameters and
    // plain vectors can share Vector4.
    if (v.contains("r")) {
        Color c = Args::ColorOf(v);
        return {c.r, c.g, c.b, c.a};
    }
    return {Args::Member(v, "x"), Args::Member(v, "y"), Args::Member(v, "z"), Args::Member(v, "w")};
}

// V is deduced from the member pointer and selects the matching ValueOf, so a table row needs just
// a name and a member. The setter casts to T without a check; it must be given a component of that
// type, which holds as long as a row's maker and parameters name the same class.
template <class T, class V>
std::pair<std::string, Setter> Param(const char* name, VolumeParameter<V> T::*member) {
    return {name, [member](VolumeComponent& c, const json& v) { (static_cast<T&>(c).*member).Override(ValueOf<V>(v)); }};
}

// A scene effect: how to make it and its parameters by name (textures are not taken).
struct SceneEffect {
    // Makes a new component per request, so overrides from one request don't reach the next.
    std::function<std::shared_ptr<VolumeComponent>()> make;
    std::map<std::string, Setter> params;
};

// Wraps make_shared in a common signature, which lets effects of different classes sit in one
// table.
template <class T>
std::function<std::shared_ptr<VolumeComponent>()> Maker() {
    return [] { return std::make_shared<T>(); };
}

// The table is built on first use and then kept. MakeEffect refuses names that aren't listed, so a
// parameter added to an effect class can't be set from a request until it has an entry here.
const std::map<std::string, SceneEffect>& SceneEffects() {
    static const std::map<std::string, SceneEffect> effects = {
        {"DepthFog",
         {Maker<DepthFog>(),
          {Param("fogStrength", &DepthFog::fogStrength), Param("fogColor", &DepthFog::fogColor),
           Param("fogHeightScale", &DepthFog::fogHeightScale), Param("fogEnableDistance", &DepthFog::fogEnableDistance),
           Param("fogEnableDistanceArea", &DepthFog::fogEnableDistanceArea),
           Param("fogBaseLevel", &DepthFog::fogBaseLevel)}}},
        {"CloudShadow",
         {Maker<CloudShadow>(),
          {Param("shadowStrength", &CloudShadow::shadowStrength),
           Param("shadowForLightDirection", &CloudShadow::shadowForLightDirection),
           Param("cloudScale", &CloudShadow::cloudScale), Param("shadowColor", &CloudShadow::shadowColor),
           Param("shadowCutoffMin", &CloudShadow::shadowCutoffMin),
           Param("shadowCutoffMax", &CloudShadow::shadowCutoffMax), Param("maxDistance", &CloudShadow::maxDistance),
           Param("windSpeedDirection", &CloudShadow::windSpeedDirection),
           Param("cloudHeight", &CloudShadow::cloudHeight)}}},
        {"RainRippel",
         {Maker<RainRippel>(),
          {Param("rainIntensity", &RainRippel::rainIntensity),
           Param("rainEnableDistance", &RainRippel::rainEnableDistance),
           Param("rippleStrength", &RainRippel::rippleStrength), Param("rippleSize", &RainRippel::rippleSize),
           Param("rippleFrequency", &RainRippel::rippleFrequency), Param("rippleBias", &RainRippel::rippleBias),
           Param("flowStrength", &RainRippel::flowStrength), Param("flowSpeed", &RainRippel::flowSpeed)}}},
        {"SurfaceSnow",
         {Maker<SurfaceSnow>(),
          {Param("snowStrength", &SurfaceSnow::snowStrength), Param("snowBias", &SurfaceSnow::snowBias),
           Param("snowSize", &SurfaceSnow::snowSize), Param("debugValue", &SurfaceSnow::debugValue),
           Param("sampleOffset", &SurfaceSnow::sampleOffset), Param("blurInt", &SurfaceSnow::blurInt)}}},
        {"BulletTime",
         {Maker<BulletTime>(),
          {Param("bulletTimeEnable", &BulletTime::bulletTimeEnable),
           Param("bulletTimesTime", &BulletTime::bulletTimesTime),
           Param("bulletTimesBloomSpeed", &BulletTime::bulletTimesBloomSpeed),
           Param("bulletTimeRadialBlurPower", &BulletTime::bulletTimeRadialBlurPower),
           Param("bulletTimeRadialBlurQuality", &BulletTime::bulletTimeRadialBlurQuality),
           Param("bulletTimeColor", &BulletTime::bulletTimeColor)}}},
        {"RaderWave",
         {Maker<RaderWave>(),
          {Param("raderWaveStrenght", &RaderWave::raderWaveStrenght),
           Param("raderWaveColor", &RaderWave::raderWaveColor), Param("raderAreaColor", &RaderWave::raderAreaColor),
           Param("raderWaveWidth", &RaderWave::raderWaveWidth), Param("raderWaveSpeed", &RaderWave::raderWaveSpeed),
           Param("raderWaveTime", &RaderWave::raderWaveTime)}}},
        {"ScreenBinarization", {Maker<ScreenBinarization>(), {Param("intensity", &ScreenBinarization::intensity)}}},
    };
    return effects;
}

// Bridges a run-time row number to a template argument. The pack expands into one factory per N,
// in order, so element 0 makes CollectionEffect<0>, element 1 makes CollectionEffect<1>, and the
// list can be indexed with a CollectionIndex.
template <int... N>
std::vector<std::function<std::shared_ptr<CollectionSetting>()>> CollectionMakers(std::integer_sequence<int, N...>) {
    return {[] { return std::shared_ptr<CollectionSetting>(std::make_shared<CollectionEffect<N>>()); }...};
}

// Looks the name up among the scene effects first and then among the collection's rows, so a name
// present in both would give the scene effect. Parameters that aren't mentioned stay at their
// defaults and are not overridden; an unknown effect or parameter ends in BadRequest.
std::shared_ptr<VolumeComponent> MakeEffect(const json& o) {
    if (!o.is_object() || !o.contains("effect") || !o["effect"].is_string())
        throw BadRequest("an effect is {\"effect\": name, \"params\": {...}}");
    const std::string name = o["effect"].get<std::string>();
    const json& params = o.contains("params") ? o["params"] : json::object();
    if (auto it = SceneEffects().find(name); it != SceneEffects().end()) {
        auto c = it->second.make();
        for (auto& [p, v] : params.items()) {
            auto s = it->second.params.find(p);
            if (s == it->second.params.end()) throw BadRequest(name + " has no parameter " + p);
            s->second(*c, v);
        }
        return c;
    }
    // One factory per row, so the index found by the name search below is valid in both lists.
    static const auto makers = CollectionMakers(std::make_integer_sequence<int, CollectionCount>{});
    for (int i = 0; i < CollectionCount; ++i) {
        if (name != CollectionEffects()[static_cast<std::size_t>(i)].name) continue;
        auto c = makers[static_cast<std::size_t>(i)]();
        for (auto& [p, v] : params.items()) {
            const CollectionParam* param = nullptr;
            // The row is searched for the parameter's kind because the typed accessors match on
            // name and kind together: asking Float() for an Int parameter throws.
            for (auto& q : c->Info().params)
                if (p == q.name) param = &q;
            if (!param) throw BadRequest(name + " has no parameter " + p);
            // The kind also fixes which JSON type is accepted; a text given for a Float makes
            // get<float>() throw.
            switch (param->kind) {
                case CollectionParam::Kind::Float: c->Float(p).Override(v.get<float>()); break;
                case CollectionParam::Kind::Int: c->Int(p).Override(v.get<int>()); break;
                case CollectionParam::Kind::Bool: c->Bool(p).Override(v.get<bool>()); break;
                case CollectionParam::Kind::Color: c->Color(p).Override(ValueOf<Vector4>(v)); break;
            }
        }
        return c;
    }
    throw BadRequest("unknown effect " + name);
}

// The effects' volumes, one per effect, removed when the call returns.
class Volumes {
public:
    // Works in two steps: the whole list is parsed before the first volume is added. A constructor
    // that throws gets no destructor call, so if the third of three effects is bad, the first two
    // must not be in the manager yet.
    explicit Volumes(const json& effects) {
        if (!effects.is_array()) throw BadRequest("effects are a list");
        for (const json& e : effects) {
            auto vol = std::make_shared<Volume>();
            // Effects without a "priority" share 0.
            vol->priority = e.value("priority", 0);
            vol->components.push_back(MakeEffect(e));
            m_volumes.push_back(vol);
        }
        for (auto& v : m_volumes) VolumeManager::Instance().Add(v);
    }
    // Runs on normal return and on an exception alike, so a failed render doesn't leave its
    // effects active for the next call.
    ~Volumes() {
        for (auto& v : m_volumes) VolumeManager::Instance().Remove(v);
    }

private:
    std::vector<std::shared_ptr<Volume>> m_volumes;
};

// Keeps the list's order, so the answer also shows the order of the renderers.
json Names(const CustomPostProcess::RendererList& list) {
    json out = json::array();
    for (auto& r : list) out.push_back(r->TypeName());
    return out;
}

}  // namespace

void RegisterPostProcessCalls(std::map<std::string, Probe::Call>& c) {
    using R = const Probe::Request&;
    // Must come before any handler here builds a StandardRenderer and asks it for its custom
    // chain.
    InstallCustomPostProcess();

    c["CustomPostProcess.Registrations"] = [](R) {
        // A separate host serves the listing, so no camera or render is needed. The names are
        // copied out before Cleanup.
        CustomPostProcess host;
        json out = json::array();
        for (auto& r : host.Registered()) out.push_back(r->TypeName());
        host.Cleanup();
        return out;
    };
    c["CustomPostProcess.GetAcitvePostProcessingRenderers"] = [](R r) {
        Args a(r.args);
        // Declared before the host, so it is destroyed after it: the effects stay registered for
        // as long as the host exists.
        Volumes volumes(a.Has(0) ? a.At(0) : json::array());
        CustomPostProcess host;
        json out = Names(host.GetAcitvePostProcessingRenderers());
        host.Cleanup();
        return out;
    };
    c["CustomPostProcess.Render"] = [](R r) {
        Args a(r.args);
        static const int sceneTex = Shader::PropertyToID("_SceneTex");
        Image scene = a.Img(0);
        Volumes volumes(a.Has(1) ? a.At(1) : json::array());
        auto shader = Shader::Register(
            "Probe/Scene", {ShaderPass{"Scene", {{"LightMode", "Forward"}}, BlendMode::Opaque, [](const PassInputs& in) {
                                           // The pixel function looks the image up by position, so
                                           // with output and scene of equal size the scene arrives
                                           // unscaled. Without a texture it gives transparent
                                           // black.
                                           const Image* img = in.GetImage(sceneTex);
                                           return PixelFunction([img](double u, double v) {
                                               return img ? img->SamplePoint(u, v) : Vector4{};
                                           });
                                       }}});
        auto tex = std::make_shared<Texture2D>(scene, TextureFormat::RGBAFloat);
        RendererItem item;
        item.material = std::make_shared<Material>(shader);
        item.material->SetTexture(sceneTex, Ref<Texture>(std::static_pointer_cast<Texture>(tex)));
        RenderingData data;
        data.cameraData = {"Main Camera", scene.Width(), scene.Height(), 1, true};
        data.renderers.push_back(item);
        int savedW = Screen::Width(), savedH = Screen::Height();
        // The screen size is global and is matched to the image for this render; the old size is
        // put back after the renderer is gone.
        Screen::SetSize(scene.Width(), scene.Height());
        auto output = RenderTexture::Create(scene.Width(), scene.Height());
        ScriptableRenderContext ctx(output, 4);
        json active;
        {
            // The inner block ends the renderer's life before the screen size is restored and the
            // output is read.
            StandardRenderer renderer;
            renderer.Render(ctx, data);
            // The cast gives null when the installed chain is of another type, and "active" is
            // then an empty list. The chain is reached through the renderer, so its names are
            // taken while the renderer still exists.
            auto* chain = dynamic_cast<CustomPostProcess*>(renderer.MainPostProcess()->CustomChain());
            active = chain ? Names(chain->GetAcitvePostProcessingRenderers()) : json::array();
        }
        Screen::SetSize(savedW, savedH);
        // The pixels are turned into JSON before the target is released.
        json out = {{"image", J(output->Pixels())}, {"active", active}, {"log", Log(ctx)}};
        output->Release();
        return out;
    };
    c["VolumeUtility.RandomColor"] = [](R) { return J(VolumeUtility::RandomColor()); };
    c["VolumeUtility.GetRandomLerpColor"] = [](R) { return J(VolumeUtility::GetRandomLerpColor()); };
    c["VolumeUtility.Reset"] = [](R) {
        VolumeUtility::Reset();
        return json();
    };
}

}  // namespace Corvane::RenderProbe
