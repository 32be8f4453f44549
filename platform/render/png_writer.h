// Writes an image as an 8-bit RGBA PNG: colour encoded from linear to sRGB,
// alpha as is, both clamped to 0..1; the top row first.
#pragma once

#include <string>

#include "platform/render/texture.h"

namespace Corvane::Platform {

// Throws IOException when the file cannot be written.
void WritePng(const Image& image, const std::string& path);

}  // namespace Corvane::Platform
