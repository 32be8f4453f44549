/*
 * Parses JNI descriptors into parameter types, a result type and one kind letter per parameter,
 * and matches argument lists against those letters. TypeLength measures one type at a time, and
 * both OfMethod and OfField build on it. Parsing refuses anything left over, so code using a
 * parsed signature can index its strings without further checks.
 */
#include "platform/java/java_signature.h"

namespace Corvane::Platform {

namespace {
// The length of the field descriptor at the start of `d`; 0 when there is none.
std::size_t TypeLength(std::string_view d) {
    // Array dimensions count towards the length: "[[I" gives 3, while "[[" has no element type and
    // gives 0.
    std::size_t i = 0;
    while (i < d.size() && d[i] == '[') ++i;
    if (i == d.size()) return 0;
    switch (d[i]) {
    case 'Z': case 'B': case 'C': case 'S': case 'I': case 'J': case 'F': case 'D':
        return i + 1;
    case 'L': {
        auto end = d.find(';', i);
        // An unterminated class name and the empty name "L;" both give 0.
        return end == std::string_view::npos || end == i + 1 ? 0 : end + 1;
    }
    default:
        return 0;
    }
}

ArgumentException BadDescriptor() { return ArgumentException("The JNI descriptor is malformed.", "descriptor"); }
}  // namespace

JavaSignature JavaSignature::OfMethod(std::string_view d) {
    if (d.empty() || d[0] != '(') throw BadDescriptor();
    JavaSignature s;
    std::size_t i = 1;
    while (i < d.size() && d[i] != ')') {
        // For "(I[JLjava/lang/String;)V" the lengths are 1, 2 and 18, which takes i from 1 to 22,
        // the closing parenthesis.
        std::size_t n = TypeLength(d.substr(i));
        if (n == 0) throw BadDescriptor();
        s.params.emplace_back(d.substr(i, n));
        s.kinds.push_back(KindOf(s.params.back()));
        i += n;
    }
    if (i == d.size()) throw BadDescriptor();
    std::string_view rest = d.substr(i + 1);
    // The result must be exactly one type: "II" measures 1 of 2 characters and is refused. "V" is
    // valid only here, not as a parameter.
    if (rest.empty() || (rest != "V" && TypeLength(rest) != rest.size())) throw BadDescriptor();
    s.result = std::string(rest);
    return s;
}

std::string JavaSignature::OfField(std::string_view d) {
    if (d.empty() || TypeLength(d) != d.size()) throw BadDescriptor();
    return std::string(d);
}

char JavaSignature::KindOf(std::string_view type) {
    if (type == "Ljava/lang/String;" || type == "Ljava/lang/Object;" || type == "Ljava/lang/CharSequence;") return 'T';
    if (type == "[J") return 'j';
    if (type == "[Ljava/lang/String;") return 's';
    // Other arrays, such as "[I" or "[[J", count as plain objects, so only a handle or null fits
    // them. The type must not be empty.
    return type[0] == '[' ? 'L' : type[0];
}

// Nothing is widened: an int32 is refused for 'J', as is a float for 'D'.
bool JavaSignature::Accepts(char kind, const JavaValue& value) {
    const auto& v = value.Get();
    switch (kind) {
    case 'Z': return std::holds_alternative<bool>(v);
    case 'B': case 'C': case 'S': case 'I': return std::holds_alternative<std::int32_t>(v);
    case 'J': return std::holds_alternative<std::int64_t>(v);
    case 'F': return std::holds_alternative<float>(v);
    case 'D': return std::holds_alternative<double>(v);
    default: break;
    }
    if (std::holds_alternative<std::monostate>(v) || std::holds_alternative<JavaObject>(v)) return true;
    if (std::holds_alternative<std::string>(v)) return kind == 'T';
    if (std::holds_alternative<std::vector<std::int64_t>>(v)) return kind == 'j';
    if (std::holds_alternative<std::vector<std::string>>(v)) return kind == 's';
    return false;
}

void JavaSignature::CheckArguments(const JavaArgs& args) const {
    bool ok = args.size() == params.size();
    // Equal sizes are established first, which keeps kinds[i] in range.
    for (std::size_t i = 0; ok && i < args.size(); ++i) ok = Accepts(kinds[i], args[i]);
    if (!ok) throw ArgumentException("The arguments do not match the JNI descriptor.", "args");
}

}  // namespace Corvane::Platform
