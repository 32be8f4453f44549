// Images, textures and render targets of the CPU render pipeline: linear float
// RGBA with a recorded format, filter and clamp addressing.
//
//   auto rt = RenderTexture::Create(64, 32);
//   rt->Pixels().At(3, 4) = {1, 0, 0, 1};
//   Vector4 c = rt->Pixels().Sample(0.5, 0.5);   // bilinear, clamped
//   rt->Release();                               // handles test false
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/base/ref.h"
#include "platform/scene/math_types.h"
#include "platform/scene/scene_object.h"

namespace Corvane::Platform {

struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;
    friend bool operator==(Vector4 a, Vector4 b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }
    friend Vector4 operator+(Vector4 a, Vector4 b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
    friend Vector4 operator*(Vector4 a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
};

enum class TextureFormat { RGBA32, RGBAHalf, RGBAFloat, RGB24, Alpha8, R8, RFloat, ARGB32 };
enum class RenderTextureFormat { ARGB32, ARGBHalf, ARGBFloat, Default, DefaultHDR, RGB565, R8, RFloat, Depth };
enum class FilterMode { Point, Bilinear, Trilinear };

// Width x height texels of linear RGBA, row 0 at the bottom (v = 0).
class Image {
public:
    Image() = default;
    // Sizes below 1 are raised to 1.
    Image(int width, int height, FilterMode filter = FilterMode::Bilinear);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    FilterMode Filter() const { return m_filter; }
    void SetFilter(FilterMode f) { m_filter = f; }

    Vector4& At(int x, int y) { return m_pixels[static_cast<size_t>(y) * m_width + x]; }
    const Vector4& At(int x, int y) const { return m_pixels[static_cast<size_t>(y) * m_width + x]; }
    Vector4* Row(int y) { return m_pixels.data() + static_cast<size_t>(y) * m_width; }
    const Vector4* Row(int y) const { return m_pixels.data() + static_cast<size_t>(y) * m_width; }
    std::vector<Vector4>& Data() { return m_pixels; }
    const std::vector<Vector4>& Data() const { return m_pixels; }
    void Fill(Vector4 c);

    // Sample at (u, v) in 0..1, texel centres at (i + 0.5) / size, clamped at
    // the edges. Trilinear reads the base level: targets carry no mip chain.
    Vector4 Sample(double u, double v) const;
    Vector4 SamplePoint(double u, double v) const;
    Vector4 SampleBilinear(double u, double v) const;

private:
    int m_width = 1, m_height = 1;
    FilterMode m_filter = FilterMode::Bilinear;
    std::vector<Vector4> m_pixels = std::vector<Vector4>(1);
};

class Texture : public EngineObject {
public:
    int Width() const { return m_image.Width(); }
    int Height() const { return m_image.Height(); }
    FilterMode GetFilterMode() const { return m_image.Filter(); }
    void SetFilterMode(FilterMode f) { m_image.SetFilter(f); }
    Image& Pixels() { return m_image; }
    const Image& Pixels() const { return m_image; }
    // Frees the texels; every handle tests false afterwards.
    void Destroy();

protected:
    explicit Texture(Image image) : m_image(std::move(image)) {}
    Image m_image;
};

class Texture2D : public Texture {
public:
    static Ref<Texture2D> Create(int width, int height, TextureFormat format = TextureFormat::RGBA32);
    TextureFormat Format() const { return m_format; }
    // Keeps the texture alive until Destroy.
    explicit Texture2D(Image image, TextureFormat format) : Texture(std::move(image)), m_format(format) {}

private:
    TextureFormat m_format;
};

struct RenderTextureDescriptor {
    int width = 1, height = 1;
    int depthBufferBits = 0;
    int msaaSamples = 1;
    RenderTextureFormat colorFormat = RenderTextureFormat::Default;
};

class RenderTexture : public Texture {
public:
    static Ref<RenderTexture> Create(int width, int height, RenderTextureFormat format = RenderTextureFormat::Default,
                                     FilterMode filter = FilterMode::Bilinear);
    static std::shared_ptr<RenderTexture> Make(const RenderTextureDescriptor& desc, FilterMode filter);
    RenderTextureFormat Format() const { return m_desc.colorFormat; }
    const RenderTextureDescriptor& Descriptor() const { return m_desc; }
    void Release() { Destroy(); }
    RenderTexture(const RenderTextureDescriptor& desc, FilterMode filter);

private:
    RenderTextureDescriptor m_desc;
};

// Six square faces in the order +x, -x, +y, -y, +z, -z.
class Cubemap : public Texture {
public:
    static Ref<Cubemap> Create(int size, TextureFormat format = TextureFormat::RGBAFloat);
    explicit Cubemap(int size, TextureFormat format);
    int Size() const { return m_size; }
    TextureFormat Format() const { return m_format; }
    // Throws ArgumentException for a face outside 0..5 or fewer than size * size colours.
    void SetPixels(const std::vector<Color>& colors, int face);
    const std::vector<Color>& GetPixels(int face) const;

private:
    int m_size;
    TextureFormat m_format;
    std::vector<Color> m_faces[6];
};

}  // namespace Corvane::Platform
