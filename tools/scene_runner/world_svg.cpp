#include "tools/scene_runner/world_svg.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <limits>

#include <nlohmann/json.hpp>

#include "physics/bridge/constraints.h"
#include "platform/base/errors.h"
#include "platform/scene/scene_object.h"

namespace Corvane::Tools {

using Ostrel::BoxDrawer;
using Ostrel::EngineDrawer;
using Ostrel::Physics2D::ConstraintHierarchy2D;
using Ostrel::Physics2D::ConstraintTransform;
using Ostrel::Physics2D::Dynamics::Body;
using Ostrel::Physics2D::Dynamics::World;
using Platform::FormatException;
using Platform::Vector2;
using Json = nlohmann::json;

namespace {

int Integer(const Json& entry, const char* key) {
    if (!entry.contains(key) || !entry[key].is_number_integer()) {
        throw FormatException(std::string("A constraint needs the integer \"") + key + "\".");
    }
    return entry[key].get<int>();
}

std::vector<int> Integers(const Json& entry, const char* key, size_t count) {
    const Json& v = entry.contains(key) ? entry[key] : Json();
    if (!v.is_array() || v.size() != count) {
        throw FormatException(std::string("A constraint's \"") + key + "\" is an array of " + std::to_string(count) + " integers.");
    }
    std::vector<int> out;
    for (const Json& n : v) {
        if (!n.is_number_integer()) throw FormatException(std::string("A constraint's \"") + key + "\" holds integers.");
        out.push_back(n.get<int>());
    }
    return out;
}

std::shared_ptr<Body> BodyAt(World& world, int index) {
    if (index < 0 || index >= world.BodyCount()) {
        throw FormatException("A constraint names body " + std::to_string(index) + " of " + std::to_string(world.BodyCount()) + ".");
    }
    // The world keeps its newest body first.
    return *std::next(world.BodyList.rbegin(), index);
}

}  // namespace

void AddSceneConstraints(World& world, const std::string& sceneText) {
    const Json scene = Json::parse(sceneText, nullptr, false);
    if (scene.is_discarded() || !scene.is_object() || !scene.contains("constraints")) return;
    const Json& list = scene["constraints"];
    if (!list.is_array()) throw FormatException("\"constraints\" is an array.");
    for (const Json& entry : list) {
        if (!entry.is_object()) throw FormatException("A constraint is an object.");
        const std::string type = entry.value("type", "");
        auto parent = BodyAt(world, Integer(entry, "parent"));
        auto child = BodyAt(world, Integer(entry, "child"));
        if (type == "hierarchy") {
            const auto offset = Integers(entry, "offset", 2);
            auto c = std::make_shared<ConstraintHierarchy2D>(parent, child, Ostrel::Physics2D::FixedVector2());
            c->SetOffset(offset[0], offset[1]);
            parent->AddBodyConstraint(c);
        } else if (type == "transform") {
            const auto trs = Integers(entry, "trs", 5);
            auto c = std::make_shared<ConstraintTransform>(parent, child);
            c->SetTRS(trs[0], trs[1], trs[2], trs[3], trs[4]);
            parent->AddBodyConstraint(c);
        } else {
            throw FormatException("Unknown constraint type \"" + type + "\".");
        }
    }
}

void DrawWorld(World& world, EngineDrawer& lines) {
    using Ostrel::Physics2D::Common::DrawFlag;
    BoxDrawer drawer(&lines);
    drawer.SetFlags(DrawFlag::DrawShape | DrawFlag::DrawJoint | DrawFlag::DrawPair | DrawFlag::DrawCenterOfMass);
    Ostrel::Physics2D::Common::IDrawer* previous = world.Drawer;
    world.SetDebugDrawer(&drawer);
    world.DebugDraw();
    world.SetDebugDrawer(previous);
    auto origin = [](const Body& b) { return Vector2{b.GetPosition().x.ToFloat(), b.GetPosition().y.ToFloat()}; };
    for (const auto& constraint : world.bodyConstraints) {
        const Body* parent = nullptr;
        const Body* child = nullptr;
        if (auto* h = dynamic_cast<const ConstraintHierarchy2D*>(constraint.get())) {
            parent = h->parent.get(), child = h->child.get();
        } else if (auto* t = dynamic_cast<const ConstraintTransform*>(constraint.get())) {
            parent = t->parent.get(), child = t->child.get();
        }
        if (parent != nullptr && child != nullptr) lines.AddLine(kConstraintLinkColor, origin(*parent), origin(*child));
    }
}

std::string LinesSvg(const EngineDrawer& lines) {
    float minX = std::numeric_limits<float>::max(), minY = minX;
    float maxX = std::numeric_limits<float>::lowest(), maxY = maxX;
    auto grow = [&](Vector2 p) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    };
    for (const auto& [colour, segments] : lines.Lines()) {
        for (const auto& [a, b] : segments) grow(a), grow(b);
    }
    for (const auto& [colour, points] : lines.Points()) {
        for (const Vector2& p : points) grow(p);
    }
    if (minX > maxX) minX = minY = -1, maxX = maxY = 1;  // nothing drawn
    const float width = std::max(maxX - minX, 1e-3f), height = std::max(maxY - minY, 1e-3f);
    const float margin = 0.05f * std::max(width, height);
    const float scale = 800.0f / (width + 2 * margin);
    char buf[256];
    std::string svg;
    std::snprintf(buf, sizeof buf,
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"800\" height=\"%.0f\" viewBox=\"%g %g %g %g\">\n",
                  (height + 2 * margin) * scale, minX - margin, -maxY - margin, width + 2 * margin, height + 2 * margin);
    svg += buf;
    svg += "<g transform=\"scale(1,-1)\" fill=\"none\">\n";
    auto colour = [&](uint32_t argb) {
        std::snprintf(buf, sizeof buf, "#%06x\" stroke-opacity=\"%.3g", argb & 0xFFFFFFu, ((argb >> 24) & 0xFFu) / 255.0);
        return std::string(buf);
    };
    for (const auto& [argb, segments] : lines.Lines()) {
        svg += "<path vector-effect=\"non-scaling-stroke\" stroke=\"" + colour(argb) + "\" d=\"";
        for (const auto& [a, b] : segments) {
            std::snprintf(buf, sizeof buf, "M%g %gL%g %g", a.x, a.y, b.x, b.y);
            svg += buf;
        }
        svg += "\"/>\n";
    }
    const float dot = 3.0f / scale;
    for (const auto& [argb, points] : lines.Points()) {
        for (const Vector2& p : points) {
            std::snprintf(buf, sizeof buf, "<circle cx=\"%g\" cy=\"%g\" r=\"%g\" fill=\"#%06x\"/>\n", p.x, p.y, dot, argb & 0xFFFFFFu);
            svg += buf;
        }
    }
    svg += "</g>\n</svg>\n";
    return svg;
}

std::string WorldSvg(World& world) {
    auto go = Platform::SceneObject::Create("scene drawing");
    auto lines = go->AddComponent<EngineDrawer>();
    DrawWorld(world, *lines);
    std::string svg = LinesSvg(*lines);
    Platform::SceneObject::Destroy(go);
    return svg;
}

}  // namespace Corvane::Tools
