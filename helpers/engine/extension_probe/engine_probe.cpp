/*
 * Registers named calls on a probe as lambdas that take a JSON array of arguments, decode it, run
 * engine code and answer with JSON. Calls that work on engine objects share one Objects table
 * through a captured shared_ptr, so a session usually starts with a creating call, whose integer
 * handle then names the object in later calls. Where a helper writes its result through a
 * reference parameter, the lambda passes a local and answers what that local holds afterwards.
 * Argument shapes rejected here throw BadRequest. The transform and component calls registered
 * last use the same table, so handles carry over between the groups.
 */
#include "helpers/engine/extension_probe/engine_probe.h"

#include <map>
#include <memory>
#include <utility>

#include "helpers/engine/callback_extension.h"
#include "helpers/engine/component_extensions.h"
#include "helpers/engine/math_util.h"
#include "helpers/engine/resource_helper.h"
#include "helpers/engine/scene_object_extension.h"
#include "helpers/engine/transform_extension.h"
#include "helpers/engine/extension_probe/engine_probe_objects.h"
#include "platform/loop/frame_loop.h"
#include "platform/scene/layer_mask.h"

namespace Corvane::Probe {

using nlohmann::json;
using namespace Platform;

namespace {

using namespace Args;
using namespace EngineCalls;
using Args::Out;
using EngineCalls::Out;

}  // namespace

// Makes a new Objects table on every run, kept alive by the registered lambdas that capture it.
// Handles therefore belong to one registration: a number answered through one probe means nothing
// to another probe set up by a second run.
void AddEngineCalls(Probe& probe) {
    auto o = std::make_shared<Objects>();
    // Holds the probe by reference, which is enough because add is used during registration alone
    // and no registered call captures it.
    auto add = [&probe](const char* name, Probe::Call c) { probe.Add(name, std::move(c)); };

    add("Screen.SetSize", [](const json& a) {
        Screen::SetSize(static_cast<int>(Int(a, 0)), static_cast<int>(Int(a, 1)));
        return json(nullptr);
    });
    // Steps the frame loop by hand. The step length falls back to 1/60 and the count to 1, so
    // [0.5, 3] runs three steps of 0.5 and an empty array runs a single step. A count of zero or
    // less runs none.
    add("Frame.Step", [](const json& a) {
        const float dt = Has(a, 0) ? F(a, 0) : 1.0f / 60;
        for (long long n = Has(a, 1) ? Int(a, 1) : 1; n > 0; --n) FrameLoop::Step(dt);
        return json(nullptr);
    });

    // Each Example makes its own objects and calls a selection of its class's members.
    const std::pair<const char*, void (*)()> examples[] = {
        {"TransformExtension.Example", &TransformExtension::Example},
        {"SceneObjectExtension.Example", &SceneObjectExtension::Example},
        {"EngineExtension.Example", &EngineExtension::Example},
        {"BehaviourExtension.Example", &BehaviourExtension::Example},
        {"CameraExtension.Example", &CameraExtension::Example},
        {"GraphicExtension.Example", &GraphicExtension::Example},
        {"SpriteRendererExtension.Example", &SpriteRendererExtension::Example},
        {"ImageExtension.Example", &ImageExtension::Example},
        {"CallbackExtension.Example", &CallbackExtension::Example},
    };
    // The lambda copies the function pointer out of the pair. It must not refer to the examples
    // array, which is a local and is gone by the time a call arrives.
    for (const auto& [name, example] : examples) {
        add(name, [example](const json&) {
            example();
            return json(nullptr);
        });
    }

    // Objects.
    add("Transform.Create", [o](const json& a) {
        // The options object may be left out. An absent field skips its setter below, so the new
        // transform keeps the value it was created with.
        json opt = Has(a, 2) ? Arg(a, 2) : json::object();
        Ref<SceneObject> go = opt.value("template", false) ? SceneObject::CreateTemplate(Str(a, 0)) : SceneObject::Create(Str(a, 0));
        Ref<Transform> t = go->GetTransform();
        // The parent goes in before position, rotation and scale. The three are local values, so
        // set in this order they end up exactly as given, whatever the reparenting does to the
        // local values it finds.
        if (Has(a, 1)) t->SetParent(o->TRef(a, 1));
        if (opt.contains("position")) t->SetLocalPosition(V3(opt["position"]));
        if (opt.contains("euler")) t->SetLocalRotation(QuaternionFromEuler(V3(opt["euler"])));
        if (opt.contains("scale")) t->SetLocalScale(V3(opt["scale"]));
        return json(o->HandleOf(t));
    });
    add("Transform.Get", [o](const json& a) { return TransformState(o->T(a, 0)); });
    add("Camera.Create", [o](const json& a) {
        json opt = Has(a, 0) ? Arg(a, 0) : json::object();
        auto go = SceneObject::Create("camera");
        // Placed with world position and world Euler angles, unlike Transform.Create, which sets
        // local ones.
        if (opt.contains("position")) go->GetTransform()->SetPosition(V3(opt["position"]));
        if (opt.contains("euler")) go->GetTransform()->SetEulerAngles(V3(opt["euler"]));
        auto cam = go->AddComponent<Camera>();
        cam->SetOrthographic(opt.value("orthographic", false));
        // Fields not named in the options stay as the component set them. The projection mode is
        // the exception: it is written on every call and falls back to perspective.
        if (opt.contains("size")) cam->SetOrthographicSize(Member(opt, "size"));
        if (opt.contains("fov")) cam->SetFieldOfView(Member(opt, "fov"));
        if (opt.contains("near")) cam->SetNearClipPlane(Member(opt, "near"));
        if (opt.contains("far")) cam->SetFarClipPlane(Member(opt, "far"));
        if (opt.contains("background")) {
            const json& c = opt["background"];
            cam->SetBackgroundColor(ColorOf(c, 1));
        }
        // Stores under the current counter and then answers that same number: with next at 5 the
        // camera goes under 5, the answer is 5 and next becomes 6. UI objects and timelines take
        // their numbers from this counter too, so none of the three kinds can share a handle.
        o->cameras[o->next] = cam;
        return json(o->next++);
    });
    add("Camera.WorldToScreenPoint", [o](const json& a) { return Out(o->C(a, 0).WorldToScreenPoint(V3(Arg(a, 1)))); });
    add("Camera.ScreenToWorldPoint", [o](const json& a) { return Out(o->C(a, 0).ScreenToWorldPoint(V3(Arg(a, 1)))); });
    add("Camera.ProjectionMatrix", [o](const json& a) { return Out(o->C(a, 0).ProjectionMatrix()); });
    add("UIObject.Create", [o](const json& a) {
        json opt = Has(a, 0) ? Arg(a, 0) : json::object();
        // "component" is tested before "textField", so an object asking for both becomes a
        // UIComponent. With neither, a plain UIObject is made.
        std::shared_ptr<UIObject> ui = opt.value("component", false)   ? UIComponent::Create(opt.value("name", ""))
                                       : opt.value("textField", false) ? UITextField::Create(opt.value("name", ""))
                                                                        : UIObject::Create(opt.value("name", ""));
        ui->SetXY(Member(opt, "x"), Member(opt, "y"));
        ui->SetSize(Member(opt, "width"), Member(opt, "height"));
        // The scale passes 1 as its fallback, so that leaving it out keeps the given width and
        // height unscaled.
        ui->SetScale(Member(opt, "scaleX", 1), Member(opt, "scaleY", 1));
        if (opt.contains("parent")) {
            // Find reads a handle out of an argument array, hence the one-element array around the
            // parent's number. The cast gives null for a UI object that is no UIComponent and so
            // has no AddChild. Throwing here comes before the new object is stored, so a refused
            // parent uses up no handle.
            auto parent = std::dynamic_pointer_cast<UIComponent>(Objects::Find(o->ui, json::array({opt["parent"]}), 0, "UI object"));
            if (!parent) throw BadRequest("the parent must be made with \"component\": true");
            parent->AddChild(ui);
        }
        o->ui[o->next] = ui;
        return json(o->next++);
    });

    // Coordinates.
    add("MathUtil.GetNearestPoint", [](const json& a) {
        // Points are passed on in the order given, which matters if the helper has to choose
        // between equally near ones. An empty array reaches the helper as an empty vector.
        std::vector<Vector2> pts;
        for (auto& p : Arg(a, 1)) pts.push_back(V2(p));
        return Out(Corvane::MathUtil::GetNearestPoint(V2(Arg(a, 0)), pts));
    });
    add("MathUtil.ScreenPosToGlobalUI", [](const json& a) {
        Vector2 r;
        // The presence of "z" picks the overload, not its value: {"x":1,"y":2,"z":0} still takes
        // the 3D one. Arg(a, 0) runs before the plain a[0], since indexing a const json array does
        // no bounds check of its own.
        if (Arg(a, 0).contains("z")) Corvane::MathUtil::ScreenPosToGlobalUI(V3(a[0]), r);
        else Corvane::MathUtil::ScreenPosToGlobalUI(V2(Arg(a, 0)), r);
        return Out(r);
    });
    add("MathUtil.GlobalUIPosToScreen", [](const json& a) {
        // A second argument selects the Vector3 overload and also seeds its result, so the answer
        // has three components in that case and two otherwise.
        if (Has(a, 1)) {
            Vector3 r = V3(a[1]);
            Corvane::MathUtil::GlobalUIPosToScreen(V2(Arg(a, 0)), r);
            return Out(r);
        }
        Vector2 r;
        Corvane::MathUtil::GlobalUIPosToScreen(V2(Arg(a, 0)), r);
        return Out(r);
    });
    // Calls writing a 3D result take the result's starting value last (default zero).
    auto start3 = [](const json& a, std::size_t i) { return Has(a, i) ? V3(Arg(a, i)) : Vector3{}; };
    // The result is seeded from the last argument and answered whole, so a component the helper
    // leaves alone shows up in the answer with its starting value. The calls below that use start3
    // work the same way; the index passed to it grows with the number of arguments before it.
    add("MathUtil.ScreenPosToWorld", [o, start3](const json& a) {
        Vector3 r = start3(a, 2);
        Corvane::MathUtil::ScreenPosToWorld(V3(Arg(a, 0)), o->C(a, 1), r);
        return Out(r);
    });
    add("MathUtil.WorldPosToScreen", [o, start3](const json& a) {
        Vector3 r = start3(a, 2);
        Corvane::MathUtil::WorldPosToScreen(V3(Arg(a, 0)), o->C(a, 1), r);
        return Out(r);
    });
    add("MathUtil.WorldPosToNode", [o, start3](const json& a) {
        Vector3 r = start3(a, 2);
        Corvane::MathUtil::WorldPosToNode(V3(Arg(a, 0)), o->T(a, 1), r);
        return Out(r);
    });
    add("MathUtil.NodePosToWorld", [o, start3](const json& a) {
        Vector3 r = start3(a, 2);
        Corvane::MathUtil::NodePosToWorld(V3(Arg(a, 0)), o->T(a, 1), r);
        return Out(r);
    });
    add("MathUtil.GlobalUIPosToWorld", [o, start3](const json& a) {
        Vector3 r = start3(a, 2);
        Corvane::MathUtil::GlobalUIPosToWorld(V2(Arg(a, 0)), o->C(a, 1), r);
        return Out(r);
    });
    // The point is followed by UI object, transform and camera at indexes 1 to 3, which moves the
    // starting value to index 4.
    add("MathUtil.LocalUIPosToNode", [o, start3](const json& a) {
        Vector3 r = start3(a, 4);
        Corvane::MathUtil::LocalUIPosToNode(V2(Arg(a, 0)), o->U(a, 1), o->T(a, 2), o->C(a, 3), r);
        return Out(r);
    });
    add("MathUtil.GlobalUIPosToNode", [o, start3](const json& a) {
        Vector3 r = start3(a, 3);
        Corvane::MathUtil::GlobalUIPosToNode(V2(Arg(a, 0)), o->T(a, 1), o->C(a, 2), r);
        return Out(r);
    });
    // Calls with a 2D result take no starting value: r begins as a default Vector2 and the
    // arguments end with the camera.
    add("MathUtil.NodePosToUIGlobal", [o](const json& a) {
        Vector2 r;
        Corvane::MathUtil::NodePosToUIGlobal(V3(Arg(a, 0)), o->T(a, 1), o->C(a, 2), r);
        return Out(r);
    });
    add("MathUtil.NodePosToUILocal", [o](const json& a) {
        Vector2 r;
        Corvane::MathUtil::NodePosToUILocal(V3(Arg(a, 0)), o->U(a, 1), o->T(a, 2), o->C(a, 3), r);
        return Out(r);
    });
    add("MathUtil.WorldPosToUILocal", [o](const json& a) {
        Vector2 r;
        // The fixed-point form is tested first, because the other branch reads whatever is left as
        // a Vector3.
        if (IsFixed(Arg(a, 0))) Corvane::MathUtil::WorldPosToUILocal(Fixed2(a[0]), o->U(a, 1), o->C(a, 2), r);
        else Corvane::MathUtil::WorldPosToUILocal(V3(Arg(a, 0)), o->U(a, 1), o->C(a, 2), r);
        return Out(r);
    });
    add("MathUtil.NodeToUIScale", [o](const json& a) {
        Vector2 r;
        Corvane::MathUtil::NodeToUIScale(V3(Arg(a, 0)), o->T(a, 1), o->C(a, 2), r);
        return Out(r);
    });
    // The UI object comes first and the point second here, the reverse of the MathUtil calls,
    // which begin with the point.
    add("UIObjectExtensions.LocalToGlobal", [o](const json& a) {
        Vector2 r;
        UIObjectExtensions::LocalToGlobal(o->U(a, 0), V2(Arg(a, 1)), r);
        return Out(r);
    });
    add("UIObjectExtensions.GlobalToLocal", [o](const json& a) {
        Vector2 r;
        UIObjectExtensions::GlobalToLocal(o->U(a, 0), V2(Arg(a, 1)), r);
        return Out(r);
    });
    add("UIObjectExtensions.RayCast", [o](const json& a) {
        float x = 0, y = 0;
        // The third argument is either a point object or a transform handle, and its JSON type
        // picks the overload. x and y are answered on a miss as well; they are then 0 unless the
        // helper wrote to them.
        bool hit = Arg(a, 2).is_object() ? UIObjectExtensions::RayCast(o->U(a, 0), F(a, 1), V3(a[2]), o->C(a, 3), x, y)
                                         : UIObjectExtensions::RayCast(o->U(a, 0), F(a, 1), o->T(a, 2), o->C(a, 3), x, y);
        return json{{"hit", hit}, {"x", x}, {"y", y}};
    });
    add("RectExtensions.Expand", [](const json& a) {
        Rect r = R(Arg(a, 0));
        // Counts the amounts after the rectangle: a rectangle followed by 1, 2, 3, 4 has size 5,
        // so n is 4 and the four-amount overload runs. Three amounts match no overload and are
        // refused, as is a rectangle alone.
        std::size_t n = a.size() - 1;
        if (n == 1) return Out(RectExtensions::Expand(r, F(a, 1)));
        if (n == 2) return Out(RectExtensions::Expand(r, F(a, 1), F(a, 2)));
        if (n == 4) return Out(RectExtensions::Expand(r, F(a, 1), F(a, 2), F(a, 3), F(a, 4)));
        throw BadRequest("Expand takes 1, 2 or 4 amounts");
    });
    add("RectExtensions.RayCast", [](const json& a) {
        Vector2 point{};
        // On a miss the point is dropped from the answer, so callers must look at "hit" before
        // reading "point".
        bool hit = RectExtensions::RayCast(R(Arg(a, 0)), V2(Arg(a, 1)), V2(Arg(a, 2)), point);
        return hit ? json{{"hit", true}, {"point", Out(point)}} : json{{"hit", false}};
    });

    // Transforms and scene objects.
    add("TransformExtension.GetPath", [o](const json& a) {
        // Without a second argument an empty reference is passed, which leaves it to GetPath to
        // decide where the path begins.
        return json(TransformExtension::GetPath(o->TRef(a, 0), Has(a, 1) ? o->TRef(a, 1) : Ref<Transform>{}));
    });
    add("TransformExtension.FindByPath", [o](const json& a) {
        // A transform that is found is answered as a handle, ready for further calls; nothing
        // found gives null, not an error.
        auto t = TransformExtension::FindByPath(o->TRef(a, 0), Str(a, 1));
        return t ? json(o->HandleOf(t)) : json(nullptr);
    });
    add("TransformExtension.SeekTrans", [o](const json& a) {
        auto t = TransformExtension::SeekTrans(o->TRef(a, 0), Str(a, 1));
        return t ? json(o->HandleOf(t)) : json(nullptr);
    });
    add("TransformExtension.GetPosition", [o](const json& a) { return Out(o->T(a, 0).Position()); });
    add("TransformExtension.RotationZ", [o](const json& a) {
        return Out(TransformExtension::RotationZ(o->TRef(a, 0), F(a, 1))->EulerAngles());
    });
    add("TransformExtension.Rotation", [o](const json& a) {
        // An object is read as a quaternion, anything else as three separate angles. Both forms
        // answer the world Euler angles of the transform the helper returns.
        if (Arg(a, 1).is_object()) return Out(TransformExtension::Rotation(o->TRef(a, 0), QuaternionOf(a[1]))->EulerAngles());
        return Out(TransformExtension::Rotation(o->TRef(a, 0), F(a, 1), F(a, 2), F(a, 3))->EulerAngles());
    });
    add("TransformExtension.LocalRotationZ", [o](const json& a) {
        // Answers local Euler angles, to match what was set; the calls without "Local" in their
        // name answer world ones. Under a rotated parent the two differ.
        return Out(TransformExtension::LocalRotationZ(o->TRef(a, 0), F(a, 1))->LocalEulerAngles());
    });
    add("TransformExtension.LocalRotationY", [o](const json& a) {
        return Out(TransformExtension::LocalRotationY(o->TRef(a, 0), F(a, 1))->LocalEulerAngles());
    });
    add("TransformExtension.LocalScale", [o](const json& a) {
        auto t = o->TRef(a, 0);
        std::size_t n = a.size() - 1;
        // The object form has to be tested before the single number, as n is 1 for both. For
        // instance [5, 2, 3] has n equal to 2 and calls the two-number overload on transform 5.
        if (n == 1 && Arg(a, 1).is_object()) TransformExtension::LocalScale(t, V3(a[1]));
        else if (n == 1) TransformExtension::LocalScale(t, F(a, 1));
        else if (n == 2) TransformExtension::LocalScale(t, F(a, 1), F(a, 2));
        else if (n == 3) TransformExtension::LocalScale(t, F(a, 1), F(a, 2), F(a, 3));
        else throw BadRequest("LocalScale takes 1, 2 or 3 numbers");
        return Out(t->LocalScale());
    });
    add("TransformExtension.Position", [o](const json& a) {
        auto t = o->TRef(a, 0);
        // The order of the tests decides the overload: fixed-point, object with "z", object
        // without it, then plain numbers. a.size() counts the handle, so [5, 1, 2] has size 3 and
        // means two coordinates; any other size is read as three.
        if (IsFixed(Arg(a, 1))) TransformExtension::Position(t, Fixed2(a[1]));
        else if (a[1].is_object() && a[1].contains("z")) TransformExtension::Position(t, V3(a[1]));
        else if (a[1].is_object()) TransformExtension::Position(t, V2(a[1]));
        else if (a.size() == 3) TransformExtension::Position(t, F(a, 1), F(a, 2));
        else TransformExtension::Position(t, F(a, 1), F(a, 2), F(a, 3));
        return Out(t->Position());
    });
    add("TransformExtension.Parent", [o](const json& a) {
        auto t = o->TRef(a, 0);
        // Without a second argument an empty Component reference is passed. The answer is the
        // world position after the call, which shows whether the change of parent moved the
        // object.
        TransformExtension::Parent(t, Has(a, 1) ? Ref<Component>(o->TRef(a, 1)) : Ref<Component>{});
        return Out(t->Position());
    });
    add("TransformExtension.GetLossyScale", [o](const json& a) { return Out(TransformExtension::GetLossyScale(o->TRef(a, 0))); });
    add("TransformExtension.DestroyAllChild", [o](const json& a) {
        // A true second argument goes through the scene object overload instead of the transform
        // one. Both count the children straight after the call, with no frame step in between.
        if (Has(a, 1) && Bool(a, 1)) return json(TransformExtension::DestroyAllChild(o->Go(a, 0))->GetTransform()->ChildCount());
        return json(TransformExtension::DestroyAllChild(o->TRef(a, 0))->ChildCount());
    });
    add("TransformExtension.ShowChildTransByPath", [o](const json& a) {
        TransformExtension::ShowChildTransByPath(o->TRef(a, 0), Str(a, 1));
        return json(nullptr);
    });
    add("EngineExtension.LookAt2D", [o](const json& a) {
        auto t = o->TRef(a, 0);
        EngineExtension::LookAt2D(t, V2(Arg(a, 1)));
        return Out(t->EulerAngles());
    });
    add("EngineExtension.InScene", [o](const json& a) { return json(EngineExtension::InScene(o->T(a, 0).GetSceneObject())); });
    add("EngineExtension.ToVector3", [](const json& a) {
        // When no z is given the one-argument form is called, so the value used is the helper's
        // own default and not one chosen here.
        return Out(Has(a, 1) ? EngineExtension::ToVector3(V2(Arg(a, 0)), F(a, 1)) : EngineExtension::ToVector3(V2(Arg(a, 0))));
    });
    add("SceneObjectExtension.Layer", [o](const json& a) {
        auto go = o->T(a, 0).GetSceneObject();
        // A string selects the overload by layer name, a number the one by index. Either way the
        // answer is the layer number the object ends up with.
        if (Arg(a, 1).is_string()) SceneObjectExtension::Layer(go, std::string_view(Str(a, 1)));
        else SceneObjectExtension::Layer(go, static_cast<int>(Int(a, 1)));
        return json(go->Layer());
    });
    add("LayerMask.NameToLayer", [](const json& a) { return json(LayerMask::NameToLayer(Str(a, 0))); });
    add("LayerMask.SetLayerName", [](const json& a) {
        LayerMask::SetLayerName(static_cast<int>(Int(a, 0)), Str(a, 1));
        return json(nullptr);
    });

    // Components, colours, random picks.
    add("CameraExtension.MirrorCamera", [o](const json& a) {
        auto& cams = o->cameras;
        auto cam = Objects::Find(cams, a, 0, "camera");
        // The projection matrix is read after the helper has run, so the answer shows the change.
        // The camera in the table is the one altered, and later calls on this handle see it.
        CameraExtension::MirrorCamera(cam);
        return Out(cam->ProjectionMatrix());
    });
    add("CameraExtension.CaptureCamera", [o](const json& a) {
        auto cam = Objects::Find(o->cameras, a, 0, "camera");
        Ref<Texture2D> shot = CameraExtension::CaptureCamera(cam, R(Arg(a, 1)));
        json pixels = json::array();
        // Pixels are flattened row by row, starting at y = 0: pixel (x, y) lands at index y *
        // width + x, so in a capture 4 wide (1, 2) is entry 9.
        for (int y = 0; y < shot->Height(); ++y)
            for (int x = 0; x < shot->Width(); ++x) {
                Vector4 c = shot->Pixels().At(x, y);
                pixels.push_back({c.x, c.y, c.z, c.w});
            }
        json out{{"width", shot->Width()}, {"height", shot->Height()}, {"pixels", pixels}};
        // The texture belongs to this call and no handle is kept for it, so it is destroyed here.
        // That must wait until its size and pixels have been copied into the answer.
        shot->Destroy();
        return out;
    });
    add("ColorExtension.HtmlStringToColor", [](const json& a) { return Out(ColorExtension::HtmlStringToColor(Str(a, 0))); });
    add("Vector2Extension.ToIntPoint", [](const json& a) {
        auto p = Vector2Extension::ToIntPoint(V2(Arg(a, 0)), F(a, 1));
        return json{{"X", p.X}, {"Y", p.Y}};
    });
    add("Animator.StringToHash", [](const json& a) { return json(Animator::StringToHash(Str(a, 0))); });
    add("CallbackExtension.GetRandomWithPower", [](const json& a) {
        // Unused by name, but it has to be a local and not a temporary, so that it stays alive
        // until the pick below has been made.
        ScriptedDraws draws(a, 1);
        const json& list = Arg(a, 0);
        if (!list.is_array()) throw BadRequest("argument 0 must be an array of weights or of [key, weight] pairs");
        // The first element decides how the whole list is read, so the two forms can't be mixed.
        // An empty list counts as plain weights and reaches the helper as an empty vector.
        if (!list.empty() && list[0].is_array()) {
            // The dictionary form, in the pairs' order.
            OrderedDict<std::string, int> powers;
            for (auto& p : list) powers.Add(p.at(0).get<std::string>(), p.at(1).get<int>());
            return json(CallbackExtension::GetRandomWithPower(powers));
        }
        std::vector<int> weights;
        // Weights are integers: get<int> cuts off a fraction, so 2.7 counts as 2.
        for (auto& w : list) weights.push_back(w.get<int>());
        return json(CallbackExtension::GetRandomWithPower(weights));
    });
    add("CallbackExtension.GetRandomItem", [](const json& a) {
        ScriptedDraws draws(a, 1);
        // The items are kept as json values, so a list may mix types and the chosen item is
        // answered unchanged.
        std::vector<json> items(Arg(a, 0).begin(), Arg(a, 0).end());
        return CallbackExtension::GetRandomItem(items);
    });

    // The resource facade's asynchronous load: which callbacks run, with what.
    add("TResources.LoadAsset", [](const json& a) {
        // The log is shared, since the callbacks hold it and may outlive this call.
        auto calls = std::make_shared<json>(json::array());
        auto callbacks = std::make_shared<Runtime::LoadAssetCallbacks>(
            [calls](const std::string& n, const Runtime::AssetRef&, float d, const Value&) {
                calls->push_back({{"callback", "success"}, {"assetName", n}, {"duration", d}});
            },
            [calls](const std::string& n, Runtime::LoadResourceStatus s, const std::string& m, const Value&) {
                calls->push_back({{"callback", "failure"}, {"assetName", n}, {"status", static_cast<int>(s)}, {"errorMessage", m}});
            });
        // The type name is turned into a compile-time type: WithAssetType calls the lambda with a
        // pointer used for its type alone. The json() it returns is ignored; what matters is what
        // the callbacks write to the log.
        if (Has(a, 1))
            WithAssetType(Str(a, 1), [&](auto* type) {
                Runtime::TResources::LoadAsset<std::remove_pointer_t<decltype(type)>>(Str(a, 0), 0, callbacks, {});
                return json();
            });
        else Runtime::TResources::LoadAsset(Str(a, 0), 0, callbacks, {});
        // Answers a copy of the log as it stands when LoadAsset returns. A callback that runs
        // later still writes to the shared log but is missing from this answer.
        return *calls;
    });

    // Both functions get the same table as the calls above, so a transform made by
    // Transform.Create can be given to Component.Add.
    AddTransformCalls(probe, o);
    AddComponentCalls(probe, o);
}

}  // namespace Corvane::Probe
