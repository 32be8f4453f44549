// The line protocol the probes share: one JSON request in, one JSON answer out.
//
//   std::string answer = AnswerLine(line, [&](const std::string& call, const json& args, const json& id) {
//       return RunMyCall(call, args);   // throws BadRequest("unknown call ...") and the like
//   });
//
// A request is {"call": "<Type.Member>", "args": [...]} and may carry "id";
// the answer is {"result": ...} or {"error": {"type": ..., "message": ...}},
// with the request's "id" copied when it had one. A malformed request or a
// wrong argument shape is a BadRequest, reported with the type "ProbeError".
#pragma once

#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/base/errors.h"
#include "platform/console/console.h"

namespace Corvane::Probe {

struct BadRequest : Platform::Exception {
    explicit BadRequest(std::string m) : Exception(std::move(m)) {}
    const char* KindName() const noexcept override { return "ProbeError"; }
};

using CallRunner =
    std::function<nlohmann::json(const std::string& call, const nlohmann::json& args, const nlohmann::json& id)>;

inline std::string AnswerLine(const std::string& line, const CallRunner& run) {
    using nlohmann::json;
    json answer;
    json id;
    try {
        json request;
        try {
            request = json::parse(line);
        } catch (const json::exception& e) {
            throw BadRequest(std::string("malformed request: ") + e.what());
        }
        if (!request.is_object() || !request.contains("call") || !request["call"].is_string())
            throw BadRequest("a request is {\"call\": \"<Type.Member>\", \"args\": [...]}");
        if (request.contains("id")) id = request["id"];
        json args = request.value("args", json::array());
        if (!args.is_array()) throw BadRequest("\"args\" must be an array");
        answer = {{"result", run(request["call"].get<std::string>(), args, id)}};
    } catch (const Platform::Exception& e) {
        answer = {{"error", {{"type", e.KindName()}, {"message", e.what()}}}};
    } catch (const json::exception& e) {
        answer = {{"error", {{"type", "ProbeError"}, {"message", e.what()}}}};
    } catch (const std::exception& e) {
        answer = {{"error", {{"type", "Exception"}, {"message", e.what()}}}};
    }
    if (!id.is_null()) answer["id"] = id;
    return answer.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Calls by name, answered through AnswerLine.
class CallTable {
public:
    using Call = std::function<nlohmann::json(const nlohmann::json& args)>;
    // Adds (or replaces) a call.
    void Add(std::string name, Call call) { m_calls[std::move(name)] = std::move(call); }
    std::vector<std::string> CallNames() const {
        std::vector<std::string> names;
        for (const auto& [name, call] : m_calls) names.push_back(name);
        return names;
    }
    std::string Handle(const std::string& line) const {
        return AnswerLine(line, [this](const std::string& call, const nlohmann::json& args, const nlohmann::json&) {
            auto it = m_calls.find(call);
            if (it == m_calls.end()) throw BadRequest("unknown call " + call);
            return it->second(args);
        });
    }

protected:
    std::map<std::string, Call> m_calls;
};

// One answer line per non-blank request line, flushed at once, until the input
// ends. The handler is a CallTable or anything else with Handle(line).
template <class Handler>
int ServeLines(Handler& handler, std::istream& in = std::cin, std::ostream& out = std::cout) {
    std::string line;
    while (std::getline(in, line)) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        out << handler.Handle(line) << "\n" << std::flush;
    }
    return 0;
}

// A probe program's main loop: log lines go to standard error, so that
// standard output holds only answers.
template <class Handler>
int ServeStandardStreams(Handler& handler) {
    Platform::Console::SetSink([](Platform::LogType, const std::string& m) { std::cerr << m << "\n"; });
    return ServeLines(handler);
}

}  // namespace Corvane::Probe
