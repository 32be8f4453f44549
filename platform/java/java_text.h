// Text between the runtime (UTF-8) and Java (UTF-16). Java's own "modified
// UTF-8" is never used: it writes a character outside the basic plane as two
// 3-byte surrogates, which no UTF-8 reader accepts.
//
//   std::u16string units = Utf8ToUtf16("a\xF0\x9F\x98\x80");   // 3 units
//   std::string back = Utf16ToUtf8(units);
#pragma once

#include <string>
#include <string_view>

namespace Corvane::Platform {

// The length of the UTF-8 sequence at text[at] (1 to 4), and its code point;
// 0 when the bytes there are not UTF-8 (overlong, a surrogate, past U+10FFFF,
// cut short).
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at, char32_t* codePoint = nullptr);

// FormatException (without quoting the text) when the text is not UTF-8.
std::u16string Utf8ToUtf16(std::string_view text);
// An unpaired surrogate (Java strings may hold one) becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view units);

}  // namespace Corvane::Platform
