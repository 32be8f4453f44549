// The probe's calls for components: animators and the timeline director,
// UI widgets, sprite and line renderers, small value helpers, UI objects and
// the resource facade.
#include <functional>

#include "helpers/engine/callback_extension.h"
#include "helpers/engine/component_extensions.h"
#include "helpers/engine/extension_probe/engine_probe_objects.h"
#include "helpers/engine/math_util.h"
#include "helpers/engine/resource_helper.h"
#include "helpers/engine/scene_object_extension.h"
#include "resources/asset.h"
#include "resources/resource_clock.h"

namespace Corvane::Probe::EngineCalls {

namespace {

using Runtime::Asset;

// Counts its state's entries and exits; added to a state with "behaviour": true.
class ProbeBehaviour : public StateMachineBehaviour {
public:
    // Keeps the hash of the state entered last. It isn't cleared on exit, so it tells where the
    // animator last went in, not whether it is still there.
    void OnStateEnter(Animator&, const AnimatorStateInfo& info, int) override {
        ++enters;
        lastState = info.shortNameHash;
    }
    void OnStateExit(Animator&, const AnimatorStateInfo&, int) override { ++exits; }
    // All three start at 0, so lastState has a meaning only once enters is above 0.
    int enters = 0, exits = 0, lastState = 0;
};

// Accepts the type's name or its number. Names must match exactly, so "float" is refused while
// "Float" and the number of that kind both pass.
AnimatorControllerParameterType ParameterType(const json& v) {
    static const std::pair<const char*, AnimatorControllerParameterType> kinds[] = {
        {"Float", AnimatorControllerParameterType::Float},
        {"Int", AnimatorControllerParameterType::Int},
        {"Bool", AnimatorControllerParameterType::Bool},
        {"Trigger", AnimatorControllerParameterType::Trigger},
    };
    // Comparing a JSON value with one of another type gives false and doesn't throw, so both tests
    // can run on any input. Whatever matches no row falls through to the error.
    for (const auto& [name, kind] : kinds)
        if (v == name || v == static_cast<int>(kind)) return kind;
    throw BadRequest("a parameter type is \"Float\", \"Int\", \"Bool\" or \"Trigger\" (or 1, 3, 4, 9)");
}

// Answers name, type and present value of the animator's parameters, in the animator's order.
// Setting and resetting calls use it as their answer, so a caller sees side effects on other
// parameters too.
json Parameters(const Animator& an) {
    json out = json::array();
    for (const AnimatorControllerParameter& p : an.Parameters()) {
        json value;
        // The declared type picks the getter. A trigger has no value of its own, so it reports
        // whether it is set at the moment.
        switch (p.type) {
            case AnimatorControllerParameterType::Float: value = an.GetFloat(p.name); break;
            case AnimatorControllerParameterType::Int: value = an.GetInteger(p.name); break;
            case AnimatorControllerParameterType::Bool: value = an.GetBool(p.name); break;
            case AnimatorControllerParameterType::Trigger: value = an.IsTriggerSet(p.name); break;
        }
        out.push_back({{"name", p.name}, {"type", static_cast<int>(p.type)}, {"value", value}});
    }
    return out;
}

// Describes a component by what it can be cast to. The tests are separate ifs and not a chain, so
// a component that passes several casts collects the fields of each one; a kind with no test here
// answers just its name and enabled flag.
json ComponentState(const Component& c) {
    json s{{"name", c.Name()}, {"enabled", c.Enabled()}};
    if (auto* g = dynamic_cast<const Graphic*>(&c)) s["color"] = Out(g->color);
    if (auto* i = dynamic_cast<const UIImage*>(&c)) s["fillAmount"] = i->fillAmount;
    if (auto* e = dynamic_cast<const Selectable*>(&c)) {
        s["transition"] = static_cast<int>(e->transition);
        s["interactable"] = e->interactable;
    }
    if (auto* t = dynamic_cast<const Toggle*>(&c)) {
        s["isOn"] = t->IsOn();
        s["listeners"] = t->onValueChanged.ListenerCount();
    }
    if (auto* r = dynamic_cast<const SpriteRenderer*>(&c)) s["color"] = Out(r->color);
    if (auto* l = dynamic_cast<const LineRenderer*>(&c)) {
        json points = json::array();
        for (int k = 0; k < l->PositionCount(); ++k) points.push_back(Out(l->GetPosition(k)));
        s["positions"] = points;
    }
    return s;
}

// Describes what a track is bound to, with a handle that can be used in later calls. Null stands
// for no binding.
json BindingOut(Objects& o, const Ref<EngineObject>& b) {
    if (!b) return nullptr;
    if (auto go = b.As<SceneObject>())
        return {{"kind", "object"}, {"name", go->Name()}, {"transform", o.HandleOf(go->GetTransform())}};
    // Must come before the Component test: a transform is a component too and would otherwise be
    // reported as kind "component".
    if (auto t = b.As<Transform>()) return {{"kind", "transform"}, {"name", t->Name()}, {"transform", o.HandleOf(t)}};
    if (auto c = b.As<Component>()) return {{"kind", "component"}, {"name", c->Name()}, {"component", o.HandleOf(c)}};
    return {{"kind", "other"}, {"name", b->Name()}};
}

// Lists the outputs of the director's playable asset with their bindings; a director without an
// asset gives an empty array.
json Bindings(Objects& o, const PlayableDirector& d) {
    json out = json::array();
    if (!d.GetPlayableAsset()) return out;
    // Bindings are looked up by source object, so an output without a source has nothing to look
    // up and answers null. An output with a source that isn't bound looks the same.
    for (const PlayableBinding& p : d.GetPlayableAsset()->Outputs())
        out.push_back({{"streamName", p.streamName},
                       {"binding", p.sourceObject ? BindingOut(o, d.GetGenericBinding(p.sourceObject.get())) : json(nullptr)}});
    return out;
}

// Reads the reference count without loading or caching anything, as find adds no entry. Null means
// the path isn't cached, while 0 means it is cached and nobody holds it.
json ReferencesOf(std::string_view path) {
    auto it = Asset::Cache.find(path);
    return it == Asset::Cache.end() ? json(nullptr) : json(it->second->ReferenceCount());
}

}  // namespace

// Registers the component, timeline, value, UI and resource calls on the table it is given. That
// table must be the one the transform calls use, because most calls here begin with a handle made
// there.
void AddComponentCalls(Probe& probe, const std::shared_ptr<Objects>& o) {
    auto add = [&probe](const char* name, Probe::Call c) { probe.Add(name, std::move(c)); };
    // For the listeners put on toggles. The table holds the toggles, and a toggle holds its
    // listeners, so a listener owning the table would close a cycle and neither would be freed.
    std::weak_ptr<Objects> weak = o;
    // Wraps a handle nested inside an argument in a one-element array, because the table's lookups
    // take an argument array and an index. Callers below therefore pass index 0.
    auto handle = [](const json& v) { return json::array({v}); };

    // Components on a transform's object.
    add("Component.Add", [o](const json& a) {
        using Adder = Ref<Component> (*)(const Ref<SceneObject>&);
        // Plain function pointers are enough, since the lambdas capture nothing. A new kind needs
        // one row here; RectTransform is handled apart because it gives back an existing handle.
        static const std::pair<const char*, Adder> kinds[] = {
            {"MeshRenderer", &AddMeshRenderer},
            {"SpriteRenderer", [](const Ref<SceneObject>& g) -> Ref<Component> { return g->AddComponent<SpriteRenderer>(); }},
            {"LineRenderer", [](const Ref<SceneObject>& g) -> Ref<Component> { return g->AddComponent<LineRenderer>(); }},
            {"Graphic", [](const Ref<SceneObject>& g) -> Ref<Component> { return g->AddComponent<Graphic>(); }},
            {"UIImage", [](const Ref<SceneObject>& g) -> Ref<Component> { return g->AddComponent<UIImage>(); }},
            {"Selectable", [](const Ref<SceneObject>& g) -> Ref<Component> { return g->AddComponent<Selectable>(); }},
            {"Toggle", [](const Ref<SceneObject>& g) -> Ref<Component> { return g->AddComponent<Toggle>(); }},
            {"PlayableDirector", [](const Ref<SceneObject>& g) -> Ref<Component> { return g->AddComponent<PlayableDirector>(); }},
        };
        const std::string kind = Str(a, 1);
        Ref<SceneObject> go = o->Go(a, 0);
        if (kind == "RectTransform") {
            // Replaces the plain transform: the handle now names the rectangle transform.
            go->AddComponent<RectTransform>();
            // The object's transform is fetched again after the component was added, as
            // go->GetTransform() now gives another one. The handle's number doesn't change: called
            // with 7, this answers 7, and handles held by the caller stay usable.
            o->transforms[Int(a, 0)] = go->GetTransform();
            return json(Int(a, 0));
        }
        for (const auto& [name, adder] : kinds)
            if (kind == name) return json(o->HandleOf(adder(go)));
        throw BadRequest("unknown component kind " + kind);
    });
    add("Component.Get", [o](const json& a) { return ComponentState(*o->Any(a, 0)); });
    add("LineRenderer.SetPositions", [o](const json& a) {
        auto line = o->Comp<LineRenderer>(a, 0, "a line renderer");
        const json& points = Arg(a, 1);
        if (!points.is_array()) throw BadRequest("argument 1 must be an array of points");
        // The count is set first so that the indexes written below exist. It also drops surplus
        // points: giving three points to a line of five leaves three.
        line->SetPositionCount(static_cast<int>(points.size()));
        for (std::size_t k = 0; k < points.size(); ++k) line->SetPosition(static_cast<int>(k), V3(points[k]));
        return ComponentState(*line);
    });
    add("Toggle.SetIsOn", [o](const json& a) {
        // The event log is common to all toggles and keeps growing, so its length is noted first
        // and the answer holds just what this change added. With 4 events before and 6 after,
        // entries 4 and 5 are answered. A toggle without a listener from
        // ToggleExtension.RegOnValueChangedEvent logs nothing.
        const std::size_t before = o->toggleEvents.size();
        o->Comp<Toggle>(a, 0, "a toggle")->SetIsOn(Bool(a, 1));
        json heard = json::array();
        for (std::size_t k = before; k < o->toggleEvents.size(); ++k) heard.push_back(o->toggleEvents[k]);
        return heard;
    });
    add("Input.SetMousePosition", [](const json& a) {
        Input::Internal::SetMousePosition(V3(Arg(a, 0)));
        return json(nullptr);
    });

    // Animators.
    add("Animator.Create", [o](const json& a) {
        // Builds a controller of its own for this animator from the options, so two animators made
        // from equal options share no states or parameters.
        const json opt = Has(a, 1) ? Arg(a, 1) : json::object();
        auto controller = std::make_shared<AnimatorController>();
        for (const json& l : opt.value("layers", json::array())) {
            AnimatorControllerLayer& layer = controller->AddLayer(l.value("name", "Base Layer"));
            for (const json& st : l.value("states", json::array())) {
                AnimatorState& state = layer.AddState(st.value("name", ""));
                // A missing or null "clip" leaves the state without a motion. With a clip, the
                // length falls back to 1 and the motion doesn't loop unless asked to.
                if (st.contains("clip") && !st["clip"].is_null())
                    state.SetMotion(std::make_shared<AnimationClip>(st["clip"].get<std::string>(), Member(st, "length", 1)),
                                    st.value("loop", false));
                // Every state that asks for it gets its own counter, so entries aren't added up
                // across states.
                if (st.value("behaviour", false)) state.AddBehaviour(std::make_shared<ProbeBehaviour>());
            }
            // The default is the position of a state in the "states" list, so it is set after the
            // states were added; 0 picks the first.
            layer.defaultState = l.value("default", 0);
        }
        for (const json& p : opt.value("parameters", json::array())) {
            AnimatorControllerParameter param{p.value("name", ""), ParameterType(p.value("type", json("Float")))};
            if (p.contains("default")) {
                const json& d = p["default"];
                // The default's JSON type decides which fields are filled, whatever the
                // parameter's type. The float test is a separate if: 2 sets both defaultInt 2 and
                // defaultFloat 2.0, so a Float parameter can take a whole number, while 2.5 sets
                // the float alone and true the bool alone.
                if (d.is_boolean()) param.defaultBool = d.get<bool>();
                else if (d.is_number_integer()) param.defaultInt = d.get<int>();
                if (d.is_number()) param.defaultFloat = d.get<float>();
            }
            controller->AddParameter(param);
        }
        auto animator = o->Go(a, 0)->AddComponent<Animator>();
        // Assigned last, once layers and parameters are complete, so the animator takes over a
        // finished controller.
        animator->SetRuntimeAnimatorController(controller);
        return json(o->HandleOf(Ref<Component>(animator)));
    });
    // Shared lookup for the animator calls below. They copy it, and with it the shared_ptr to the
    // table.
    auto animator = [o](const json& a) { return o->Comp<Animator>(a, 0, "an animator"); };
    add("Animator.Play", [animator](const json& a) {
        auto an = animator(a);
        // Layer -1 is passed when the caller names none. The answered state is read right after
        // Play, with no frame step in between.
        an->Play(Str(a, 1), Has(a, 2) ? static_cast<int>(Int(a, 2)) : -1);
        return json(an->CurrentState());
    });
    add("Animator.SetParameter", [animator](const json& a) {
        auto an = animator(a);
        const std::string name = Str(a, 1);
        // The loop doesn't stop at a match, so if a name occurs twice the last entry decides the
        // type. An unknown name is refused here and reaches no setter.
        const AnimatorControllerParameter* found = nullptr;
        for (const auto& p : an->Parameters())
            if (p.name == name) found = &p;
        if (!found) throw BadRequest("the animator has no parameter " + name);
        // The declared type decides how argument 2 is read, so the caller needs no type of their
        // own. For a trigger, true sets it and false resets it.
        switch (found->type) {
            case AnimatorControllerParameterType::Float: an->SetFloat(name, F(a, 2)); break;
            case AnimatorControllerParameterType::Int: an->SetInteger(name, static_cast<int>(Int(a, 2))); break;
            case AnimatorControllerParameterType::Bool: an->SetBool(name, Bool(a, 2)); break;
            case AnimatorControllerParameterType::Trigger:
                if (Bool(a, 2)) an->SetTrigger(name);
                else an->ResetTrigger(name);
                break;
        }
        return Parameters(*an);
    });
    add("Animator.Parameters", [animator](const json& a) { return Parameters(*animator(a)); });
    add("AnimatorExtension.ResetParams", [animator](const json& a) {
        auto an = animator(a);
        AnimatorExtension::ResetParams(an);
        return Parameters(*an);
    });
    add("AnimatorExtension.GetCurrentAnimatorName",
        [animator](const json& a) { return json(AnimatorExtension::GetCurrentAnimatorName(animator(a))); });
    add("AnimatorExtension.GetCurrentAnimatorNameHash",
        [animator](const json& a) { return json(AnimatorExtension::GetCurrentAnimatorNameHash(animator(a))); });
    // Answers the counters as they stand, null if the animator has no ProbeBehaviour. They aren't
    // cleared by reading, so a test compares two answers to see what happened in between.
    add("AnimatorExtension.GetBehaviour", [animator](const json& a) {
        auto b = AnimatorExtension::GetBehaviour<ProbeBehaviour>(animator(a));
        return b ? json{{"enters", b->enters}, {"exits", b->exits}, {"lastState", b->lastState}} : json(nullptr);
    });
    // Takes the parameter's position as its index, the same position it has in the
    // Animator.Parameters answer.
    add("AnimatorParameterExtension.GetName", [animator](const json& a) {
        return json(AnimatorParameterExtension::GetName(animator(a)->GetParameter(static_cast<int>(Int(a, 1)))));
    });

    // Timelines and the director.
    add("Timeline.Create", [o](const json& a) {
        // "tracks" become outputs with a source object, which can be bound; "sourceless" ones have
        // none, so they show a null binding and Director.SetGenericBinding refuses them.
        const json opt = Has(a, 0) ? Arg(a, 0) : json::object();
        auto timeline = std::make_shared<TimelineAsset>();
        timeline->SetName(opt.value("name", "Timeline"));
        for (const json& t : opt.value("tracks", json::array())) timeline->AddTrack(t.get<std::string>());
        for (const json& t : opt.value("sourceless", json::array())) timeline->AddOutputWithoutSource(t.get<std::string>());
        if (opt.contains("path")) {
            // As if a bundle had loaded it: a cached record holding no reference.
            const std::string path = opt["path"].get<std::string>();
            auto record = Runtime::BundledAsset::Creator()();
            record->SetPath(path);
            record->asset = Ref<EngineObject>(std::static_pointer_cast<EngineObject>(timeline));
            // Replaces a record already cached under this path, so creating two timelines with one
            // path leaves the second to be found. The cache is static and not part of the handle
            // table, so the record outlasts this call and the probe's own objects.
            Asset::Cache.insert_or_assign(path, record);
        }
        o->timelines[o->next] = timeline;
        return json(o->next++);
    });
    auto director = [o](const json& a) { return o->Comp<PlayableDirector>(a, 0, "a director"); };
    add("Director.SetPlayableAsset", [o, director](const json& a) {
        auto d = director(a);
        // Without a timeline the asset is set to null, after which the answer is an empty array.
        d->SetPlayableAsset(Has(a, 1) ? Objects::Find(o->timelines, a, 1, "timeline") : nullptr);
        return Bindings(*o, *d);
    });
    add("Director.SetGenericBinding", [o, director, handle](const json& a) {
        auto d = director(a);
        if (!d->GetPlayableAsset()) throw BadRequest("the director has no playable asset");
        const auto outputs = d->GetPlayableAsset()->Outputs();
        const long long i = Int(a, 1);
        // The bounds are checked before the index is used, negative values first because the cast
        // to size_t would turn -1 into a huge number. The source is needed as well, since the
        // binding is stored under it.
        if (i < 0 || static_cast<std::size_t>(i) >= outputs.size() || !outputs[static_cast<std::size_t>(i)].sourceObject)
            throw BadRequest("no output " + std::to_string(i) + " with a source");
        // Stays null when no third argument is given, and that null is then set as the binding.
        Ref<EngineObject> value;
        if (Has(a, 2)) {
            const json& b = Arg(a, 2);
            // "object" and "transform" both take a transform handle but bind different things:
            // {"object": 5} binds the scene object that transform 5 sits on, {"transform": 5} the
            // transform itself. "component" takes a component handle. If several keys are present,
            // the first one tested wins.
            if (b.contains("object")) value = Ref<EngineObject>(o->Go(handle(b["object"]), 0));
            else if (b.contains("transform")) value = Ref<EngineObject>(o->TRef(handle(b["transform"]), 0));
            else if (b.contains("component")) value = Ref<EngineObject>(o->Any(handle(b["component"]), 0));
            else throw BadRequest("a binding is {\"object\": T}, {\"transform\": T}, {\"component\": C} or null");
        }
        d->SetGenericBinding(outputs[static_cast<std::size_t>(i)].sourceObject, value);
        return Bindings(*o, *d);
    });
    add("Director.Bindings", [o, director](const json& a) { return Bindings(*o, *director(a)); });
    add("TimelineDirectorExtension.SetBindings", [o, director, handle](const json& a) {
        auto d = director(a);
        const json& dic = Arg(a, 1);
        if (!dic.is_object()) throw BadRequest("argument 1 must be an object of names to transforms");
        OrderedDict<std::string, Ref<SceneObject>> goDic;
        // The JSON library keeps object keys sorted, so the ordered dictionary is filled in
        // alphabetical order and not in the order the caller wrote. A test that depends on entry
        // order must choose its names accordingly.
        for (const auto& [key, t] : dic.items()) goDic.Add(key, o->Go(handle(t), 0));
        TimelineDirectorExtension::SetBindings(d, goDic);
        return Bindings(*o, *d);
    });
    add("TimelineDirectorExtension.SetPlayable", [director](const json& a) {
        auto d = director(a);
        const std::string path = Str(a, 1);
        TimelineDirectorExtension::SetPlayable(d, path);
        const auto& asset = d->GetPlayableAsset();
        // The count is read after the helper has run. A timeline cached by Timeline.Create starts
        // without a reference, so the number shows what SetPlayable took. A null "playable" means
        // the director has no asset.
        return json{{"playable", asset ? json(asset->Name()) : json(nullptr)}, {"references", ReferencesOf(path)}};
    });
    add("Asset.Load", [](const json& a) {
        const std::string path = Str(a, 0);
        // Loads first and counts afterwards, so the answer includes whatever this load did to the
        // count; Asset.ReferenceCount reads the same figure without loading.
        Asset::Load(path, nullptr);
        return ReferencesOf(path);
    });
    add("Asset.ReferenceCount", [](const json& a) { return ReferencesOf(Str(a, 0)); });

    // UI widgets and renderers.
    add("GraphicExtension.ColorAlpha",
        [o](const json& a) { return Out(GraphicExtension::ColorAlpha(o->Comp<Graphic>(a, 0, "a graphic"), F(a, 1))->color); });
    // The colour is read from what the helper returns, here as in the neighbouring calls, so the
    // answer covers both the change and the returned reference.
    add("SpriteRendererExtension.ColorAlpha", [o](const json& a) {
        return Out(SpriteRendererExtension::ColorAlpha(o->Comp<SpriteRenderer>(a, 0, "a sprite renderer"), F(a, 1))->color);
    });
    add("SpriteRendererExtension.GetAlpha", [o](const json& a) {
        return json(SpriteRendererExtension::GetAlpha(o->Comp<SpriteRenderer>(a, 0, "a sprite renderer")));
    });
    add("ImageExtension.FillAmount", [o](const json& a) {
        return json(ImageExtension::FillAmount(o->Comp<UIImage>(a, 0, "a UI image"), F(a, 1))->fillAmount);
    });
    add("ToggleExtension.RegOnValueChangedEvent", [o, weak](const json& a) {
        auto toggle = o->Comp<Toggle>(a, 0, "a toggle");
        const long long h = Int(a, 0);
        // The listener keeps the handle's number and not the toggle, so it doesn't own the object
        // it is attached to. If the table is already gone, lock gives null and the event is
        // dropped.
        ToggleExtension::RegOnValueChangedEvent(toggle, [weak, h](bool on) {
            if (auto objects = weak.lock()) objects->toggleEvents.push_back({{"toggle", h}, {"value", on}});
        });
        return json(toggle->onValueChanged.ListenerCount());
    });
    using SelectableOp = Ref<Selectable> (*)(const Ref<Selectable>&);
    // One Selectable instantiation of each helper, all with the same signature, so a single loop
    // can register them.
    static const std::pair<const char*, SelectableOp> selectableOps[] = {
        {"SelectableExtension.CancalAllTransitions", &SelectableExtension::CancalAllTransitions<Selectable>},
        {"SelectableExtension.EnableInteract", &SelectableExtension::EnableInteract<Selectable>},
        {"SelectableExtension.DisableInteract", &SelectableExtension::DisableInteract<Selectable>},
    };
    for (const auto& [name, op] : selectableOps)
        add(name, [o, f = op](const json& a) { return ComponentState(*f(o->Comp<Selectable>(a, 0, "a selectable"))); });
    // Works on any component in the table, and answers the enabled flag of the component the
    // helper returns.
    add("BehaviourExtension.Enable", [o](const json& a) { return json(BehaviourExtension::Enable(o->Any(a, 0))->Enabled()); });
    add("BehaviourExtension.Disable", [o](const json& a) { return json(BehaviourExtension::Disable(o->Any(a, 0))->Enabled()); });
    add("LineRendererExtension.CopyPositionFrom", [o](const json& a) {
        auto line = o->Comp<LineRenderer>(a, 0, "a line renderer");
        // The first handle is the line that is written, the second the one it copies from. The
        // answer describes the first.
        LineRendererExtension::CopyPositionFrom(line, o->Comp<LineRenderer>(a, 1, "a line renderer"));
        return ComponentState(*line);
    });

    // Values.
    add("ColorExtension.HtmlStringToColorRef", [](const json& a) {
        // The second argument seeds the colour, so the answer shows what the helper leaves behind
        // when it doesn't write to it.
        Color c = Has(a, 1) ? ColorOf(Arg(a, 1)) : Color{};
        ColorExtension::HtmlStringToColorRef(Str(a, 0), c);
        return Out(c);
    });
    add("Color32Extension.EqualsTo", [](const json& a) {
        auto c32 = [](const json& c) {
            // Channels are narrowed to a byte, so they must lie between 0 and 255 and lose any
            // fraction: 127.9 becomes 127. Two colours that differ just in the fraction therefore
            // compare as equal.
            auto channel = [&](const char* k) { return static_cast<std::uint8_t>(Member(c, k)); };
            return Color32{channel("r"), channel("g"), channel("b"), channel("a")};
        };
        return json(Color32Extension::EqualsTo(c32(Arg(a, 0)), c32(Arg(a, 1))));
    });
    add("LightmapExtension.SetAmbientLightHTMLStringColor", [](const json& a) {
        // Changes a setting of the renderer and no object of the table, so it stays in force for
        // later calls. The answer is read back from there.
        LightmapExtension::SetAmbientLightHTMLStringColor(Str(a, 0));
        return Out(RenderSettings::AmbientLight());
    });
    add("InputExtension.GetMousePosition", [](const json&) {
        Vector2 p;
        InputExtension::GetMousePosition(p);
        return Out(p);
    });
    add("Vector2Extension.Set", [](const json& a) {
        Vector2Extension::Set(V2(Arg(a, 0)), V2(Arg(a, 1)));
        return json(nullptr);
    });
    add("EnginePhysics2DExtension.Raycast", [](const json&) {
        EnginePhysics2DExtension::Raycast();
        return json(nullptr);
    });
    add("EngineRaycastHit2DExtension.Clear", [](const json& a) {
        const json& h = Arg(a, 0);
        // Vectors left out start at zero, so a test needs to fill in just the fields it wants to
        // see cleared.
        auto v2 = [&](const char* k) { return h.contains(k) ? V2(h[k]) : Vector2{}; };
        RaycastHit2D hit{v2("centroid"), v2("point"), v2("normal"), Member(h, "distance"), Member(h, "fraction")};
        EngineRaycastHit2DExtension::Clear(hit);
        return json{{"centroid", Out(hit.centroid)}, {"point", Out(hit.point)}, {"normal", Out(hit.normal)},
                    {"distance", hit.distance}, {"fraction", hit.fraction}};
    });
    add("CallbackExtension.InvokeGracefully", [](const json& a) {
        // With false the std::function below stays empty, which tests how the helper treats a
        // callback that isn't there; "calls" then stays empty.
        const bool set = Bool(a, 0);
        const json args = Has(a, 1) ? Arg(a, 1) : json::array();
        json calls = json::array();
        bool invoked = false;
        if (!args.is_array() || args.size() > 2) throw BadRequest("the arguments are an array of 0, 1 or 2 values");
        // The number of values picks the overload. With a callback set and called once, [] logs
        // [[]], [1] logs [[1]] and [1, 2] logs [[1, 2]]. The callbacks write to locals by
        // reference, which works because they don't leave this call.
        if (args.empty()) {
            std::function<void()> f;
            if (set) f = [&] { calls.push_back(json::array()); };
            invoked = CallbackExtension::InvokeGracefully(f);
        } else if (args.size() == 1) {
            std::function<void(json)> f;
            if (set) f = [&](json t) { calls.push_back(json::array({t})); };
            invoked = CallbackExtension::InvokeGracefully<json>(f, args[0]);
        } else {
            std::function<void(json, json)> f;
            if (set) f = [&](json t, json k) { calls.push_back(json::array({t, k})); };
            invoked = CallbackExtension::InvokeGracefully<json, json>(f, args[0], args[1]);
        }
        return json{{"invoked", invoked}, {"calls", calls}};
    });

    // UI objects.
    add("UIComponentExtensions.SetDisplayName", [o](const json& a) {
        auto c = o->UIAs<UIComponent>(a, 0, "a component");
        UIComponentExtensions::SetDisplayName(*c, Str(a, 1));
        // The names are read from three places after the call: the component, its root container
        // and the container's scene object. The container may have no scene object, in which case
        // "object" is null.
        const auto& root = c->RootContainer();
        return json{{"component", c->name},
                    {"container", root->name},
                    {"object", root->gameObject ? json(root->gameObject->Name()) : json(nullptr)}};
    });
    add("UITextFieldExtensions.SetTextInt", [o](const json& a) {
        auto field = o->UIAs<UITextField>(a, 0, "a text field");
        UITextFieldExtensions::SetTextInt(*field, static_cast<int>(Int(a, 1)));
        return json(field->text);
    });

    // The resource facade.
    using namespace Runtime;
    add("TResources.SetResourceHelper", [o](const json& a) {
        // Without an argument the helper is cleared. It is held by TResources and not by the
        // table, so the choice applies to the resource calls that follow, on whatever handles.
        TResources::SetResourceHelper(Has(a, 0) ? o->Comp<ResourceHelperBase>(a, 0, "a resource helper").Lock() : nullptr);
        return json(nullptr);
    });
    add("TResources.Load", [o](const json& a) {
        // The type of the second argument selects the form: a string is an asset type name and
        // answers the asset's name, a number is a transform handle passed on to Load. Without it
        // the path is loaded alone. The last two answer a transform handle, or null if nothing was
        // loaded.
        if (Has(a, 1) && a[1].is_string())
            return WithAssetType(a[1].get<std::string>(),
                                 [&](auto* type) { return NameOrNull(TResources::Load<std::remove_pointer_t<decltype(type)>>(Str(a, 0))); });
        Ref<SceneObject> go = Has(a, 1) ? TResources::Load(Str(a, 0), o->TRef(a, 1)) : TResources::Load(Str(a, 0));
        return go ? json(o->HandleOf(go->GetTransform())) : json(nullptr);
    });
    add("TResources.LoadAsync", [o](const json& a) {
        // Kept in a shared log because the callbacks may run after this call; the answer then
        // holds what had arrived by the time LoadAsync returned, and an empty array means nothing
        // had yet.
        auto calls = std::make_shared<json>(json::array());
        if (Has(a, 1)) {
            WithAssetType(Str(a, 1), [&](auto* type) {
                using T = std::remove_pointer_t<decltype(type)>;
                TResources::LoadAsync<T>(Str(a, 0), [calls](const Ref<T>& r) { calls->push_back(NameOrNull(r)); },
                                         Has(a, 2) && Bool(a, 2));
                return json();
            });
            return *calls;
        }
        // Captures the table strongly, as the callback needs it to make a handle for the loaded
        // object.
        TResources::LoadAsync(Str(a, 0), [o, calls](const Ref<SceneObject>& go) {
            calls->push_back(go ? json(o->HandleOf(go->GetTransform())) : json(nullptr));
        });
        return *calls;
    });
    add("ResourceComponent.Create", [o](const json& a) {
        const json opt = Has(a, 0) ? Arg(a, 0) : json::object();
        Ref<SceneObject> go = SceneObject::Create("Resources");
        // The object stays inactive until the options are in place, so that activating it below
        // finds both fields filled in. Adding the component to an active object would let it start
        // with its defaults.
        go->SetActive(false);
        auto component = go->AddComponent<ResourceComponent>();
        if (opt.contains("typeName")) component->m_ResourceHelperTypeName = opt["typeName"].get<std::string>();
        if (opt.contains("custom"))
            component->m_CustomResourceHelper = o->Comp<ResourceHelperBase>(json::array({opt["custom"]}), 0, "a resource helper");
        go->SetActive(true);
        // Read after the activation, to report the helper now in use. The cast gives null if there
        // is no helper or if it isn't a component.
        auto helper = std::dynamic_pointer_cast<Component>(TResources::ResourceHelper());
        // typeid on the dereferenced pointer gives the helper's actual class and not Component. A
        // class that FindType doesn't know answers null.
        const TypeInfo* type = helper ? FindType(typeid(*helper)) : nullptr;
        // "component" is the handle of the object's transform, while "helper" is a component
        // handle; the two go to different lookups.
        return json{{"component", o->HandleOf(component->GetTransform())},
                    {"helper", helper ? json(o->HandleOf(Ref<Component>(helper))) : json(nullptr)},
                    {"helperType", type ? json(type->FullName) : json(nullptr)}};
    });
    add("Helper.CreateHelper", [o](const json& a) {
        Ref<ResourceHelperBase> custom = Has(a, 1) ? o->Comp<ResourceHelperBase>(a, 1, "a resource helper") : nullptr;
        Ref<ResourceHelperBase> made = Helper::CreateHelper<ResourceHelperBase>(
            Str(a, 0), custom, Has(a, 2) ? static_cast<int>(Int(a, 2)) : 0);
        if (!made) return json(nullptr);
        // "isCustom" compares identities: true means the helper passed in came back itself, false
        // that another one was made, which is also the answer when none was passed. "inScene"
        // tells whether the result sits in the scene.
        return json{{"component", o->HandleOf(Ref<Component>(made))},
                    {"name", made->Name()},
                    {"isCustom", made == custom},
                    {"inScene", EngineExtension::InScene(made->GetSceneObject())}};
    });
    add("LoadAssetCallbacks.Create", [](const json& a) {
        const json opt = Has(a, 0) ? Arg(a, 0) : json::object();
        LoadAssetSuccessCallback success;
        LoadAssetFailureCallback failure;
        LoadAssetUpdateCallback update;
        LoadAssetDependencyAssetCallback dependency;
        // Success is present unless turned off, the other three just when asked for. A function
        // left unset stays empty and is reported as false below.
        if (opt.value("success", true)) success = [](auto&&...) {};
        const bool f = opt.value("failure", false), u = opt.value("update", false), d = opt.value("dependency", false);
        if (f) failure = [](auto&&...) {};
        if (u) update = [](auto&&...) {};
        if (d) dependency = [](auto&&...) {};
        std::unique_ptr<LoadAssetCallbacks> c;
        // Picks the constructor by the callbacks asked for. The longest combination comes first,
        // because a test such as f && u also holds when all three are set and would lose the
        // dependency callback. For {"failure": true, "update": true} the first test fails on d and
        // the second one matches.
        if (f && u && d) c = std::make_unique<LoadAssetCallbacks>(success, failure, update, dependency);
        else if (f && u) c = std::make_unique<LoadAssetCallbacks>(success, failure, update);
        else if (f && d) c = std::make_unique<LoadAssetCallbacks>(success, failure, dependency);
        else if (u && d) throw BadRequest("no constructor takes the update and dependency callbacks without the failure one");
        else if (f) c = std::make_unique<LoadAssetCallbacks>(success, failure);
        else if (u) c = std::make_unique<LoadAssetCallbacks>(success, update);
        else if (d) c = std::make_unique<LoadAssetCallbacks>(success, dependency);
        else c = std::make_unique<LoadAssetCallbacks>(success);
        // Reports what the object holds after construction and not the options, so a callback put
        // in the wrong place by a constructor would show.
        return json{{"success", static_cast<bool>(c->GetLoadAssetSuccessCallback())},
                    {"failure", static_cast<bool>(c->GetLoadAssetFailureCallback())},
                    {"update", static_cast<bool>(c->GetLoadAssetUpdateCallback())},
                    {"dependency", static_cast<bool>(c->GetLoadAssetDependencyAssetCallback())}};
    });
    add("GameTickWatcher.ElapseTime", [](const json& a) {
        double now = Num(a, 0);
        const double later = Num(a, 1);
        // The clock reads a local variable, so time stands still until now is changed by hand and
        // the result doesn't depend on how fast the test runs.
        ResourceClock::SetSource([&now] { return now; });
        GameTickWatcher watcher;
        // The watcher is built while the clock shows the first time and asked once it shows the
        // second: for [10, 12.5] the clock moves by 2.5 between the two.
        now = later;
        const float elapsed = watcher.ElapseTime();
        // The source refers to the local now, so it has to be removed before returning, or a later
        // reading of the clock would use a variable that no longer exists.
        ResourceClock::SetSource({});
        return json(elapsed);
    });
}

}  // namespace Corvane::Probe::EngineCalls
