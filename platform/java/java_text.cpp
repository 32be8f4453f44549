/*
 * Converts text between UTF-8 and UTF-16 and decodes single UTF-8 sequences. The two directions
 * treat bad input differently: malformed UTF-8 is refused with an exception, while a lone
 * surrogate is replaced, so text coming from Java always converts.
 */
#include "platform/java/java_text.h"

#include "platform/base/errors.h"

namespace Corvane::Platform {

// `at` must lie inside the text, as the first byte is read unchecked. The code point is written
// only on success.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at, char32_t* codePoint) {
    const auto b0 = static_cast<unsigned char>(text[at]);
    // The lead byte sets the length; a continuation byte (0x80 to 0xBF) cannot start a sequence
    // and gives 0.
    std::size_t len = b0 < 0x80 ? 1 : b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 0;
    if (len == 0 || b0 > 0xF4 || at + len > text.size()) return 0;
    // Keeps the payload bits of the lead byte: the mask is 0x1F for two bytes, 0x0F for three and
    // 0x07 for four.
    char32_t cp = len == 1 ? b0 : b0 & (0x7F >> len);
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(text[at + k]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // The smallest code point each length may carry. C0 80 decodes to 0, below 0x80, and is
    // refused as overlong.
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    if (codePoint) *codePoint = cp;
    return len;
}

std::u16string Utf8ToUtf16(std::string_view text) {
    // Never more units than bytes; written in place, trimmed at the end.
    std::u16string out(text.size(), u'\0');
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            out[n++] = static_cast<unsigned char>(text[i++]);
            continue;
        }
        char32_t cp = 0;
        const std::size_t len = Utf8SequenceLength(text, i, &cp);
        if (len == 0) throw FormatException("A text for Java is not valid UTF-8.");
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600, which splits into 0xD83D and 0xDE00.
            cp -= 0x10000;
            out[n++] = static_cast<char16_t>(0xD800 + (cp >> 10));
            out[n++] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out[n++] = static_cast<char16_t>(cp);
        }
        i += len;
    }
    out.resize(n);
    return out;
}

std::string Utf16ToUtf8(std::u16string_view units) {
    // At most three bytes per unit (a pair of units makes four); written in place, trimmed at the end.
    std::string out(units.size() * 3, '\0');
    std::size_t n = 0;
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t cp = units[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            // Reverses the split above: 0xD83D and 0xDE00 give 0x1F600. The extra increment skips
            // the low half.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out[n++] = static_cast<char>(cp);
        } else if (cp < 0x800) {
            out[n++] = static_cast<char>(0xC0 | (cp >> 6));
            out[n++] = static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            // U+20AC becomes E2 82 AC.
            out[n++] = static_cast<char>(0xE0 | (cp >> 12));
            out[n++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out[n++] = static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out[n++] = static_cast<char>(0xF0 | (cp >> 18));
            out[n++] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out[n++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out[n++] = static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    out.resize(n);
    return out;
}

}  // namespace Corvane::Platform
