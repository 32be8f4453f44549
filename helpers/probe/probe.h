// The helpers probe: one JSON request in, one JSON answer out.
//
//   Probe probe;
//   std::string answer = probe.Handle(R"({"call": "IOExtension.GetFileExtendName", "args": ["a/b.tar.gz"]})");
//   // {"result":".gz"}
//
// A request is {"call": "<Type.Member>", "args": [...]} and may carry "id";
// the answer is {"result": ...} or {"error": {"type": ..., "message": ...}},
// with the request's "id" copied when it had one. The calls and their shapes
// are listed in REFERENCE.md beside this file. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

namespace Corvane::Probe {

class Probe {
public:
    Probe();
    std::string Handle(const std::string& line);
    std::vector<std::string> CallNames() const;

    using Call = std::function<nlohmann::json(const nlohmann::json& args)>;
    // Adds (or replaces) a call, for programs that answer more than these.
    void Add(std::string name, Call call) { m_calls[std::move(name)] = std::move(call); }

private:
    std::map<std::string, Call> m_calls;
};

}  // namespace Corvane::Probe
