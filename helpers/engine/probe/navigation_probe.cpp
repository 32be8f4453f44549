/*
 * Fills a table that maps call names to small functions, which unpack JSON arguments, call the
 * navigation or animation code and pack the result as JSON. Some calls build a temporary scene
 * object and destroy it before answering; others keep the object in a shared registry and return
 * an integer handle for later calls. Mesh queries take no mesh argument and depend on an earlier
 * Build, and agents are advanced through Frame.Step. Malformed input is mostly reported by
 * throwing BadRequest.
 */
#include "helpers/engine/probe/navigation_probe.h"

#include <cmath>
#include <memory>

#include "helpers/engine/nav_mesh_2d.h"
#include "helpers/engine/nav_mesh_agent_2d.h"
#include "helpers/engine/nav_mesh_builder_2d.h"
#include "helpers/engine/region_follower.h"
#include "helpers/engine/skeleton_animation_handle.h"
#include "helpers/probe/arguments.h"
#include "platform/base/errors.h"
#include "platform/loop/frame_loop.h"

namespace Corvane::Probe {

using nlohmann::json;
using namespace Platform;

namespace {

using namespace Args;
using Args::Out;

json Out(const NavMeshHit2D& h) {
    return {{"position", Out(h.position)}, {"normal", Out(h.normal)}, {"distance", h.distance}, {"mask", h.mask},
            {"hit", h.hit}};
}
// Checks the two outer array levels itself and leaves the points to V2. An empty array gives an
// empty list, which is not an error.
std::vector<NavMeshBuilder2D::Polygon> Polygons(const json& v) {
    if (!v.is_array()) throw BadRequest("polygons are arrays of points");
    std::vector<NavMeshBuilder2D::Polygon> out;
    for (const json& p : v) {
        if (!p.is_array()) throw BadRequest("a polygon is an array of points");
        NavMeshBuilder2D::Polygon poly;
        for (const json& q : p) poly.push_back(V2(q));
        out.push_back(std::move(poly));
    }
    return out;
}

// The objects created by requests, by handle.
struct Objects {
    std::map<long long, Ref<SceneObject>> byHandle;
    // Handles start at 1 and only count up, so the handle of a destroyed object is not given to a
    // later one.
    long long next = 1;
    long long Add(Ref<SceneObject> go) {
        byHandle[next] = std::move(go);
        return next++;
    }
    // Resolves argument i as a handle and then finds component T on that object. An unknown
    // handle, an empty reference and an object without a T end in the same BadRequest, so callers
    // get a usable reference or an exception.
    template <class T>
    T& Get(const json& a, std::size_t i) {
        auto it = byHandle.find(Int(a, i));
        SceneObject* go = it == byHandle.end() ? nullptr : it->second.Get();
        T* c = go ? go->GetComponent<T>().Get() : nullptr;
        if (!c) throw BadRequest("no such object: " + std::to_string(Int(a, i)));
        return *c;
    }
};

// The position is split: x and y form the 2D point and z is reported beside it. The path status
// goes out as the enum's integer value. Both speed() and the _speed field are given, so a
// difference between them can be seen.
json AgentState(const NavMeshAgent2D& a) {
    const Vector3 p = a.GetTransform()->Position();
    return {{"position", Out(Vector2{p.x, p.y})}, {"z", p.z},
            {"destination", Out(a.destination())}, {"velocity", Out(a.velocity())},
            {"hasPath", a.hasPath()}, {"pathPending", a.pathPending()},
            {"pathStatus", static_cast<int>(a.pathStatus())}, {"remainingDistance", a.remainingDistance()},
            {"isOnNavMesh", a.isOnNavMesh()}, {"speed", a.speed()}, {"_speed", a._speed}};
}

// Builds the smallest skeleton a follower can be tried on: one bone, one slot on bone 0 and one
// region attachment in the default skin. The names have to agree: the slot asks for "region", the
// key the skin stores it under, and RegionFollower.Place refers to the slot as "slot". The bone's
// pose is not set here; Place writes it into the live skeleton afterwards.
std::shared_ptr<Skeletal::SkeletonData> OneBoneData(const json& bone, const json& attachment) {
    auto d = std::make_shared<Skeletal::SkeletonData>();
    d->name = "probe";
    d->bones.push_back({"root"});
    d->slots.push_back({"slot", 0, "region"});
    d->defaultSkin = std::make_shared<Skeletal::Skin>("default");
    auto r = std::make_shared<Skeletal::RegionAttachment>("region");
    r->x = Member(attachment, "x");
    r->y = Member(attachment, "y");
    r->rotation = Member(attachment, "rotation");
    // A scale left out of the request is 1, which keeps the attachment at its own size.
    r->scaleX = Member(attachment, "scaleX", 1);
    r->scaleY = Member(attachment, "scaleY", 1);
    d->defaultSkin->SetAttachment(0, "region", r);
    (void)bone;
    return d;
}

}  // namespace

NavigationProbe::NavigationProbe() {
    // Shared ownership, because the functions stored in the table outlive this constructor. The
    // ones that capture the pointer see the same registry, so a handle made by one call works in
    // another.
    auto objects = std::make_shared<Objects>();
    auto& c = m_calls;

    // ---- projections ----
    c["NavMeshUtils2D.ProjectTo2D"] = [](const json& a) { return Out(NavMeshUtils2D::ProjectTo2D(V3(Arg(a, 0)))); };
    c["NavMeshUtils2D.ProjectPointTo3D"] = [](const json& a) { return Out(NavMeshUtils2D::ProjectPointTo3D(V2(Arg(a, 0)))); };
    // Differs from the point projection in height: (3, 4) gives (3, 0.5, 4) here and (3, 0, 4)
    // there.
    c["NavMeshUtils2D.ProjectObjectTo3D"] = [](const json& a) { return Out(NavMeshUtils2D::ProjectObjectTo3D(V2(Arg(a, 0)))); };
    // A turn about z becomes the opposite turn about y, and the other two angles are dropped: (10,
    // 20, 90) gives (0, -90, 0).
    c["NavMeshUtils2D.RotationTo3D"] = [](const json& a) { return Out(NavMeshUtils2D::RotationTo3D(V3(Arg(a, 0)))); };
    // The height scale is fixed at 1: (2, 3) gives (2, 1, 3).
    c["NavMeshUtils2D.ScaleTo3D"] = [](const json& a) { return Out(NavMeshUtils2D::ScaleTo3D(V2(Arg(a, 0)))); };
    // Colliders: {"kind": "box"|"circle"|"polygon", "position", "scale", "euler", "offset", "size", "radius", "points"}.
    auto collider = [](const json& o) -> Ref<Collider2D> {
        if (!o.is_object()) throw BadRequest("a collider is an object");
        auto go = SceneObject::Create("probe collider");
        auto t = go->GetTransform();
        if (o.contains("position")) t->SetPosition(V3(o["position"]));
        if (o.contains("euler")) t->SetEulerAngles(V3(o["euler"]));
        if (o.contains("scale")) t->SetLocalScale(V3(o["scale"]));
        // A request without a kind gets a box, so calls that need a circle must name it.
        const std::string kind = o.value("kind", "box");
        Ref<Collider2D> co;
        if (kind == "box") {
            auto b = go->AddComponent<BoxCollider2D>();
            if (o.contains("size")) b->size = V2(o["size"]);
            co = b;
        } else if (kind == "circle") {
            auto ci = go->AddComponent<CircleCollider2D>();
            ci->radius = Member(o, "radius", 0.5f);
            co = ci;
        } else if (kind == "polygon") {
            auto p = go->AddComponent<PolygonCollider2D>();
            // The points are one outline while paths is a list of outlines, so they are wrapped
            // once: [p0, p1, p2] is read as [[p0, p1, p2]].
            if (o.contains("points")) p->paths = Polygons(json::array({o["points"]}));
            co = p;
        } else {
            throw BadRequest("collider kinds are box, circle and polygon");
        }
        // Set through the base type after the branches, so the offset works for the three kinds
        // alike.
        if (o.contains("offset")) co->offset = V2(o["offset"]);
        return co;
    };
    // Runs fn on a collider made from the first argument and then destroys its object. fn must
    // return finished JSON, not something that refers to the collider, because the object is gone
    // by the time the answer is used.
    auto withCollider = [collider](const json& a, auto fn) {
        Ref<Collider2D> co = collider(Arg(a, 0));
        json r = fn(*co.Get());
        SceneObject::DestroyImmediate(co->GetSceneObject());
        return r;
    };
    c["NavMeshUtils2D.ScaleFromBoxCollider2D"] = [withCollider](const json& a) {
        return withCollider(a, [](Collider2D& co) {
            // The kind comes from the request and not from the call name, so the two can disagree;
            // the cast catches that before the typed function is called.
            auto* b = dynamic_cast<BoxCollider2D*>(&co);
            if (!b) throw BadRequest("a box collider is needed");
            return Out(NavMeshUtils2D::ScaleFromBoxCollider2D(*b));
        });
    };
    c["NavMeshUtils2D.ScaleFromCircleCollider2D"] = [withCollider](const json& a) {
        return withCollider(a, [](Collider2D& co) {
            auto* b = dynamic_cast<CircleCollider2D*>(&co);
            if (!b) throw BadRequest("a circle collider is needed");
            return Out(NavMeshUtils2D::ScaleFromCircleCollider2D(*b));
        });
    };
    c["NavMeshUtils2D.ScaleFromPolygonCollider2D"] = [withCollider](const json& a) {
        return withCollider(a, [](Collider2D& co) { return Out(NavMeshUtils2D::ScaleFromEdgeCollider2D(co)); });
    };
    c["NavMeshUtils2D.ScaleFromEdgeCollider2D"] = c["NavMeshUtils2D.ScaleFromPolygonCollider2D"];
    c["NavMeshUtils2D.AdjustMinMax"] = [withCollider](const json& a) {
        const Vector2 mn = V2(Arg(a, 1)), mx = V2(Arg(a, 2));
        // Capturing by reference is fine here because withCollider runs the function before this
        // call returns.
        return withCollider(a, [&](Collider2D& co) {
            auto r = NavMeshUtils2D::AdjustMinMax(co, mn, mx);
            return json::array({Out(r[0]), Out(r[1])});
        });
    };
    c["ClipHelper.multiplier"] = [](const json&) { return json(ClipHelper::multiplier); };
    c["NavMesh2D.AllAreas"] = [](const json&) { return json(NavMesh2D::AllAreas); };
    c["NavMesh2D.ProjectedObjectY"] = [](const json&) { return json(NavMesh2D::ProjectedObjectY); };

    // ---- the mesh and its queries ----
    c["NavMeshBuilder2D.Build"] = [](const json& a) {
        // Starts from the builder's own defaults; members present in the optional third argument
        // replace them one by one.
        NavMeshBuildSettings2D s;
        if (a.size() > 2) {
            const json& o = a[2];
            s.cellSize = Member(o, "cellSize", s.cellSize);
            s.agentRadius = Member(o, "agentRadius", s.agentRadius);
            // Member reads floats, so the count goes through float and back, and a fraction is cut
            // off: 32.7 becomes 32.
            s.tileCells = static_cast<int>(Member(o, "tileCells", static_cast<float>(s.tileCells)));
        }
        auto data = NavMeshBuilder2D::Build(Polygons(Arg(a, 0)), a.size() > 1 ? Polygons(a[1]) : std::vector<NavMeshBuilder2D::Polygon>{}, s);
        // Hands the mesh to the navigation service, where the later path, raycast and sample calls
        // look for it. Build therefore has to come before them.
        NavMesh::SetData(data);
        return json{{"polygons", data->PolygonCount()}, {"tilesX", data->Layout().tilesX}, {"tilesZ", data->Layout().tilesZ}};
    };
    c["NavMesh2D.CalculatePath"] = [](const json& a) {
        // A flat list of integers, x then y for each point, in the units of ClipHelper.multiplier:
        // 30000, 40000 stands for (3, 4).
        std::vector<int> road;
        const bool ok = NavMesh2D::CalculatePath(V2(Arg(a, 0)), V2(Arg(a, 1)), road);
        return json{{"ok", ok}, {"road", road}};
    };
    c["NavMesh2D.Raycast"] = [](const json& a) {
        NavMeshHit2D hit;
        // The mask is optional, and leaving it out admits all areas.
        const int mask = a.size() > 2 ? static_cast<int>(Int(a, 2)) : NavMesh2D::AllAreas;
        const bool ok = NavMesh2D::Raycast(V2(Arg(a, 0)), V2(Arg(a, 1)), hit, mask);
        // The hit is sent whatever ok says, so a caller should look at ok before using its fields.
        return json{{"ok", ok}, {"hit", Out(hit)}};
    };
    c["NavMesh2D.SamplePosition"] = [](const json& a) {
        NavMeshHit2D hit;
        const int mask = a.size() > 2 ? static_cast<int>(Int(a, 2)) : NavMesh2D::AllAreas;
        // The second argument is the search distance and is required; the mask comes third, as in
        // Raycast.
        const bool ok = NavMesh2D::SamplePosition(V2(Arg(a, 0)), hit, F(a, 1), mask);
        return json{{"ok", ok}, {"hit", Out(hit)}};
    };

    // ---- agents, obstacles and frames ----
    c["NavMeshAgent2D.Create"] = [objects](const json& a) {
        auto go = SceneObject::Create("probe agent");
        go->GetTransform()->SetPosition(V3(Arg(a, 0)));
        // A third argument that is missing or not a string counts as "none", while an unknown
        // string is refused below.
        const std::string body = a.size() > 2 && a[2].is_string() ? a[2].get<std::string>() : "none";
        if (body == "dynamic" || body == "kinematic") {
            auto b = go->AddComponent<Rigidbody2D>();
            b->bodyType = body == "dynamic" ? RigidbodyType2D::Dynamic : RigidbodyType2D::Kinematic;
        } else if (body != "none") {
            throw BadRequest("bodies are none, dynamic and kinematic");
        }
        auto agent = std::make_shared<NavMeshAgent2D>();
        if (a.size() > 1 && a[1].is_object()) {
            const json& o = a[1];
            // Each member left out keeps the value the agent was constructed with.
            agent->_speed = Member(o, "speed", agent->_speed);
            agent->_acceleration = Member(o, "acceleration", agent->_acceleration);
            agent->_stoppingDistance = Member(o, "stoppingDistance", agent->_stoppingDistance);
            agent->_radius = Member(o, "radius", agent->_radius);
        }
        // Added last, so that the position, the body and the settings are in place when the agent
        // joins the object.
        go->AddComponent(agent);
        return json(objects->Add(go));
    };
    c["NavMeshAgent2D.SetDestination"] = [objects](const json& a) {
        return json(objects->Get<NavMeshAgent2D>(a, 0).SetDestination(V2(Arg(a, 1))));
    };
    c["NavMeshAgent2D.Warp"] = [objects](const json& a) { return json(objects->Get<NavMeshAgent2D>(a, 0).Warp(V2(Arg(a, 1)))); };
    c["NavMeshAgent2D.ResetPath"] = [objects](const json& a) {
        objects->Get<NavMeshAgent2D>(a, 0).ResetPath();
        return json(nullptr);
    };
    c["NavMeshAgent2D.Setspeed"] = [objects](const json& a) {
        objects->Get<NavMeshAgent2D>(a, 0).Setspeed(F(a, 1));
        return json(nullptr);
    };
    c["NavMeshAgent2D.State"] = [objects](const json& a) { return AgentState(objects->Get<NavMeshAgent2D>(a, 0)); };
    c["NavMeshAgent2D.CalculatePath"] = [objects](const json& a) {
        // Starts with no corners and the status PathInvalid, which is what the answer shows if the
        // call leaves it untouched.
        NavMeshPath2D p;
        const bool ok = objects->Get<NavMeshAgent2D>(a, 0).CalculatePath(V2(Arg(a, 1)), p);
        json corners = json::array();
        for (Vector2 v : p.corners) corners.push_back(Out(v));
        return json{{"ok", ok}, {"corners", corners}, {"status", static_cast<int>(p.status)}};
    };
    c["NavMeshObstacle2D.Create"] = [objects](const json& a) {
        auto go = SceneObject::Create("probe obstacle");
        go->GetTransform()->SetPosition(V3(Arg(a, 0)));
        // The optional second argument is one angle, about z, so the obstacle turns within the 2D
        // plane.
        go->GetTransform()->SetEulerAngles({0, 0, a.size() > 1 ? F(a, 1) : 0});
        auto ob = std::make_shared<NavMeshObstacle2D>();
        if (a.size() > 2) ob->size = V2(a[2]);
        // With a fourth argument, only a JSON true turns carving on; a number or string turns it
        // off. Without one, the component's default stays.
        if (a.size() > 3) ob->carve = Arg(a, 3).is_boolean() && a[3].get<bool>();
        go->AddComponent(ob);
        return json(objects->Add(go));
    };
    c["Object.Destroy"] = [objects](const json& a) {
        auto it = objects->byHandle.find(Int(a, 0));
        if (it == objects->byHandle.end()) throw BadRequest("no such object");
        // Destroy reads the reference out of the entry, so the entry is erased afterwards. From
        // then on the handle is answered as unknown.
        SceneObject::Destroy(it->second);
        objects->byHandle.erase(it);
        return json(nullptr);
    };
    c["Frame.Step"] = [](const json& a) {
        // The frame time comes first and the count second, with one frame as the default.
        const long long n = a.size() > 1 ? Int(a, 1) : 1;
        // Limits the work one request can ask for, and is checked before the cast so that the
        // count fits an int.
        if (n < 0 || n > 100000) throw BadRequest("frames are 0..100000");
        FrameLoop::StepFrames(static_cast<int>(n), F(a, 0));
        return json(nullptr);
    };

    // ---- animation handles ----
    c["SkeletonAnimationHandle.StringToHash"] = [](const json& a) { return json(SkeletonAnimationHandle::StringToHash(Str(a, 0))); };
    c["SkeletonAnimationHandle.Create"] = [objects](const json& a) {
        // [[state, animation], ...], [looped animations], [layers of state names]
        auto go = SceneObject::Create("probe character");
        // Kept inactive while it is put together, so that its parts come to life at
        // SetActive(true) below, with the skeleton data, controller and handle present.
        go->SetActive(false);
        auto data = std::make_shared<Skeletal::SkeletonData>();
        data->name = "probe";
        auto handle = std::make_shared<SkeletonAnimationHandle>();
        for (const json& e : Arg(a, 0)) {
            if (!e.is_array() || e.size() != 2 || !e[0].is_string() || !e[1].is_string())
                throw BadRequest("entries are [state, animation]");
            handle->statesAndAnimations.push_back({e[0].get<std::string>(), e[1].get<std::string>(), false});
            // The animation is also added to the skeleton data, so that a name the handle maps to
            // exists in the skeleton it plays on.
            data->animations.push_back({e[1].get<std::string>(), 1});
        }
        if (a.size() > 1)
            for (const json& n : a[1]) handle->loopAnimations.push_back(n.get<std::string>());
        auto anim = std::make_shared<Skeletal::SkeletonAnimation>();
        anim->skeletonData = data;
        go->AddComponent(anim);
        auto controller = std::make_shared<AnimatorController>();
        const json layers = a.size() > 2 ? a[2] : json::array();
        // The outer index names the layer: [["idle", "run"], ["aim"]] gives Layer0 with two states
        // and Layer1 with one. Each state gets its own StateToAnimationHandle. Without a third
        // argument the controller has no added layers.
        for (std::size_t l = 0; l < layers.size(); ++l) {
            auto& layer = controller->AddLayer("Layer" + std::to_string(l));
            for (const json& s : layers[l])
                layer.AddState(s.get<std::string>()).AddBehaviour(std::make_shared<StateToAnimationHandle>());
        }
        go->AddComponent<Animator>()->SetRuntimeAnimatorController(controller);
        go->AddComponent(handle);
        go->SetActive(true);
        return json(objects->Add(go));
    };
    c["SkeletonAnimationHandle.Setup"] = [objects](const json& a) {
        objects->Get<SkeletonAnimationHandle>(a, 0).Setup();
        return json(nullptr);
    };
    c["SkeletonAnimationHandle.GetAnimationForState"] = [objects](const json& a) {
        bool loop = false;
        auto& h = objects->Get<SkeletonAnimationHandle>(a, 0);
        // A string selects the lookup by state name and a number the lookup by hash, the form
        // StringToHash returns. A state without an animation is answered with null, not with an
        // error.
        auto name = Arg(a, 1).is_string() ? h.GetAnimationForState(Str(a, 1), loop)
                                           : h.GetAnimationForState(static_cast<int>(Int(a, 1)), loop);
        return json{{"animation", name ? json(*name) : json(nullptr)}, {"loop", loop}};
    };
    c["SkeletonAnimationHandle.PlayAnimationForState"] = [objects](const json& a) {
        auto& h = objects->Get<SkeletonAnimationHandle>(a, 0);
        const int layer = static_cast<int>(Int(a, 2));
        if (Arg(a, 1).is_string()) {
            h.PlayAnimationForState(Str(a, 1), layer);
        } else {
            h.PlayAnimationForState(static_cast<int>(Int(a, 1)), layer);
        }
        return json(nullptr);
    };
    c["SkeletonAnimationHandle.PlayNewAnimation"] = [objects](const json& a) {
        // The last argument must be a JSON boolean: get<bool> throws on a number such as 1.
        objects->Get<SkeletonAnimationHandle>(a, 0).PlayNewAnimation(Str(a, 1), static_cast<int>(Int(a, 2)),
                                                                   Arg(a, 3).get<bool>());
        return json(nullptr);
    };
    c["SkeletonAnimationHandle.GetCurrentAnimation"] = [objects](const json& a) {
        auto name = objects->Get<SkeletonAnimationHandle>(a, 0).GetCurrentAnimation(static_cast<int>(Int(a, 1)));
        return name ? json(*name) : json(nullptr);
    };
    c["SkeletonAnimationHandle.TargetAnimation"] = [objects](const json& a) {
        return json(objects->Get<SkeletonAnimationHandle>(a, 0).TargetAnimation());
    };
    c["Animator.Play"] = [objects](const json& a) {
        objects->Get<Animator>(a, 0).Play(Str(a, 1), static_cast<int>(Int(a, 2)));
        return json(nullptr);
    };
    // Places a follower on a one-bone skeleton whose bone matrix comes straight from the request,
    // and reports the resulting transform. Nothing is registered: both objects are gone when the
    // call returns, so requests do not affect each other through handles.
    c["RegionFollower.Place"] = [](const json& a) {
        // bone {a, b, c, d, worldX, worldY}, attachment {x, y, rotation, scaleX, scaleY},
        // underSkeleton bool, skeleton transform {position, euler, scale} (optional)
        const json& b = Arg(a, 0);
        auto hero = SceneObject::Create("probe skeleton");
        if (a.size() > 3 && a[3].is_object()) {
            const json& t = a[3];
            if (t.contains("position")) hero->GetTransform()->SetPosition(V3(t["position"]));
            if (t.contains("euler")) hero->GetTransform()->SetEulerAngles(V3(t["euler"]));
            if (t.contains("scale")) hero->GetTransform()->SetLocalScale(V3(t["scale"]));
        }
        auto anim = std::make_shared<Skeletal::SkeletonAnimation>();
        anim->skeletonData = OneBoneData(b, a.size() > 1 ? a[1] : json::object());
        hero->AddComponent(anim);
        // Taken by reference, because the values below must land in the live skeleton and not in a
        // copy. The component is added to its object first, and a and d fall back to 1.
        Skeletal::Bone& bone = anim->GetSkeleton()->Bones()[0];
        bone.a = Member(b, "a", 1), bone.b = Member(b, "b"), bone.c = Member(b, "c"), bone.d = Member(b, "d", 1);
        bone.worldX = Member(b, "worldX"), bone.worldY = Member(b, "worldY");
        auto prop = SceneObject::Create("probe follower");
        const bool under = a.size() > 2 && a[2].is_boolean() && a[2].get<bool>();
        if (under) prop->GetTransform()->SetParent(hero->GetTransform());
        auto f = std::make_shared<RegionFollower>();
        f->skeletonRenderer = Ref<Skeletal::SkeletonRenderer>(anim);
        f->slotName = "slot";
        prop->AddComponent(f);
        // Called by hand and not through a frame step, so the follower works on the bone values
        // just written. Initialize needs the renderer and the slot name set above, and LateUpdate
        // then does the placing.
        f->Initialize();
        f->LateUpdate();
        auto t = prop->GetTransform();
        json r = {{"localPosition", Out(t->LocalPosition())}, {"position", Out(t->Position())},
                  {"localScale", Out(t->LocalScale())}, {"localEuler", Out(t->LocalEulerAngles())},
                  {"euler", Out(t->EulerAngles())}, {"slotToBoneWorldRotation", f->GetSlotToBoneWorldRotation()}};
        // The result has been copied into r by now. The follower goes before the skeleton it
        // refers to.
        SceneObject::DestroyImmediate(prop);
        SceneObject::DestroyImmediate(hero);
        return r;
    };
}

}  // namespace Corvane::Probe
