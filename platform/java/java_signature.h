// JNI type descriptors taken apart, and arguments checked against them, so
// that every backend refuses the same mismatched call.
//
//   JavaSignature s = JavaSignature::OfMethod("(ILjava/lang/String;)V");   // params {"I", "Ljava/lang/String;"}, result "V"
//   s.CheckArguments({std::int32_t{5}, "id"});
//
// Errors: ArgumentException (parameter "descriptor" or "args").
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/java/java_bridge.h"

namespace Corvane::Platform {

struct JavaSignature {
    std::vector<std::string> params;  // one field descriptor each: "I", "[J", "Ljava/lang/String;"
    std::string result;               // a field descriptor, or "V"
    // One letter per parameter, what it takes: the primitive's own letter, 'T'
    // text (String and its super types), 'j' long[], 's' String[], 'L' any
    // other object or array.
    std::string kinds;

    static JavaSignature OfMethod(std::string_view descriptor);
    // A field's descriptor checked whole ("Ljava/lang/String;").
    static std::string OfField(std::string_view descriptor);

    // The value kinds each descriptor takes: Z bool; B C S I int32; J int64;
    // F float; D double; String and its super types a text; [J a long[];
    // [Ljava/lang/String; a String[]; any object or array type also an object
    // handle or null.
    void CheckArguments(const JavaArgs& args) const;
    static char KindOf(std::string_view type);
    static bool Accepts(char kind, const JavaValue& value);
};

}  // namespace Corvane::Platform
