/*
 * Answers JSON requests by name and converts between JSON and the polygon types the handlers work
 * on. HandleLine parses a text line and passes it to Handle, which finds the handler for the
 * request's "call" and wraps its return value under "result"; exceptions thrown on the way become
 * an "error" answer. Handlers have to be added before a request names them. The value conversions
 * throw on a bad shape and leave the reporting to Handle. DrawSvg stands apart from that path and
 * turns a Drawing into SVG text.
 */
#include "tools/physics_probe/probe.h"

#include <algorithm>
#include <cstdio>

#include "platform/base/errors.h"

namespace Corvane::Tools {

using Ostrel::Physics2D::Common::Vertices;
using Platform::FormatException;

// Adding under a name already in use replaces the earlier handler.
void Probe::Add(const std::string& name, Handler handler) { m_handlers[name] = std::move(handler); }

// The names come out sorted, because m_handlers is a std::map.
std::vector<std::string> Probe::Names() const {
    std::vector<std::string> names;
    for (const auto& [name, handler] : m_handlers) names.push_back(name);
    return names;
}

namespace {
Json Error(const std::string& type, const std::string& message) {
    return Json{{"error", {{"type", type}, {"message", message}}}};
}
}  // namespace

Json Probe::Handle(const Json& request) {
    try {
        // The order of the checks matters: reading a missing key from a const Json is undefined in
        // nlohmann, so contains() has to come before request["call"].
        if (!request.is_object() || !request.contains("call") || !request["call"].is_string())
            throw FormatException("A request is an object with a \"call\" text.");
        const std::string name = request["call"].get<std::string>();
        const auto it = m_handlers.find(name);
        if (it == m_handlers.end()) throw Platform::KeyNotFoundException("Unknown call: " + name);
        const Json args = request.contains("args") ? request["args"] : Json::array();
        if (!args.is_array()) throw FormatException("\"args\" must be an array.");
        std::string id;
        if (request.contains("id")) {
            if (!request["id"].is_string()) throw FormatException("\"id\" must be a text.");
            id = request["id"].get<std::string>();
        }
        // The call refers to the locals args and id, so a handler must not hold on to it after
        // returning.
        ProbeCall call{args, id, *this};
        return Json{{"result", it->second(call)}};
    } catch (const Platform::ArgumentException& e) {
        // The first matching clause wins, so the argument case stays ahead of the broader ones;
        // behind them its "param" would be lost. Json::exception likewise has to precede
        // std::exception, its base.
        Json answer = Error(e.KindName(), e.Message());
        if (!e.ParamName().empty()) answer["error"]["param"] = e.ParamName();
        return answer;
    } catch (const Platform::Exception& e) {
        return Error(e.KindName(), e.Message());
    } catch (const Json::exception& e) {
        return Error("FormatException", e.what());
    } catch (const std::exception& e) {
        return Error("Exception", e.what());
    }
}

// Parsing needs its own catch, because Handle starts from a request that is already Json. dump()
// without an indent writes a single line, which keeps one answer line per request line.
std::string Probe::HandleLine(const std::string& line) {
    Json request;
    try {
        request = Json::parse(line);
    } catch (const Json::exception& e) {
        return Error("FormatException", e.what()).dump();
    }
    return Handle(request).dump();
}

namespace ProbeValues {

Platform::Fixed ToFixed(const Json& v) {
    if (!v.is_number()) throw FormatException("Expected a number.");
    return Platform::Fixed::FromDouble(v.get<double>());
}

Json FromFixed(Platform::Fixed f) { return f.ToDouble(); }

Platform::FixedVector2 ToPoint(const Json& v) {
    if (!v.is_array() || v.size() != 2) throw FormatException("A point is [x, y].");
    return {ToFixed(v[0]), ToFixed(v[1])};
}

Json FromPoint(const Platform::FixedVector2& p) { return Json::array({FromFixed(p.x), FromFixed(p.y)}); }

namespace {
Vertices Points(const Json& v) {
    if (!v.is_array()) throw FormatException("A polygon is an array of points.");
    Vertices out;
    for (const Json& p : v) out.push_back(ToPoint(p));
    return out;
}
}  // namespace

// An id yields a copy, so changing the returned polygon leaves the kept one as it was. Find also
// gives null when the id belongs to an object of another type, and that is reported as a missing
// id too.
Vertices ToPolygon(const Json& v, Probe& probe) {
    if (v.is_string()) {
        const auto kept = probe.Find<Vertices>(v.get<std::string>());
        if (!kept) throw Platform::KeyNotFoundException("No object with id " + v.get<std::string>());
        return *kept;
    }
    if (v.is_object()) {
        if (!v.contains("outline")) throw FormatException("A polygon object has an \"outline\".");
        Vertices out = Points(v["outline"]);
        if (v.contains("holes")) {
            if (!v["holes"].is_array()) throw FormatException("\"holes\" is an array of polygons.");
            for (const Json& h : v["holes"]) out.Holes.push_back(Points(h));
        }
        return out;
    }
    return Points(v);
}

// Writes just the points of v itself; its Holes do not appear in the answer.
Json FromPolygon(const Vertices& v) {
    Json out = Json::array();
    for (const auto& p : v) out.push_back(FromPoint(p));
    return out;
}

Json FromPolygons(const std::vector<Vertices>& pieces) {
    Json out = Json::array();
    for (const Vertices& p : pieces) out.push_back(FromPolygon(p));
    return out;
}

// 3 is accepted but 3.0 is not, since nlohmann stores the latter as a floating-point value.
int ToInt(const Json& v) {
    if (!v.is_number_integer()) throw FormatException("Expected an integer.");
    return v.get<int>();
}

// The index counts from 0 and the message from 1. The returned reference points into args and is
// valid no longer than it.
const Json& Arg(const Json& args, size_t index) {
    if (index >= args.size()) throw FormatException("Missing argument " + std::to_string(index + 1) + ".");
    return args[index];
}

}  // namespace ProbeValues

std::string DrawSvg(const Probe::Drawing& drawing) {
    // The box from 0 to 1 serves a drawing without points. The first point replaces it, so a shape
    // far from the origin is not shrunk to fit the origin in.
    double minX = 0, minY = 0, maxX = 1, maxY = 1;
    bool first = true;
    auto extend = [&](const Vertices& v) {
        for (const auto& p : v) {
            const double x = p.x.ToDouble(), y = p.y.ToDouble();
            if (first) {
                minX = maxX = x;
                minY = maxY = y;
                first = false;
            }
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    };
    extend(drawing.outline);
    for (const Vertices& p : drawing.pieces) extend(p);
    // The floor of 1e-9 keeps the division finite when the points coincide. A span of 760 leaves a
    // margin of 20 on both sides of the 800 picture: a 4 by 4 square at the origin gets scale 190,
    // and its corner (0, 0) lands at (20, 780).
    const double size = std::max({maxX - minX, maxY - minY, 1e-9});
    const double scale = 760.0 / size;
    auto path = [&](const Vertices& v) {
        std::string d;
        char buf[64];
        for (int i = 0; i < v.Count(); ++i) {
            // y grows upward in the polygon, downward in the picture.
            std::snprintf(buf, sizeof buf, "%s%.3f %.3f ", i == 0 ? "M" : "L", 20 + (v[i].x.ToDouble() - minX) * scale,
                          20 + (maxY - v[i].y.ToDouble()) * scale);
            d += buf;
        }
        return d + "Z";
    };
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"800\" height=\"800\" viewBox=\"0 0 800 800\">\n";
    svg += "<title>" + drawing.call + "</title>\n<rect width=\"800\" height=\"800\" fill=\"white\"/>\n";
    for (size_t i = 0; i < drawing.pieces.size(); ++i) {
        char fill[32];
        // Steps of 137 degrees keep neighbouring pieces apart in hue: 0, 137, 274, then 411 - 360
        // = 51.
        std::snprintf(fill, sizeof fill, "hsl(%zu,70%%,75%%)", (i * 137) % 360);
        svg += "<path d=\"" + path(drawing.pieces[i]) + "\" fill=\"" + fill +
               "\" stroke=\"#335\" stroke-width=\"1\" fill-opacity=\"0.8\"/>\n";
    }
    // Drawn after the pieces, because SVG paints later elements on top and the fills would cover
    // the lines.
    if (drawing.outline.Count() > 0)
        svg += "<path d=\"" + path(drawing.outline) + "\" fill=\"none\" stroke=\"black\" stroke-width=\"2.5\"/>\n";
    for (const Vertices& hole : drawing.outline.Holes)
        svg += "<path d=\"" + path(hole) + "\" fill=\"none\" stroke=\"black\" stroke-width=\"2.5\"/>\n";
    return svg + "</svg>\n";
}

}  // namespace Corvane::Tools
