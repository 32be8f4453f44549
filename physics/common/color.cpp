/*
 * Builds colours packed as 0xAARRGGBB in the low 32 bits of a 64-bit value. The component
 * overloads convert to integers and meet in the four-integer FromArgb, which checks each range
 * before packing. The packed overload takes its bits unchecked.
 */
#include "physics/common/color.h"

#include <cstdint>

#include "platform/base/errors.h"

namespace Ostrel::Physics2D::Common {

const Color Color::Blue{0xFF0000FFLL};
const Color Color::Green{0xFF00FF00LL};
const Color Color::Red{0xFFFF0000LL};
const Color Color::Yellow{0xFFFFFF00LL};

void Color::CheckByte(int32_t value, const std::string& name) {
    if (value < 0 || value > 255) {
        std::string message("Value of '");
        message.append(std::to_string(value)).append("' is not valid for '").append(name).append("'. '");
        message.append(name).append("' should be greater than or equal to 0 and less than or equal to 255.");
        throw Corvane::Platform::ArgumentException(message);
    }
}

Color Color::FromArgb(int32_t alpha, int32_t red, int32_t green, int32_t blue) {
    CheckByte(alpha, "alpha");
    CheckByte(red, "red");
    CheckByte(green, "green");
    CheckByte(blue, "blue");
    // Unsigned casts keep an alpha of 128 or more from shifting into a sign bit. 255, 255, 0, 0
    // gives 0xFFFF0000, the value of Red.
    const uint32_t argb = (static_cast<uint32_t>(alpha) << 24) | (static_cast<uint32_t>(red) << 16) |
                          (static_cast<uint32_t>(green) << 8) | static_cast<uint32_t>(blue);
    return Color{static_cast<int64_t>(argb)};
}

namespace {
// Truncation toward zero; values beyond int32 (and NaN) saturate instead of
// converting undefinedly, so that CheckByte refuses them.
int32_t ToComponent(float v) {
    const float scaled = v * 255.0f;
    if (scaled != scaled) return INT32_MIN;
    // As a float this constant rounds up to 2147483648, the first value that no longer fits.
    if (scaled >= 2147483647.0f) return INT32_MAX;
    if (scaled <= -2147483648.0f) return INT32_MIN;
    // 0.5 scales to 127.5 and becomes 127.
    return static_cast<int32_t>(scaled);
}
}  // namespace

Color Color::FromArgb(float alpha, float red, float green, float blue) {
    return FromArgb(ToComponent(alpha), ToComponent(red), ToComponent(green), ToComponent(blue));
}

Color Color::FromArgb(float red, float green, float blue) {
    return FromArgb(255, ToComponent(red), ToComponent(green), ToComponent(blue));
}

Color Color::FromArgb(Fixed red, Fixed green, Fixed blue) {
    return FromArgb(255, (red * Fixed(255)).ToInt(), (green * Fixed(255)).ToInt(), (blue * Fixed(255)).ToInt());
}

// Going through uint32_t prevents sign extension: -1 becomes 0xFFFFFFFF, not a negative value.
Color Color::FromArgb(int32_t argb) { return Color{static_cast<int64_t>(static_cast<uint32_t>(argb))}; }

}  // namespace Ostrel::Physics2D::Common
