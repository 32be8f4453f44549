/*
 * Wraps non-empty text in a colour tag, built in one reserved buffer.
 */
#include "logging/color_utils.h"

namespace Corvane::Runtime {

std::string ColorUtils::ToColor(std::string_view str, std::string_view color) {
    if (str.empty()) return std::string(str);
    std::string out;
    // Fixed tag text: 8 + 1 + 8 = 17.
    out.reserve(str.size() + color.size() + 17);
    out.append("<color=#").append(color).append(">").append(str).append("</color>");
    return out;
}

}  // namespace Corvane::Runtime
