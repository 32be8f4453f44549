// The file format of the player-preferences store: a JSON object of keys, each
// holding exactly one of {"int": n}, {"float": x} or {"string": "..."}.
//
//   auto values = PrefsFormat::Parse(fileText);   // throws FormatException when damaged
//   std::string text = PrefsFormat::Write(values);
//
// Stateless; safe from any thread.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace Corvane::Platform::PrefsFormat {

using Entry = std::variant<int, float, std::string>;
using Values = std::map<std::string, Entry>;

// Throws FormatException("Player preferences are damaged: <reason>") for anything else.
Values Parse(std::string_view text);
std::string Write(const Values& values);

}  // namespace Corvane::Platform::PrefsFormat
