// Readers of a request's arguments and writers of plain result shapes, shared
// by the probes so that a wrong shape reads the same everywhere.
//
//   float margin = Args::F(args, 1);                 // "argument 1 must be a number"
//   Vector3 p = Args::V3(Args::Arg(args, 0));        // {"x", "y", "z"}, missing members 0
//   return Args::Out(p);
//
// Every misfit throws BadRequest (answered with the type "ProbeError"):
//   "missing argument <i>", "argument <i> must be a number" (an integer, a
//   text, a text or null, true or false), "an object is expected",
//   "member \"<key>\" must be a number".
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "helpers/probe/line_protocol.h"
#include "platform/scene/math_types.h"

namespace Corvane::Probe::Args {

using nlohmann::json;

inline std::string Argument(std::size_t i) { return "argument " + std::to_string(i); }

inline const json& Arg(const json& a, std::size_t i) {
    if (!a.is_array() || i >= a.size()) throw BadRequest("missing " + Argument(i));
    return a[i];
}
// Given at all (null included).
inline bool Given(const json& a, std::size_t i) { return a.is_array() && i < a.size(); }
// Given and not null.
inline bool Has(const json& a, std::size_t i) { return Given(a, i) && !a[i].is_null(); }

inline double Number(const json& v, const std::string& what) {
    if (!v.is_number()) throw BadRequest(what + " must be a number");
    return v.get<double>();
}
inline double Num(const json& a, std::size_t i) { return Number(Arg(a, i), Argument(i)); }
inline float F(const json& a, std::size_t i) { return static_cast<float>(Num(a, i)); }
inline long long Int(const json& a, std::size_t i) {
    const json& v = Arg(a, i);
    if (!v.is_number_integer()) throw BadRequest(Argument(i) + " must be an integer");
    return v.get<long long>();
}
inline std::optional<std::string> Text(const json& a, std::size_t i) {
    const json& v = Arg(a, i);
    if (v.is_null()) return std::nullopt;
    if (!v.is_string()) throw BadRequest(Argument(i) + " must be a text or null");
    return v.get<std::string>();
}
inline std::string Str(const json& a, std::size_t i) {
    const json& v = Arg(a, i);
    if (!v.is_string()) throw BadRequest(Argument(i) + " must be a text");
    return v.get<std::string>();
}
inline bool Bool(const json& a, std::size_t i) {
    const json& v = Arg(a, i);
    if (!v.is_boolean()) throw BadRequest(Argument(i) + " must be true or false");
    return v.get<bool>();
}

// A number member of an object, `fallback` when absent.
inline float Member(const json& o, const char* key, float fallback = 0) {
    if (!o.is_object()) throw BadRequest("an object is expected");
    return o.contains(key) ? static_cast<float>(Number(o[key], std::string("member \"") + key + "\"")) : fallback;
}
inline Platform::Vector2 V2(const json& o) { return {Member(o, "x"), Member(o, "y")}; }
inline Platform::Vector3 V3(const json& o) { return {Member(o, "x"), Member(o, "y"), Member(o, "z")}; }

inline json Out(Platform::Vector2 v) { return {{"x", v.x}, {"y", v.y}}; }
inline json Out(Platform::Vector3 v) { return {{"x", v.x}, {"y", v.y}, {"z", v.z}}; }

}  // namespace Corvane::Probe::Args
