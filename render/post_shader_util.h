// Small helpers for the post-processing effects' pixel programs.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/render/material.h"

namespace Corvane::PostFx {

using Platform::Image;
using Platform::Vector4;

inline const int MainTexId = Platform::Shader::PropertyToID("_MainTex");

inline float Saturate(float x) { return std::clamp(x, 0.0f, 1.0f); }
inline float Smoothstep(float e0, float e1, float x) {
    if (e1 == e0) return x < e0 ? 0.0f : 1.0f;
    float t = Saturate((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}
inline Vector4 Lerp(Vector4 a, Vector4 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
}
inline Vector4 Mul(Vector4 a, Vector4 b) { return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w}; }
inline Vector4 WithAlpha(Vector4 c, float a) { return {c.x, c.y, c.z, a}; }
inline float Luma(Vector4 c) { return 0.2126f * c.x + 0.7152f * c.y + 0.0722f * c.z; }

// A repeatable value in [0, 1) for integer coordinates.
inline float Hash(int64_t x, int64_t y, int64_t seed = 0) {
    uint64_t h = static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(y) * 0xC2B2AE3D27D4EB4Full ^
                 static_cast<uint64_t>(seed) * 0x165667B19E3779F9ull;
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
    return static_cast<float>(h >> 40) / static_cast<float>(1ull << 24);
}

// A pass whose `bind(inputs, source)` runs once per draw and returns the
// per-pixel function; a draw without "_MainTex" gives transparent black.
template <class Bind>
Platform::ShaderPass Pass(const char* name, Bind bind) {
    return Platform::ShaderPass{name, {}, Platform::BlendMode::Opaque,
                                [bind](const Platform::PassInputs& in) -> Platform::PixelFunction {
                                    const Image* src = in.GetImage(MainTexId);
                                    if (!src) return [](double, double) { return Vector4{}; };
                                    return bind(in, *src);
                                }};
}

}  // namespace Corvane::PostFx
