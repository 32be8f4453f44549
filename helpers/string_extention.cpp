/*
 * Text rules built on InvariantText, which trims, maps case, parses numbers and dates and steps
 * through code points. Methods that need a text pass it through Require or NeedNonEmpty before
 * using it, while the parsers with a default, the joins and ToCSV accept a missing one. FillFormat
 * and AppendFormat end in Format, which turns loose values into typed arguments for the composite
 * formatter. Texts are UTF-8, so searches compare bytes and the case and script checks decode code
 * points.
 */
#include "helpers/string_extention.h"

#include "helpers/internal/arguments.h"
#include "logging/composite_format.h"
#include "platform/base/errors.h"

namespace Corvane {

using Platform::ArgumentException;
using Platform::Value;

namespace {

using HelpersInternal::Require;

// A missing text fails inside Require with the null error; a present but empty one gets the
// separate error below.
const std::string& NeedNonEmpty(const OptionalText& s, const char* param) {
    const std::string& t = Require(s, param);
    if (t.empty()) throw ArgumentException("The text must not be empty.", param);
    return t;
}

// As gives null unless the value holds exactly that type, so the first match wins. Numbers stay
// numbers and the formatter can apply numeric rules; an unlisted type arrives as ready text.
Runtime::FormatArg ToFormatArg(const Value& v) {
    if (!v.HasValue()) return Runtime::FormatArg(nullptr);
    if (auto* b = v.As<bool>()) return *b;
    if (auto* i = v.As<std::int32_t>()) return *i;
    if (auto* l = v.As<std::int64_t>()) return *l;
    // Where std::int64_t is long, as on 64-bit Linux, long long is a distinct type and needs its
    // own test.
    if (auto* ll = v.As<long long>()) return *ll;
    if (auto* u = v.As<std::uint32_t>()) return *u;
    if (auto* ul = v.As<std::uint64_t>()) return *ul;
    if (auto* f = v.As<float>()) return *f;
    if (auto* d = v.As<double>()) return *d;
    if (auto* s = v.As<std::string>()) return *s;
    return Convert::ToString(v);
}

}  // namespace

std::string StringExtention::Format(std::string_view format, const ObjectArray& args) {
    std::vector<Runtime::FormatArg> list;
    list.reserve(args.size());
    for (const auto& a : args) list.push_back(ToFormatArg(a));
    return Runtime::CompositeFormat::Format(format, std::span<const Runtime::FormatArg>(list));
}

bool StringExtention::IsTrimNotNullAndEmpty(const OptionalText& selfStr) {
    return !InvariantText::Trim(Require(selfStr, "selfStr")).empty();
}

// Searching for the separator's UTF-8 bytes cannot hit the middle of another character, because
// lead and continuation bytes differ.
std::vector<std::string> StringExtention::Split(const OptionalText& selfStr, char32_t splitSymbol) {
    std::string_view s = Require(selfStr, "selfStr");
    std::string sep;
    InvariantText::AppendUtf8(sep, splitSymbol);
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t at = s.find(sep, start);
        if (at == std::string_view::npos) break;
        parts.emplace_back(s.substr(start, at - start));
        start = at + sep.size();
    }
    // The tail is added even when empty, so "a," gives {"a", ""} and "" gives {""}.
    parts.emplace_back(s.substr(start));
    return parts;
}

std::string StringExtention::UppercaseFirst(const OptionalText& str) {
    return InvariantText::UpperFirst(NeedNonEmpty(str, "str"));
}

std::string StringExtention::LowercaseFirst(const OptionalText& str) {
    return InvariantText::LowerFirst(NeedNonEmpty(str, "str"));
}

std::string StringExtention::ToUnixLineEndings(const OptionalText& str) {
    const std::string& s = Require(str, "str");
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r') {
            out += '\n';
            // Skips the second half of a CR LF pair, which would otherwise come out as two line
            // breaks.
            if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::string StringExtention::ToCSV(const std::vector<OptionalText>& values) {
    std::string out;
    bool first = true;
    for (const auto& v : values) {
        // Emptiness is tested before trimming, so a blank entry still takes a place: {"a", " ",
        // "b"} gives "a, , b".
        if (IsNullOrEmpty(v)) continue;
        if (!first) out += ", ";
        out += InvariantText::Trim(*v);
        first = false;
    }
    return out;
}

std::vector<std::string> StringExtention::ArrayFromCSV(const OptionalText& values) {
    std::vector<std::string> out;
    // Require runs here so that the error names "values" and not Split's own parameter. As in
    // ToCSV, a blank part is kept, trimmed to "".
    for (auto& part : Split(Require(values, "values"), U','))
        if (!part.empty()) out.emplace_back(InvariantText::Trim(part));
    return out;
}

std::string StringExtention::ToSpacedCamelCase(const OptionalText& text) {
    const std::string& s = NeedNonEmpty(text, "text");
    std::size_t i = 0;
    char32_t prev = InvariantText::NextCodePoint(s, i);
    std::string out;
    InvariantText::AppendUtf8(out, InvariantText::ToUpper(prev));
    while (i < s.size()) {
        char32_t c = InvariantText::NextCodePoint(s, i);
        // prev is the preceding input character, so a capital that already follows a blank gets no
        // second one.
        if (InvariantText::IsUpper(c) && prev != U' ') out += ' ';
        InvariantText::AppendUtf8(out, c);
        prev = c;
    }
    return out;
}

std::string StringExtention::FillFormat(const OptionalText& selfStr, const ObjectArray& args) {
    return Format(Require(selfStr, "format"), args);
}

std::string StringExtention::Append(const OptionalText& selfStr, const OptionalText& toAppend) {
    return selfStr.value_or("") + toAppend.value_or("");
}

std::string StringExtention::AddPrefix(const OptionalText& selfStr, const OptionalText& toPrefix) {
    return toPrefix.value_or("") + selfStr.value_or("");
}

std::string StringExtention::AppendFormat(const OptionalText& selfStr, const OptionalText& toAppend,
                                          const ObjectArray& args) {
    // Only toAppend is treated as a format; braces in selfStr pass through untouched.
    return selfStr.value_or("") + Format(Require(toAppend, "format"), args);
}

std::string StringExtention::LastWord(const OptionalText& selfUrl) {
    const std::string& s = Require(selfUrl, "selfUrl");
    auto at = s.rfind('/');
    // A text that ends in '/' gives "".
    return at == std::string::npos ? s : s.substr(at + 1);
}

int StringExtention::ToInt(const OptionalText& selfStr, int defaulValue) {
    if (!selfStr) return defaulValue;
    // The bounds make the parser refuse "2147483648", so the cast below cannot truncate.
    auto v = InvariantText::ParseInt64(*selfStr, NumberStyles::Integer, INT32_MIN, INT32_MAX);
    return v ? static_cast<int>(*v) : defaulValue;
}

float StringExtention::ToFloat(const OptionalText& selfStr, float defaulValue) {
    if (!selfStr) return defaulValue;
    return InvariantText::ParseSingle(*selfStr).value_or(defaulValue);
}

DateTime StringExtention::ToDateTime(const OptionalText& selfStr, DateTime defaultValue) {
    if (!selfStr) return defaultValue;
    return InvariantText::ParseDateTime(*selfStr).value_or(defaultValue);
}

bool StringExtention::HasChinese(const OptionalText& input) {
    const std::string& s = Require(input, "input");
    for (std::size_t i = 0; i < s.size();) {
        char32_t c = InvariantText::NextCodePoint(s, i);
        if (c >= 0x4E00 && c <= 0x9FA5) return true;
    }
    return false;
}

// Looks for U+0020 alone; tabs and no-break spaces do not count.
bool StringExtention::HasSpace(const OptionalText& input) {
    return Require(input, "input").find(' ') != std::string::npos;
}

std::string StringExtention::RemoveString(const OptionalText& str, const std::vector<std::string>& targets) {
    std::string s = Require(str, "str");
    // Targets apply in order, each to the result of the one before. A match formed by a removal is
    // not seen again by the same target: removing "ab" from "aabb" leaves "ab".
    for (const auto& t : targets) {
        // An empty target would match at start without moving it on, and the loop below would not
        // end.
        if (t.empty()) throw ArgumentException("String cannot be of zero length.", "oldValue");
        std::string out;
        std::size_t start = 0, at;
        while ((at = s.find(t, start)) != std::string::npos) {
            out.append(s, start, at - start);
            start = at + t.size();
        }
        out.append(s, start);
        s = std::move(out);
    }
    return s;
}

}  // namespace Corvane
