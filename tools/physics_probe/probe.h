// The physics probe: answers JSON requests, one per line,
//   {"call": "Type.Member", "args": [...], "id": "optional name"}
// with {"result": ...} or {"error": {"type": "...", "message": "..."}}.
// Calls live in one dispatch table from "Type.Member" to a handler; each part
// registers its own calls (RegisterPolygonCalls for the polygon tools).
//
//   Probe probe;  RegisterPolygonCalls(probe);
//   std::string answer = probe.HandleLine(R"({"call":"Vertices.GetArea","args":[[[0,0],[1,0],[0,1]]]})");
//
// Not thread-safe; one probe per session. HandleLine never throws.
#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "physics/polygon/vertices.h"

namespace Corvane::Tools {

using Json = nlohmann::json;

class Probe;

// What a handler sees: its arguments, the request's id (empty when none) and
// the objects earlier requests created.
struct ProbeCall {
    const Json& args;
    const std::string& id;
    Probe& probe;
};

class Probe {
public:
    using Handler = std::function<Json(ProbeCall&)>;

    void Add(const std::string& name, Handler handler);
    bool Has(const std::string& name) const { return m_handlers.count(name) != 0; }
    std::vector<std::string> Names() const;

    // One request line in, one answer line out.
    std::string HandleLine(const std::string& line);
    Json Handle(const Json& request);

    // Objects kept between requests, by the id their creating request carried.
    template <class T>
    std::shared_ptr<T> Find(const std::string& id) const {
        const auto it = m_objects.find(id);
        if (it == m_objects.end()) return nullptr;
        const auto* p = std::any_cast<std::shared_ptr<T>>(&it->second);
        return p ? *p : nullptr;
    }
    template <class T>
    void Keep(const std::string& id, std::shared_ptr<T> object) {
        m_objects[id] = std::move(object);
    }

    // The last request whose answer was a list of polygons, for drawing.
    struct Drawing {
        Ostrel::Physics2D::Common::Vertices outline;
        std::vector<Ostrel::Physics2D::Common::Vertices> pieces;
        std::string call;
    };
    void SetDrawing(Drawing drawing) { m_drawing = std::move(drawing); }
    const Drawing* LastDrawing() const { return m_drawing.call.empty() ? nullptr : &m_drawing; }

private:
    std::map<std::string, Handler> m_handlers;
    std::map<std::string, std::any> m_objects;
    Drawing m_drawing;
};

// Plain-value conversions shared by the registered calls. They throw
// FormatException on a value of the wrong shape.
namespace ProbeValues {
Platform::Fixed ToFixed(const Json& v);
Json FromFixed(Platform::Fixed f);
int ToInt(const Json& v);
Platform::FixedVector2 ToPoint(const Json& v);
Json FromPoint(const Platform::FixedVector2& p);
// An array of points, {"outline": [...], "holes": [[...], ...]}, or the id of a kept Vertices.
Ostrel::Physics2D::Common::Vertices ToPolygon(const Json& v, Probe& probe);
Json FromPolygon(const Ostrel::Physics2D::Common::Vertices& v);
Json FromPolygons(const std::vector<Ostrel::Physics2D::Common::Vertices>& pieces);
const Json& Arg(const Json& args, size_t index);
}  // namespace ProbeValues

void RegisterPolygonCalls(Probe& probe);
// The bridge's calls; RegisterBridgeCalls also registers the stateful ones.
void RegisterBridgeCalls(Probe& probe);
void RegisterBridgeObjectCalls(Probe& probe);

// An SVG picture of an outline (black) and its pieces (filled, one colour each).
std::string DrawSvg(const Probe::Drawing& drawing);

}  // namespace Corvane::Tools
