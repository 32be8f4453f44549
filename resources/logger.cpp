/*
 * Expands composite formats such as "{0} {1}" for the log calls and holds the Loggable switch,
 * which a reset hook turns off again.
 */
#include "resources/logger.h"

#include "platform/base/errors.h"
#include "platform/base/statics.h"

namespace Corvane::Runtime {

bool Logger::Loggable = false;

namespace {
const bool kReset = Platform::RegisterResetHook([] { Logger::Loggable = false; });
}

// Argument text is appended without being scanned, so braces in it stay as they are. "{{{0}}}"
// with "a" gives "{a}": a doubled brace, the placeholder up to the next closing brace, then a
// doubled closing brace.
std::string Logger::Format(std::string_view format, const std::vector<std::string>& args) {
    const char* bad = "Input string was not in a correct format.";
    std::string out;
    out.reserve(format.size());
    for (std::size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c == '{') {
            if (i + 1 < format.size() && format[i + 1] == '{') {
                out += '{';
                ++i;
                continue;
            }
            std::size_t close = format.find('}', i);
            if (close == std::string_view::npos || close == i + 1) throw Platform::FormatException(bad);
            std::size_t index = 0;
            for (std::size_t k = i + 1; k < close; ++k) {
                // Only digits are accepted, so "{0,5}" throws. The limit is tested before each
                // multiplication and keeps index from overflowing on a long run of digits.
                if (format[k] < '0' || format[k] > '9' || index > 100000) throw Platform::FormatException(bad);
                index = index * 10 + static_cast<std::size_t>(format[k] - '0');
            }
            if (index >= args.size())
                throw Platform::FormatException(
                    "Index (zero based) must be greater than or equal to zero and less than the size of the argument list.");
            out += args[index];
            // The loop's own increment then steps past the closing brace.
            i = close;
        } else if (c == '}') {
            if (i + 1 < format.size() && format[i + 1] == '}') {
                out += '}';
                ++i;
                continue;
            }
            throw Platform::FormatException(bad);
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace Corvane::Runtime
