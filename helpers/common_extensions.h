// Conversions of loosely typed values and small component helpers, in the
// global namespace.
//
//   int n = CommonExtensions::ToInt32(Value(2.5));          // 2 (halves to even); 0 when it fails
//   int hp = CommonExtensions::Get<int>(args, 1, true);     // logs "[GetArg] ..." when out of range
//
// Conversions never throw: a failure gives 0 (or the type's default). Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "helpers/convert.h"
#include "platform/anim/animation.h"
#include "platform/physics3d/rigidbody.h"
#include "platform/ui/rect_transform.h"

class CommonExtensions {
public:
    using Value = Corvane::Platform::Value;
    using Text = std::optional<std::string>;

    static void SetWidth(const Corvane::Platform::Ref<Corvane::Platform::RectTransform>& rectTrans, float width);
    static void SetHeight(const Corvane::Platform::Ref<Corvane::Platform::RectTransform>& rectTrans, float height);
    static bool HasRigidbody(const Corvane::Platform::Ref<Corvane::Platform::SceneObject>& gobj);
    static bool HasAnimation(const Corvane::Platform::Ref<Corvane::Platform::SceneObject>& gobj);
    // Speed of the state of the animation's default clip (nothing without one).
    static void SetSpeed(const Corvane::Platform::Ref<Corvane::Platform::Animation>& anim, float newSpeed);

    // 0 for a missing or empty text, else the general conversion, or 0 when it fails.
    static std::uint8_t ToByte(const Text& val);
    static std::int64_t ToInt64(const Text& val);
    static float ToFloat(const Text& val);
    static std::int32_t ToInt32(const Text& str);
    // Any value (none gives 0).
    static std::int32_t ToInt32(const Value& obj);

    // One argument of a loosely typed array, converted to T; the default value
    // when out of range, missing or not convertible (errors logged, see below).
    template <class T>
    static T Get(const Corvane::ObjectArray& openArgs, int offset, bool isLog = true) {
        if (offset < 0 || static_cast<std::size_t>(offset) >= openArgs.size()) {
            if (isLog) LogOffsetError(openArgs, offset);
            return T{};
        }
        const Value& element = openArgs[static_cast<std::size_t>(offset)];
        if (!element.HasValue()) return T{};
        try {
            return Corvane::Convert::ChangeType<T>(element);
        } catch (const Corvane::Platform::Exception&) {
            if (IsEmptyText(element)) return T{};
            LogConversionError(element, Corvane::TypeName<T>());
            return T{};
        }
    }

    // The two error lines of Get, written through the script-facing error log.
    static void LogOffsetError(const Corvane::ObjectArray& openArgs, int offset);
    static void LogConversionError(const Value& element, const std::string& typeName);

private:
    static bool IsEmptyText(const Value& v);
};
