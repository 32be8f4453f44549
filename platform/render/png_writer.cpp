/*
 * Turns linear float pixels into a packed byte buffer, then has libpng write it in one call,
 * throwing with libpng's message on failure.
 */
#include "platform/render/png_writer.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace Corvane::Platform {

namespace {
std::uint8_t Encode(float c, bool srgb) {
    // NaN is replaced first because clamp would let it through to the rounding.
    float v = std::clamp(std::isnan(c) ? 0.0f : c, 0.0f, 1.0f);
    // Linear 0.5 becomes about 0.735 and is stored as 188, while an alpha of 0.5 skips this step
    // and is stored as 128.
    if (srgb) v = v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow(v, 1 / 2.4f) - 0.055f;
    return static_cast<std::uint8_t>(std::lround(v * 255.0f));
}
}  // namespace

void WritePng(const Image& image, const std::string& path) {
    const int w = image.Width(), h = image.Height();
    std::vector<std::uint8_t> bytes(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        // Image rows run bottom to top: with h = 3, output row 0 reads image row 2.
        const Vector4* row = image.Row(h - 1 - y);
        std::uint8_t* out = bytes.data() + static_cast<size_t>(y) * w * 4;
        for (int x = 0; x < w; ++x) {
            out[4 * x] = Encode(row[x].x, true);
            out[4 * x + 1] = Encode(row[x].y, true);
            out[4 * x + 2] = Encode(row[x].z, true);
            out[4 * x + 3] = Encode(row[x].w, false);
        }
    }
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(w);
    img.height = static_cast<png_uint_32>(h);
    img.format = PNG_FORMAT_RGBA;
    // The zero stride tells libpng that the rows are packed without padding.
    if (!png_image_write_to_file(&img, path.c_str(), 0, bytes.data(), 0, nullptr)) {
        std::string why = img.message;
        png_image_free(&img);
        throw IOException("Could not write PNG '" + path + "': " + why);
    }
}

}  // namespace Corvane::Platform
