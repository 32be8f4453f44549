/*
 * Turns byte arrays into text and back, and converts lengths between pixels, inches and
 * centimetres. Access to a caller's buffer passes CheckRange first, so a bad range throws before
 * memory is read or written. The length conversions share one process-wide DPI, which must be set
 * above 0 before they are used.
 */
#include "helpers/utility_byte.h"

#include "platform/base/statics.h"

namespace Corvane::Runtime::Utility {

using Platform::Exception;

namespace {
float g_screenDpi = 0;
// Exists for its initializer, which registers the hook that makes the DPI unset again on a reset.
const bool kReset = Platform::RegisterResetHook([] { g_screenDpi = 0; });

void NeedDpi() {
    // Written as a negated comparison so that NaN is refused along with 0 and negatives.
    if (!(g_screenDpi > 0)) throw Exception("You must set screen DPI first.");
}
}  // namespace

std::string Byte::GetBuffer(const ByteArray* buffer, int offset, int length) {
    Converter::CheckRange(buffer, offset, length, "Buffer is invalid.");
    if (length < 0) throw Exception("Start index is invalid.");
    std::string out = "[";
    for (int i = 0; i < length; ++i) {
        out += std::to_string((*buffer)[static_cast<std::size_t>(offset + i)]);
        // The closing bracket comes with the last element, so a length of 0 never reaches it.
        out += i + 1 < length ? "," : "]";
    }
    return out;
}

float Converter::ScreenDpi() { return g_screenDpi; }
void Converter::SetScreenDpi(float dpi) { g_screenDpi = dpi; }

void Converter::CheckRange(const ByteArray* buffer, long long startIndex, long long count, const char* missing) {
    if (!buffer) throw Exception(missing);
    // The sum is made in long long, so two large int arguments cannot overflow past the test. A
    // start equal to the size passes when the count is 0.
    if (startIndex < 0 || count < 0 || startIndex + count > static_cast<long long>(buffer->size()))
        throw Exception("Start index is invalid.");
}

ByteArray Converter::GetBytes(const std::optional<std::string>& value, const Encoding* encoding) {
    if (!value) throw Exception("Value is invalid.");
    if (!encoding) throw Exception("Encoding is invalid.");
    return encoding->GetBytes(*value);
}

int Converter::GetBytes(const std::optional<std::string>& value, const Encoding* encoding, ByteArray* buffer,
                        int startIndex) {
    // Encoded first because the range test needs the byte count, which can exceed the character
    // count. The buffer is not resized.
    ByteArray bytes = GetBytes(value, encoding);
    CheckRange(buffer, startIndex, static_cast<long long>(bytes.size()), "Buffer is invalid.");
    std::copy(bytes.begin(), bytes.end(), buffer->begin() + startIndex);
    return static_cast<int>(bytes.size());
}

std::string Converter::GetString(const ByteArray* value, const Encoding* encoding) {
    // A missing array gets length 0 here and is then refused by CheckRange.
    return GetString(value, 0, value ? static_cast<int>(value->size()) : 0, encoding);
}

std::string Converter::GetString(const ByteArray* value, int startIndex, int length, const Encoding* encoding) {
    if (!encoding) throw Exception("Encoding is invalid.");
    CheckRange(value, startIndex, length, "Value is invalid.");
    return encoding->GetString(std::span<const std::uint8_t>(value->data() + startIndex, static_cast<std::size_t>(length)));
}

float Converter::GetCentimetersFromPixels(float pixels) {
    NeedDpi();
    return InchesToCentimeters * pixels / g_screenDpi;
}
float Converter::GetPixelsFromCentimeters(float centimeters) {
    NeedDpi();
    return CentimetersToInches * centimeters * g_screenDpi;
}
float Converter::GetInchesFromPixels(float pixels) {
    NeedDpi();
    return pixels / g_screenDpi;
}
float Converter::GetPixelsFromInches(float inches) {
    NeedDpi();
    return inches * g_screenDpi;
}

}  // namespace Corvane::Runtime::Utility
