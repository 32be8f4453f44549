/*
 * Sets sizes, speeds and component checks on scene objects, and turns text or loosely typed values
 * into numbers. The helpers taking a Ref pass it through ThrowIfNull before using it. The text
 * overloads share FromText, which hands the work to Convert::ChangeType and turns its platform
 * exceptions into 0. The logging pair serves the Get template in the header, and both go through
 * ScriptError.
 */
#include "helpers/common_extensions.h"

#include "logging/log_util.h"

#include "helpers/string_extention.h"
#include "platform/console/console.h"

using Corvane::Convert;
using Corvane::Platform::Value;

namespace {

// The script-facing logger's error line: the composite format of the text with its arguments.
// Through the script-facing logger, as the game's own script errors.
void ScriptError(const char* format, const Corvane::ObjectArray& args) {
    Corvane::LogUtil::Error(Corvane::StringExtention::Format(format, args));
}

template <class T>
T FromText(const CommonExtensions::Text& val) {
    if (!val || val->empty()) return 0;
    // Only platform exceptions are absorbed. The text "300" gives 300 as an Int64, but as a byte
    // it overflows, so the caller gets 0 and cannot tell it from a real "0".
    try {
        return Convert::ChangeType<T>(Value(*val));
    } catch (const Corvane::Platform::Exception&) {
        return 0;
    }
}

}  // namespace

void CommonExtensions::SetWidth(const Corvane::Platform::Ref<Corvane::Platform::RectTransform>& rectTrans,
                                float width) {
    Corvane::Platform::ThrowIfNull(rectTrans).Get()->sizeDelta.x = width;
}

void CommonExtensions::SetHeight(const Corvane::Platform::Ref<Corvane::Platform::RectTransform>& rectTrans,
                                 float height) {
    Corvane::Platform::ThrowIfNull(rectTrans).Get()->sizeDelta.y = height;
}

bool CommonExtensions::HasRigidbody(const Corvane::Platform::Ref<Corvane::Platform::SceneObject>& gobj) {
    return static_cast<bool>(Corvane::Platform::ThrowIfNull(gobj)->GetComponent<Corvane::Platform::Rigidbody>());
}

bool CommonExtensions::HasAnimation(const Corvane::Platform::Ref<Corvane::Platform::SceneObject>& gobj) {
    return static_cast<bool>(Corvane::Platform::ThrowIfNull(gobj)->GetComponent<Corvane::Platform::Animation>());
}

void CommonExtensions::SetSpeed(const Corvane::Platform::Ref<Corvane::Platform::Animation>& anim, float newSpeed) {
    auto* a = Corvane::Platform::ThrowIfNull(anim).Get();
    // State gives null when it has no state for the clip, and the speed is then left alone.
    if (auto* state = a->State(a->Clip())) state->speed = newSpeed;
}

std::uint8_t CommonExtensions::ToByte(const Text& val) { return FromText<std::uint8_t>(val); }
std::int64_t CommonExtensions::ToInt64(const Text& val) { return FromText<std::int64_t>(val); }
float CommonExtensions::ToFloat(const Text& val) { return FromText<float>(val); }
std::int32_t CommonExtensions::ToInt32(const Text& str) { return FromText<std::int32_t>(str); }

std::int32_t CommonExtensions::ToInt32(const Value& obj) {
    try {
        return Convert::ToInt32(obj);
    } catch (const Corvane::Platform::Exception&) {
        return 0;
    }
}

void CommonExtensions::LogOffsetError(const Corvane::ObjectArray& openArgs, int offset) {
    // The array is wrapped in one Value so that it fills {0} as a single argument and offset stays
    // {1}.
    ScriptError("[GetArg] {0} args - offset: {1}", {Value(openArgs), Value(offset)});
}

void CommonExtensions::LogConversionError(const Value& element, const std::string& typeName) {
    ScriptError("[Error get from object[],  '{0}' change to type {1}", {element, Value(typeName)});
}

bool CommonExtensions::IsEmptyText(const Value& v) {
    if (auto* s = v.As<std::string>()) return s->empty();
    // The pointer is tested before its first character is read. A null C string therefore does not
    // count as empty, and Get logs it.
    if (auto* c = v.As<const char*>()) return *c && !**c;
    return false;
}
