// Rich-text colour tags for console lines.
//
//   ColorUtils::ToColor("ready", ColorUtils::Green);   // "<color=#00FF18>ready</color>"
#pragma once

#include <string>
#include <string_view>

namespace Corvane::Runtime {

class ColorUtils {
public:
    static constexpr const char* White = "FFFFFF";
    static constexpr const char* Black = "000000";
    static constexpr const char* Red = "FF0000";
    static constexpr const char* Green = "00FF18";
    static constexpr const char* Oringe = "FF9400";
    static constexpr const char* Exception = "FF00BD";

    // The text unchanged when empty, else "<color=#" + color + ">" + str + "</color>"
    // (color: six hexadecimal digits without "#").
    static std::string ToColor(std::string_view str, std::string_view color);
};

}  // namespace Corvane::Runtime
