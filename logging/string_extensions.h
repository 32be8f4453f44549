// Text helpers used by the logger.
//
//   std::string p = StringExtensions::FixPath("Logs\\2024_01_01");   // "Logs/2024_01_01"
#pragma once

#include <string>
#include <string_view>

namespace Corvane::Runtime {

class StringExtensions {
public:
    // Every backslash replaced by a slash.
    static std::string FixPath(std::string_view str);
};

}  // namespace Corvane::Runtime
