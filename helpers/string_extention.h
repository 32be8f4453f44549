// Text helpers for the game logic, under the invariant culture. A missing text
// is std::nullopt.
//
//   StringExtention::Split("a,,b", ',');             // {"a", "", "b"}
//   StringExtention::ToSpacedCamelCase("helloWorld"); // "Hello World"
//
// Errors: a missing text where one is needed throws ArgumentNullException (the
// parameter named); a text that must not be empty throws
// ArgumentException("The text must not be empty.", <parameter>); a malformed
// composite format throws FormatException. Stateless; safe from any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "helpers/convert.h"
#include "helpers/invariant_text.h"

namespace Corvane {

using OptionalText = std::optional<std::string>;

class StringExtention {
public:
    static bool IsNullOrEmpty(const OptionalText& selfStr) { return !selfStr || selfStr->empty(); }
    static bool IsNotNullAndEmpty(const OptionalText& selfStr) { return !IsNullOrEmpty(selfStr); }
    static bool IsTrimNotNullAndEmpty(const OptionalText& selfStr);
    static std::vector<std::string> Split(const OptionalText& selfStr, char32_t splitSymbol);
    static std::string UppercaseFirst(const OptionalText& str);
    static std::string LowercaseFirst(const OptionalText& str);
    static std::string ToUnixLineEndings(const OptionalText& str);
    static std::string ToCSV(const std::vector<OptionalText>& values);
    static std::vector<std::string> ArrayFromCSV(const OptionalText& values);
    static std::string ToSpacedCamelCase(const OptionalText& text);
    static std::string FillFormat(const OptionalText& selfStr, const ObjectArray& args);
    static std::string Append(const OptionalText& selfStr, const OptionalText& toAppend);
    static std::string AddPrefix(const OptionalText& selfStr, const OptionalText& toPrefix);
    static std::string AppendFormat(const OptionalText& selfStr, const OptionalText& toAppend, const ObjectArray& args);
    static std::string LastWord(const OptionalText& selfUrl);
    static int ToInt(const OptionalText& selfStr, int defaulValue);
    static float ToFloat(const OptionalText& selfStr, float defaulValue);
    static DateTime ToDateTime(const OptionalText& selfStr, DateTime defaultValue);
    static bool HasChinese(const OptionalText& input);
    static bool HasSpace(const OptionalText& input);
    static std::string RemoveString(const OptionalText& str, const std::vector<std::string>& targets);
    static void Example() {}

    // Composite formatting of loosely typed arguments (the logger's formatter).
    static std::string Format(std::string_view format, const ObjectArray& args);
};

}  // namespace Corvane
