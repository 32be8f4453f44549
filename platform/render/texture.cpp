/*
 * Holds images as linear float texels, samples them on the CPU, and keeps the textures built by
 * the Create functions alive. Those functions pass a new shared pointer through Keep, which files
 * it in one mutex-guarded store under its address, and Destroy later finds and drops that entry.
 * RenderTexture::Make skips the store, so its caller's pointer decides how long the target lives.
 * Sampling picks the nearest texel or a blend of four, with coordinates clamped to the edges.
 */
#include "platform/render/texture.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_map>

namespace Corvane::Platform {

namespace {

// Textures created through Create live here until destroyed.
struct TextureStore {
    std::mutex lock;
    std::unordered_map<const Texture*, std::shared_ptr<Texture>> live;
};
TextureStore& Store() {
    static TextureStore s;
    return s;
}
template <class T>
Ref<T> Keep(std::shared_ptr<T> t) {
    // The raw address is the key so that Destroy can look itself up by this. The entry owns the
    // texture until then.
    std::lock_guard<std::mutex> g(Store().lock);
    Store().live.emplace(t.get(), t);
    return Ref<T>(t);
}

}  // namespace

// The pixel count is taken from the already raised sizes, not the arguments, so a 0 x 5 request
// holds 1 x 5 zeroed texels and the clamps below have a valid range.
Image::Image(int width, int height, FilterMode filter)
    : m_width(std::max(1, width)), m_height(std::max(1, height)), m_filter(filter),
      m_pixels(static_cast<size_t>(m_width) * m_height) {}

void Image::Fill(Vector4 c) { std::fill(m_pixels.begin(), m_pixels.end(), c); }

Vector4 Image::Sample(double u, double v) const {
    return m_filter == FilterMode::Point ? SamplePoint(u, v) : SampleBilinear(u, v);
}

Vector4 Image::SamplePoint(double u, double v) const {
    // With width 4, u = 0.5 gives column 2, while u = 1 gives 4 and is clamped to column 3.
    int x = std::clamp(static_cast<int>(std::floor(u * m_width)), 0, m_width - 1);
    int y = std::clamp(static_cast<int>(std::floor(v * m_height)), 0, m_height - 1);
    return At(x, y);
}

Vector4 Image::SampleBilinear(double u, double v) const {
    // The half-texel shift puts whole numbers on texel centres. With width 4, u = 0.5 gives tx =
    // 1.5, so columns 1 and 2 blend equally; u = 0 gives -0.5, and both columns clamp to 0.
    double tx = u * m_width - 0.5, ty = v * m_height - 0.5;
    double fx0 = std::floor(tx), fy0 = std::floor(ty);
    float fx = static_cast<float>(tx - fx0), fy = static_cast<float>(ty - fy0);
    // Clamping as a double comes before the cast, because a far-off coordinate might not fit an
    // int.
    auto clampi = [](double c, int n) { return static_cast<int>(std::clamp(c, 0.0, static_cast<double>(n - 1))); };
    int x0 = clampi(fx0, m_width), x1 = clampi(fx0 + 1, m_width);
    int y0 = clampi(fy0, m_height), y1 = clampi(fy0 + 1, m_height);
    const Vector4 &a = At(x0, y0), &b = At(x1, y0), &c = At(x0, y1), &d = At(x1, y1);
    auto lerp = [](const Vector4& p, const Vector4& q, float t) {
        return Vector4{p.x * (1 - t) + q.x * t, p.y * (1 - t) + q.y * t, p.z * (1 - t) + q.z * t,
                       p.w * (1 - t) + q.w * t};
    };
    return lerp(lerp(a, b, fx), lerp(c, d, fx), fy);
}

void Texture::Destroy() {
    MarkDestroyed();
    m_image = Image();
    // Declared before the guard because locals die in reverse order: the mutex is released first,
    // then the texture may be freed. Nothing may touch members after that point.
    std::shared_ptr<Texture> last;
    std::lock_guard<std::mutex> g(Store().lock);
    auto it = Store().live.find(this);
    if (it != Store().live.end()) {
        last = std::move(it->second);  // freed after the lock is dropped
        Store().live.erase(it);
    }
}

Ref<Texture2D> Texture2D::Create(int width, int height, TextureFormat format) {
    return Keep(std::make_shared<Texture2D>(Image(width, height), format));
}

RenderTexture::RenderTexture(const RenderTextureDescriptor& desc, FilterMode filter)
    : Texture(Image(desc.width, desc.height, filter)), m_desc(desc) {
    // The image may have raised the sizes, so the descriptor takes them back and reports what was
    // really allocated.
    m_desc.width = m_image.Width();
    m_desc.height = m_image.Height();
}

std::shared_ptr<RenderTexture> RenderTexture::Make(const RenderTextureDescriptor& desc, FilterMode filter) {
    return std::make_shared<RenderTexture>(desc, filter);
}

Ref<RenderTexture> RenderTexture::Create(int width, int height, RenderTextureFormat format, FilterMode filter) {
    RenderTextureDescriptor d;
    d.width = width;
    d.height = height;
    d.colorFormat = format;
    return Keep(Make(d, filter));
}

// Face colours live in m_faces, and the base image is a 1 x 1 placeholder, so Width() gives 1
// whatever Size() is. A negative size becomes 0, which leaves the faces empty.
Cubemap::Cubemap(int size, TextureFormat format) : Texture(Image(1, 1)), m_size(std::max(0, size)), m_format(format) {
    for (auto& f : m_faces) f.assign(static_cast<size_t>(m_size) * m_size, Color{});
}

Ref<Cubemap> Cubemap::Create(int size, TextureFormat format) { return Keep(std::make_shared<Cubemap>(size, format)); }

void Cubemap::SetPixels(const std::vector<Color>& colors, int face) {
    if (face < 0 || face > 5) throw ArgumentException("Cubemap face must be 0 to 5.", "face");
    size_t need = static_cast<size_t>(m_size) * m_size;
    if (colors.size() < need) throw ArgumentException("Cubemap face needs size * size colours.", "colors");
    // Colours beyond size * size are ignored; a face of size 2 takes the first 4.
    m_faces[face].assign(colors.begin(), colors.begin() + static_cast<std::ptrdiff_t>(need));
}

const std::vector<Color>& Cubemap::GetPixels(int face) const {
    if (face < 0 || face > 5) throw ArgumentException("Cubemap face must be 0 to 5.", "face");
    return m_faces[face];
}

}  // namespace Corvane::Platform
