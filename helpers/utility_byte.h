// Byte, number and text conversions, and screen-distance conversions.
//
//   Utility::Byte::GetBuffer(bytes);                     // "[1,2,255]"
//   auto b = Utility::Converter::GetBytes(std::int32_t{1});   // 01 00 00 00 on this machine
//   Utility::Converter::GetInt32(b, 0);
//
// Every byte view is bounds-checked: a missing buffer throws
// Exception("Buffer is invalid.") (or "Value is invalid."), a start or length
// outside it Exception("Start index is invalid."). Main thread only.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "helpers/invariant_text.h"
#include "platform/base/errors.h"

namespace Corvane::Runtime::Utility {

using ByteArray = std::vector<std::uint8_t>;

class Byte {
public:
    // "[" then each value followed by "," except the last, followed by "]";
    // a length of 0 gives "[" alone.
    static std::string GetBuffer(const ByteArray* buffer, int offset, int length);
    static std::string GetBuffer(const ByteArray* buffer) {
        return GetBuffer(buffer, 0, buffer ? static_cast<int>(buffer->size()) : 0);
    }
    static std::string GetBuffer(const ByteArray* buffer, int length) { return GetBuffer(buffer, 0, length); }
};

class Converter {
    template <class T>
    static constexpr bool kScalar = std::is_same_v<T, bool> || std::is_same_v<T, char16_t> ||
                                    std::is_same_v<T, std::int16_t> || std::is_same_v<T, std::uint16_t> ||
                                    std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::uint32_t> ||
                                    std::is_same_v<T, std::int64_t> || std::is_same_v<T, std::uint64_t> ||
                                    std::is_same_v<T, float> || std::is_same_v<T, double>;

public:
    static constexpr float InchesToCentimeters = 2.54f;
    static constexpr float CentimetersToInches = 0.3937008f;

    static bool IsLittleEndian() { return std::endian::native == std::endian::little; }
    static float ScreenDpi();
    static void SetScreenDpi(float dpi);

    // bool, char16_t, the 16/32/64-bit integers, float, double.
    template <class T>
        requires kScalar<T>
    static ByteArray GetBytes(T value) {
        ByteArray out(sizeof(T));
        std::memcpy(out.data(), &value, sizeof(T));
        return out;
    }
    template <class T>
        requires kScalar<T>
    static void GetBytes(T value, ByteArray* buffer, int startIndex = 0) {
        CheckRange(buffer, startIndex, sizeof(T), "Buffer is invalid.");
        std::memcpy(buffer->data() + startIndex, &value, sizeof(T));
    }
    template <class T>
    static T Get(const ByteArray* value, int startIndex = 0) {
        static_assert(kScalar<T>);
        CheckRange(value, startIndex, sizeof(T), "Value is invalid.");
        if constexpr (std::is_same_v<T, bool>) {
            return (*value)[static_cast<std::size_t>(startIndex)] != 0;
        } else {
            T out;
            std::memcpy(&out, value->data() + startIndex, sizeof(T));
            return out;
        }
    }
    static bool GetBoolean(const ByteArray* v, int s = 0) { return Get<bool>(v, s); }
    static char16_t GetChar(const ByteArray* v, int s = 0) { return Get<char16_t>(v, s); }
    static std::int16_t GetInt16(const ByteArray* v, int s = 0) { return Get<std::int16_t>(v, s); }
    static std::uint16_t GetUInt16(const ByteArray* v, int s = 0) { return Get<std::uint16_t>(v, s); }
    static std::int32_t GetInt32(const ByteArray* v, int s = 0) { return Get<std::int32_t>(v, s); }
    static std::uint32_t GetUInt32(const ByteArray* v, int s = 0) { return Get<std::uint32_t>(v, s); }
    static std::int64_t GetInt64(const ByteArray* v, int s = 0) { return Get<std::int64_t>(v, s); }
    static std::uint64_t GetUInt64(const ByteArray* v, int s = 0) { return Get<std::uint64_t>(v, s); }
    static float GetSingle(const ByteArray* v, int s = 0) { return Get<float>(v, s); }
    static double GetDouble(const ByteArray* v, int s = 0) { return Get<double>(v, s); }

    // Texts (UTF-8 by default). Missing text: "Value is invalid."; missing encoding: "Encoding is invalid.".
    static ByteArray GetBytes(const std::optional<std::string>& value, const Encoding* encoding = Encoding::UTF8());
    // Writes the bytes at startIndex and answers their count.
    static int GetBytes(const std::optional<std::string>& value, const Encoding* encoding, ByteArray* buffer,
                        int startIndex = 0);
    static std::string GetString(const ByteArray* value, const Encoding* encoding = Encoding::UTF8());
    static std::string GetString(const ByteArray* value, int startIndex, int length,
                                 const Encoding* encoding = Encoding::UTF8());

    // Throw Exception("You must set screen DPI first.") while ScreenDpi is not above 0.
    static float GetCentimetersFromPixels(float pixels);
    static float GetPixelsFromCentimeters(float centimeters);
    static float GetInchesFromPixels(float pixels);
    static float GetPixelsFromInches(float inches);

    static void CheckRange(const ByteArray* buffer, long long startIndex, long long count, const char* missing);

};

}  // namespace Corvane::Runtime::Utility
