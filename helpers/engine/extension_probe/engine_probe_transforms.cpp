// The probe's calls for the transform, scene-object, engine and rectangle
// transform extensions that the first set leaves out.
#include "helpers/engine/extension_probe/engine_probe_objects.h"
#include "helpers/engine/scene_object_extension.h"
#include "helpers/engine/transform_extension.h"
#include "platform/ui/rect_transform.h"

namespace Corvane::Probe::EngineCalls {

namespace {

using TE = TransformExtension;
using EE = EngineExtension;
using SOE = SceneObjectExtension;
using TRef = Ref<Transform>;

// Finds the name by a linear search of a fixed table. The match is exact and case-sensitive, so
// "Ordinal" is accepted while "ordinal" ends in a BadRequest that repeats the name.
StringComparison ComparisonOf(const std::string& name) {
    static const std::pair<const char*, StringComparison> kinds[] = {
        {"CurrentCulture", StringComparison::CurrentCulture},
        {"CurrentCultureIgnoreCase", StringComparison::CurrentCultureIgnoreCase},
        {"InvariantCulture", StringComparison::InvariantCulture},
        {"InvariantCultureIgnoreCase", StringComparison::InvariantCultureIgnoreCase},
        {"Ordinal", StringComparison::Ordinal},
        {"OrdinalIgnoreCase", StringComparison::OrdinalIgnoreCase},
    };
    for (const auto& [n, k] : kinds)
        if (name == n) return k;
    throw BadRequest("unknown comparison " + name);
}

// Mixes two kinds of values: the anchors, pivot and sizeDelta are plain fields, while
// anchoredPosition and rect come from calls on the transform. Callers build this answer after
// their change, so both kinds describe the new state.
json RectState(const RectTransform& r) {
    return {{"anchoredPosition", Out(r.AnchoredPosition())}, {"sizeDelta", Out(r.sizeDelta)},
            {"anchorMin", Out(r.anchorMin)},  {"anchorMax", Out(r.anchorMax)},
            {"pivot", Out(r.pivot)},          {"rect", Out(r.GetRect())}};
}

// A setter without arguments. The handler answers with the state of the transform the function
// returns, not of the one looked up by handle, so a wrong return value shows in the answer.
struct Chain0 {
    const char* name;
    TRef (*f)(const TRef&);
};
// A setter taking one number. Table rows that give only two values leave map null, and the handler
// tests it before using the function form.
struct Chain1 {
    const char* name;
    TRef (*f)(const TRef&, float);
    // The form taking a setter function, where there is one.
    TRef (*map)(const TRef&, const std::function<float(float)>&) = nullptr;
};
// A setter that returns nothing, so its handler must hold on to the transform and read the state
// from it afterwards.
struct Setter {
    const char* name;
    void (*f)(const TRef&, float);
};
// A reader turned into JSON by its own row. The field is a plain function pointer, so the lambdas
// in the table must stay without captures.
struct Reader {
    const char* name;
    json (*f)(const TRef&);
};

}  // namespace

// Registers each call under its full name. The handlers capture o by value, so the shared Objects
// lives as long as any of them; probe is held by reference only in the local add helper, which is
// not used after this function returns.
void AddTransformCalls(Probe& probe, const std::shared_ptr<Objects>& o) {
    auto add = [&probe](const std::string& name, Probe::Call c) { probe.Add(name, std::move(c)); };
    // Looks up a rectangle transform in two steps with separate errors: an unknown handle fails
    // inside TRef, and a known transform of another kind fails the cast here. The handlers below
    // copy this lambda, and with it the shared Objects.
    auto rect = [o](const json& a, std::size_t i) {
        Ref<RectTransform> r = o->TRef(a, i).As<RectTransform>();
        if (!r) throw BadRequest("transform " + std::to_string(Int(a, i)) + " is not a rectangle transform");
        return r;
    };

    // Chainable setters; each answers the transform's state afterwards.
    static const Chain0 chain0[] = {
        {"AsRootTransform", &TE::AsRootTransform<Transform>},
        {"LocalIdentity", &TE::LocalIdentity<Transform>},
        {"Identity", &TE::Identity<Transform>},
        {"LocalPositionIdentity", &TE::LocalPositionIdentity<Transform>},
        {"LocalRotationIdentity", &TE::LocalRotationIdentity<Transform>},
        {"LocalScaleIdentity", &TE::LocalScaleIdentity<Transform>},
        {"PositionIdentity", &TE::PositionIdentity<Transform>},
        {"RotationIdentity", &TE::RotationIdentity<Transform>},
        {"AsLastSibling", &TE::AsLastSibling<Transform>},
        {"AsFirstSibling", &TE::AsFirstSibling<Transform>},
    };
    // The function pointer is copied into each handler, so nothing refers to the loop variable
    // once the loop has moved on.
    for (const Chain0& c : chain0)
        add(std::string("TransformExtension.") + c.name, [o, f = c.f](const json& a) { return TransformState(*f(o->TRef(a, 0))); });
    // The Position rows name the same function twice on purpose: the type of the field being
    // initialised picks the overload, first the one taking a float, then the one taking a
    // function.
    static const Chain1 chain1[] = {
        {"LocalPositionX", &TE::LocalPositionX<Transform>}, {"LocalPositionY", &TE::LocalPositionY<Transform>},
        {"LocalPositionZ", &TE::LocalPositionZ<Transform>}, {"LocalScaleX", &TE::LocalScaleX<Transform>},
        {"LocalScaleY", &TE::LocalScaleY<Transform>},       {"LocalScaleZ", &TE::LocalScaleZ<Transform>},
        {"PositionX", &TE::PositionX<Transform>, &TE::PositionX<Transform>},
        {"PositionY", &TE::PositionY<Transform>, &TE::PositionY<Transform>},
        {"PositionZ", &TE::PositionZ<Transform>, &TE::PositionZ<Transform>},
    };
    for (const Chain1& c : chain1)
        add(std::string("TransformExtension.") + c.name, [o, c](const json& a) {
            // Both conditions are needed. For a row without a function form, such as
            // LocalPositionX, an object argument is not treated as a map and goes on to the plain
            // number form below.
            if (c.map && Arg(a, 1).is_object()) {
                // A setter given as {"scale", "offset"}: v -> scale * v + offset.
                const float scale = Member(a[1], "scale", 1), offset = Member(a[1], "offset");
                // With {"scale": 2, "offset": 1}, a current value of 3 is mapped to 2 * 3 + 1 = 7.
                // Without "scale" the factor is 1, so the map only shifts. The lambda copies both
                // numbers and does not depend on the request.
                return TransformState(*c.map(o->TRef(a, 0), [=](float v) { return scale * v + offset; }));
            }
            return TransformState(*c.f(o->TRef(a, 0), F(a, 1)));
        });
    static const Setter setters[] = {
        {"SetPositionX", &EE::SetPositionX},           {"SetPositionY", &EE::SetPositionY},
        {"SetPositionZ", &EE::SetPositionZ},           {"AddPositionX", &EE::AddPositionX},
        {"AddPositionY", &EE::AddPositionY},           {"AddPositionZ", &EE::AddPositionZ},
        {"SetLocalPositionX", &EE::SetLocalPositionX}, {"SetLocalPositionY", &EE::SetLocalPositionY},
        {"SetLocalPositionZ", &EE::SetLocalPositionZ}, {"AddLocalPositionX", &EE::AddLocalPositionX},
        {"AddLocalPositionY", &EE::AddLocalPositionY}, {"AddLocalPositionZ", &EE::AddLocalPositionZ},
        {"SetLocalScaleX", &EE::SetLocalScaleX},       {"SetLocalScaleY", &EE::SetLocalScaleY},
        {"SetLocalScaleZ", &EE::SetLocalScaleZ},       {"AddLocalScaleX", &EE::AddLocalScaleX},
        {"AddLocalScaleY", &EE::AddLocalScaleY},       {"AddLocalScaleZ", &EE::AddLocalScaleZ},
    };
    for (const Setter& s : setters)
        add(std::string("EngineExtension.") + s.name, [o, f = s.f](const json& a) {
            // The reference is kept because f returns nothing; the state is read from the same
            // transform after the change.
            TRef t = o->TRef(a, 0);
            f(t, F(a, 1));
            return TransformState(*t);
        });
    add("TransformExtension.LocalPosition", [o](const json& a) {
        TRef t = o->TRef(a, 0);
        // The fixed-point test must come first, since such a vector is also an object and would
        // otherwise be read by V3. Its members are raw integers: rawX 4294967296 is 1 and
        // 2147483648 is 0.5. Plain numbers are told apart by the argument count, handle included:
        // [7, 1, 2] uses the two-number form and [7, 1, 2, 3] the three-number form, which also
        // takes any other count.
        if (IsFixed(Arg(a, 1))) TE::LocalPosition(t, Fixed2(a[1]));
        else if (a[1].is_object()) TE::LocalPosition(t, V3(a[1]));
        else if (a.size() == 3) TE::LocalPosition(t, F(a, 1), F(a, 2));
        else TE::LocalPosition(t, F(a, 1), F(a, 2), F(a, 3));
        return TransformState(*t);
    });
    add("TransformExtension.LocalRotation", [o](const json& a) {
        return TransformState(*TE::LocalRotation(o->TRef(a, 0), QuaternionOf(Arg(a, 1))));
    });
    add("TransformExtension.SiblingIndex", [o](const json& a) {
        // Answers the index read back from the transform, not the requested one, so any adjustment
        // made by the engine is visible.
        return json(TE::SiblingIndex(o->TRef(a, 0), static_cast<int>(Int(a, 1)))->GetSiblingIndex());
    });
    add("TransformExtension.HideChildTransByPath", [o](const json& a) {
        // Null only says that the call returned. What was hidden has to be checked with a later
        // call.
        TE::HideChildTransByPath(o->TRef(a, 0), Str(a, 1));
        return json(nullptr);
    });
    add("TransformExtension.SetLocalScale", [o](const json& a) {
        TE::SetLocalScale(o->TRef(a, 0), V3(Arg(a, 1)));
        // The state is read through the handle again, so the answer does not depend on what the
        // setter returns.
        return TransformState(o->T(a, 0));
    });
    add("TransformExtension.SetLocalScaleZero", [o](const json& a) {
        TE::SetLocalScaleZero(o->TRef(a, 0));
        return TransformState(o->T(a, 0));
    });
    add("TransformExtension.CopyDataFromTrans", [o](const json& a) {
        TE::CopyDataFromTrans(o->TRef(a, 0), o->TRef(a, 1));
        // Only the first transform's state is answered; the second one is not reported.
        return TransformState(o->T(a, 0));
    });

    // Readers.
    static const Reader readers[] = {
        {"GetLocalPosition", [](const TRef& t) { return Out(TE::GetLocalPosition(t)); }},
        {"GetLocalRotation", [](const TRef& t) { return Out(TE::GetLocalRotation(t)); }},
        {"GetLocalEulerAngles", [](const TRef& t) { return Out(TE::GetLocalEulerAngles(t)); }},
        {"GetLocalRotationZ", [](const TRef& t) { return json(TE::GetLocalRotationZ(t)); }},
        {"GetLocalScale", [](const TRef& t) { return Out(TE::GetLocalScale(t)); }},
        {"GetLocalScaleXYZ",
         [](const TRef& t) {
             // The function writes through three reference parameters. They are packed into a
             // Vector3 so that the answer has the same shape as that of the other vector readers.
             float x = 0, y = 0, z = 0;
             TE::GetLocalScaleXYZ(t, x, y, z);
             return Out(Vector3{x, y, z});
         }},
        {"GetXY",
         [](const TRef& t) {
             Vector2 v;
             TE::GetXY(t, v);
             return Out(v);
         }},
        {"GetXYZ",
         [](const TRef& t) {
             float x = 0, y = 0, z = 0;
             TE::GetXYZ(t, x, y, z);
             return Out(Vector3{x, y, z});
         }},
        {"GetRotation", [](const TRef& t) { return Out(TE::GetRotation(t)); }},
        {"GetEulerAngles", [](const TRef& t) { return Out(TE::GetEulerAngles(t)); }},
        {"GetRotationZ", [](const TRef& t) { return json(TE::GetRotationZ(t)); }},
        {"GetGlobalScale", [](const TRef& t) { return Out(TE::GetGlobalScale(t)); }},
        {"GetScale", [](const TRef& t) { return Out(TE::GetScale(t)); }},
        {"GetWorldScale", [](const TRef& t) { return Out(TE::GetWorldScale(t)); }},
        {"GetPositionX", [](const TRef& t) { return json(TE::GetPositionX(t)); }},
        {"GetPositionY", [](const TRef& t) { return json(TE::GetPositionY(t)); }},
        {"GetPositionZ", [](const TRef& t) { return json(TE::GetPositionZ(t)); }},
        {"GetLocalPositionX", [](const TRef& t) { return json(TE::GetLocalPositionX(t)); }},
        {"GetLocalPositionY", [](const TRef& t) { return json(TE::GetLocalPositionY(t)); }},
        {"GetLocalPositionZ", [](const TRef& t) { return json(TE::GetLocalPositionZ(t)); }},
    };
    for (const Reader& r : readers)
        add(std::string("TransformExtension.") + r.name, [o, f = r.f](const json& a) { return f(o->TRef(a, 0)); });
    add("TransformExtension.TransformPoint", [o](const json& a) {
        Vector3 r;
        TE::TransformPoint(o->TRef(a, 0), V3(Arg(a, 1)), r);
        return Out(r);
    });

    // Searches and walks.
    add("TransformExtension.HideByPrefix", [o](const json& a) {
        TE::HideByPrefix(o->TRef(a, 0), Str(a, 1));
        return json(nullptr);
    });
    add("TransformExtension.ActionRecursion", [o](const json& a) {
        json visited = json::array();
        // Records the visits in order. HandleOf gives an unseen transform the next handle and
        // keeps a known one's: if handle 2 is known and the next free one is 5, visiting it and
        // then two new transforms answers [2, 5, 6]. The callback refers to the local array, so it
        // must not run after this call has returned.
        TE::ActionRecursion(o->TRef(a, 0), [&](const TRef& t) { visited.push_back(o->HandleOf(t)); });
        return visited;
    });
    add("TransformExtension.FindChildRecursion", [o](const json& a) {
        // The type of the second argument picks the search: an object gives a predicate on the
        // name, a string gives a name search that also needs a comparison name as third argument.
        // Both answer null when nothing is found, and a transform found for the first time gets a
        // new handle.
        if (Arg(a, 1).is_object()) {
            const std::string prefix = a[1].value("prefix", "");
            // Searching backwards from position 0 can only match at the start of the name, so the
            // prefix "Arm" accepts "Arm_L" and rejects "LeftArm".
            return o->HandleOrNull(
                TE::FindChildRecursion(o->TRef(a, 0), [&](const TRef& t) { return t->Name().rfind(prefix, 0) == 0; }));
        }
        return o->HandleOrNull(TE::FindChildRecursion(o->TRef(a, 0), Str(a, 1), ComparisonOf(Str(a, 2))));
    });

    // Scene objects.
    add("SceneObjectExtension.Show", [o](const json& a) { return json(SOE::Show(o->Go(a, 0))->ActiveSelf()); });
    // The flag is read back from the object Hide returns, so the answer shows the actual result
    // and not an assumed false.
    add("SceneObjectExtension.Hide", [o](const json& a) { return json(SOE::Hide(o->Go(a, 0))->ActiveSelf()); });
    add("SceneObjectExtension.Name", [o](const json& a) { return json(SOE::Name(o->Go(a, 0), Str(a, 1))->Name()); });
    add("SceneObjectExtension.DestroySceneObj", [o](const json& a) {
        // Any accepts a transform or a component handle. One counter numbers all kinds, so a
        // handle cannot mean both. The entry stays in its map after the call, and a later lookup
        // rejects it only if the stored reference then tests as null.
        SOE::DestroySceneObj(o->Any(a, 0));
        return json(nullptr);
    });
    add("SceneObjectExtension.DestroySceneObjGracefully", [o](const json& a) {
        SOE::DestroySceneObjGracefully(o->Any(a, 0));
        return json(nullptr);
    });
    add("SceneObjectExtension.DestroySceneObjAfterDelay", [o](const json& a) {
        // The null answer does not mean that the object is gone, only that the delayed destruction
        // was requested.
        SOE::DestroySceneObjAfterDelay(o->Any(a, 0), F(a, 1));
        return json(nullptr);
    });
    add("SceneObjectExtension.DestroySceneObjAfterDelayGracefully", [o](const json& a) {
        SOE::DestroySceneObjAfterDelayGracefully(o->Any(a, 0), F(a, 1));
        return json(nullptr);
    });
    add("SceneObjectExtension.HasRegionFollow", [o](const json& a) { return json(SOE::HasRegionFollow(o->Go(a, 0))); });
    add("SceneObjectExtension.HasBoneFollow", [o](const json& a) { return json(SOE::HasBoneFollow(o->Go(a, 0))); });
    add("SceneObjectExtension.GetRenderersInChildren", [o](const json& a) {
        json handles = json::array();
        // The renderers are stored among the components, so asking again gives the same handles
        // for the same renderers, and the other component calls accept them. With no renderers the
        // answer is an empty array.
        for (const Ref<Component>& r : RenderersInChildren(o->Go(a, 0))) handles.push_back(o->HandleOf(r));
        return handles;
    });
    add("SceneObjectExtension.ReOrderChildrenZ", [o](const json& a) {
        SOE::ReOrderChildrenZ(o->Go(a, 0));
        return json(nullptr);
    });

    // Engine conveniences.
    add("EngineExtension.GetOrAddComponent", [o](const json& a) {
        // A result that is a transform, including a rectangle transform, is filed among the
        // transforms and can be passed to the transform calls. If the component already has a
        // handle, that handle is answered again.
        return json(o->HandleOf(EE::GetOrAddComponent(o->Go(a, 0), FindType(Str(a, 1)))));
    });
    add("EngineExtension.AutoReleaseAsset", [o](const json& a) {
        auto c = EE::AutoReleaseAsset(o->Go(a, 0), Str(a, 1));
        // The conversion to a component reference selects the HandleOf overload for components.
        // The path is read from the new component, not repeated from the request.
        return json{{"component", o->HandleOf(Ref<Component>(c))}, {"path", c->Path()}};
    });
    add("EngineExtension.SetLayerRecursively", [o](const json& a) {
        EE::SetLayerRecursively(o->Go(a, 0), static_cast<int>(Int(a, 1)));
        return json(nullptr);
    });
    // The one call here that needs no handle: its first argument is the vector itself.
    add("EngineExtension.ToVector2", [](const json& a) { return Out(EE::ToVector2(V3(Arg(a, 0)))); });

    // Rectangle transforms (made by "Component.Add" with "RectTransform").
    add("RectTransform.Set", [rect](const json& a) {
        Ref<RectTransform> r = rect(a, 0);
        const json& s = Arg(a, 1);
        if (!s.is_object()) throw BadRequest("the settings are an object");
        // Members that are absent keep their current values, so {"pivot": ...} alone leaves the
        // anchors and size as they are. Values are written one by one, and an error in a later
        // member does not undo the earlier ones.
        if (s.contains("anchorMin")) r->anchorMin = V2(s["anchorMin"]);
        if (s.contains("anchorMax")) r->anchorMax = V2(s["anchorMax"]);
        if (s.contains("pivot")) r->pivot = V2(s["pivot"]);
        if (s.contains("sizeDelta")) r->sizeDelta = V2(s["sizeDelta"]);
        // Applied last and through the setter, so it works on a rectangle that already has the new
        // anchors, pivot and size, whatever the order of the members in the request.
        if (s.contains("anchoredPosition")) r->SetAnchoredPosition(V2(s["anchoredPosition"]));
        return RectState(*r);
    });
    add("RectTransformExtension.GetPosInRootTrans", [o, rect](const json& a) {
        // Only the first handle must be a rectangle transform; the second may be any transform.
        return Out(RectTransformExtension::GetPosInRootTrans(rect(a, 0), o->TRef(a, 1)));
    });
    add("RectTransformExtension.GetWorldSize", [rect](const json& a) { return Out(RectTransformExtension::GetWorldSize(rect(a, 0))); });
    add("RectTransformExtension.AnchorPosX",
        [rect](const json& a) { return RectState(*RectTransformExtension::AnchorPosX(rect(a, 0), F(a, 1))); });
    add("RectTransformExtension.AnchorPosY",
        [rect](const json& a) { return RectState(*RectTransformExtension::AnchorPosY(rect(a, 0), F(a, 1))); });
    add("RectTransformExtension.SetSizeWidth",
        [rect](const json& a) { return RectState(*RectTransformExtension::SetSizeWidth(rect(a, 0), F(a, 1))); });
    add("RectTransformExtension.SetSizeHeight",
        [rect](const json& a) { return RectState(*RectTransformExtension::SetSizeHeight(rect(a, 0), F(a, 1))); });
}

}  // namespace Corvane::Probe::EngineCalls
