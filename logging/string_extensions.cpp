/*
 * Rewrites separators in a copy; length and doubled separators stay as given.
 */
#include "logging/string_extensions.h"

namespace Corvane::Runtime {

std::string StringExtensions::FixPath(std::string_view str) {
    std::string out(str);
    for (auto& c : out)
        if (c == '\\') c = '/';
    return out;
}

}  // namespace Corvane::Runtime
