// The render probe: one JSON request in, one JSON answer out, for checking
// the render effects from outside.
//
//   Probe probe;
//   std::string answer = probe.Handle(R"({"call": "MatrixUtils.GetPosition", "args": [{"rows": [[1,0,0,2],[0,1,0,3],[0,0,1,4],[0,0,0,1]]}]})");
//   // {"result":{"x":2.0,"y":3.0,"z":4.0}}
//
// A request is {"call": "<Type.Member>", "args": [...]} and may carry "id",
// which names the object a stateful call works on and is copied into the
// answer. The answer is {"result": ...} or {"error": {"type", "message"}}.
// Calls keep process state (configuration store, render-scale switch, focus
// transitions, spherical-harmonics tools) so a short sequence can drive them.
// The calls and their shapes are listed in REFERENCE.md beside this file.
// Main thread only.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace Corvane::RenderProbe {

class Probe {
public:
    Probe();
    std::string Handle(const std::string& line);
    std::vector<std::string> CallNames() const;

    // The request's arguments and its id ("" when none).
    struct Request {
        const nlohmann::json& args;
        const std::string& id;
    };
    using Call = std::function<nlohmann::json(const Request&)>;

private:
    std::map<std::string, Call> m_calls;
};

}  // namespace Corvane::RenderProbe
