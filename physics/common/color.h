// Color: the debug colour of the drawing interface, ARGB in the low 32 bits
// of Value (alpha 24-31, red 16-23, green 8-15, blue 0-7).
//
//   Color c = Color::FromArgb(255, 0, 0);   // opaque red, 0xFFFF0000
//   uint8_t r = c.R();
// FromArgb throws ArgumentException when a component lies outside 0 .. 255.
#pragma once

#include <cstdint>
#include <string>

#include "physics/common/fixed_types.h"

namespace Ostrel::Physics2D::Common {

struct Color {
    int64_t Value = 0;

    static Color FromArgb(int32_t alpha, int32_t red, int32_t green, int32_t blue);
    static Color FromArgb(int32_t red, int32_t green, int32_t blue) { return FromArgb(255, red, green, blue); }
    static Color FromArgb(float alpha, float red, float green, float blue);
    static Color FromArgb(float red, float green, float blue);
    static Color FromArgb(Fixed red, Fixed green, Fixed blue);
    static Color FromArgb(int32_t argb);
    // Throws ArgumentException "Value of '{0}' is not valid for '{1}'. ..." outside 0 .. 255.
    static void CheckByte(int32_t value, const std::string& name);

    uint8_t R() const { return static_cast<uint8_t>((Value >> 16) & 0xFF); }
    uint8_t G() const { return static_cast<uint8_t>((Value >> 8) & 0xFF); }
    uint8_t B() const { return static_cast<uint8_t>(Value & 0xFF); }
    uint8_t A() const { return static_cast<uint8_t>((Value >> 24) & 0xFF); }

    static const Color Blue;
    static const Color Green;
    static const Color Red;
    static const Color Yellow;

    friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace Ostrel::Physics2D::Common
