/*
 * Implements a table of full-screen image effects as per-pixel functions and records the draws
 * that run them. BuildRows joins each effect's parameters, pass functions and, where one plain
 * draw is not enough, a recorder. For a draw, RecordCollectionEffect uploads a CollectionSetting's
 * values to the material and then records the blits. When a pass runs, Bind reads those values
 * back into an Fx, and the pass function computes each pixel from it. The two sides meet through
 * PropertyOf's names and the order of the parameters, so a parameter list and the p and c indexes
 * in its functions must change together.
 */
#include "render/post_effect_collection.h"

#include <cctype>
#include <cmath>

#include "platform/app/application.h"
#include "platform/loop/clock.h"
#include "render/post_shader_util.h"

namespace Corvane {

using namespace Platform;
using namespace PostFx;

namespace {

using K = CollectionParam::Kind;

// What a pass reads once per draw: the source, the effect's values in
// declaration order (numbers in p, colours in c) and the clock.
struct Fx {
    const Image* s;
    // Bind fills the slots in parameter order, counting numbers and colours apart. For the lens
    // filter, intensity is p[0], density is p[1] and color is c[0], although color stands third in
    // its list.
    float p[8] = {};
    Vector4 c[4] = {};
    float time = 0, offset = 0;
    double du = 0, dv = 0;  // one source texel
    int w = 1, h = 1;
    Vector4 S(double u, double v) const { return s->Sample(u, v); }
    // Turns the clock into a whole step number, so a pattern built from it holds still between
    // steps. With speed 1 and rate 10, times 2.30 to 2.39 all give 23; speed 0 freezes the pattern
    // at step 0.
    int Frame(float rate = 10) const { return static_cast<int>(std::floor(time * p[1] * rate)); }
};
using FxFn = Vector4 (*)(const Fx&, double, double);

constexpr float Pi = 3.14159265f;

// Makes "_BlurRadius" from "blurRadius". Apply writes and Bind reads under this name, so both must
// go through here.
std::string PropertyOf(const char* name) {
    std::string p = "_";
    p += name;
    // The cast matters because toupper is undefined for negative char values.
    p[1] = static_cast<char>(std::toupper(static_cast<unsigned char>(p[1])));
    return p;
}

CollectionParam F(const char* name, float def, float lo, float hi) { return {name, K::Float, def, lo, hi, {}}; }
// Integer parameters share the float fields of the description. CollectionSetting casts them back,
// which is exact for the small whole numbers in the table.
CollectionParam I(const char* name, int def, int lo, int hi) {
    return {name, K::Int, static_cast<float>(def), static_cast<float>(lo), static_cast<float>(hi), {}};
}
CollectionParam C(const char* name, Vector4 def) { return {name, K::Color, 0, 0, 0, def}; }

// ---- Glitches: p0 intensity, p1 speed, p2 block size in pixels ----

double Frac(double x) { return x - std::floor(x); }

Vector4 Split(const Fx& f, double u, double v, double ox, double oy) {
    // Red comes from one side, blue from the opposite side, and green and alpha from the pixel
    // itself. With a zero offset the three reads coincide and the image is unchanged.
    Vector4 r = f.S(u + ox, v + oy), g = f.S(u, v), b = f.S(u - ox, v - oy);
    return {r.x, g.y, b.z, g.w};
}
// Gives the index of the pixel's block. At u = 0.5 on a 1920-wide image with 8-pixel blocks this
// is floor(960 / 8) = 120. The lower limit of 1 keeps the divisor from reaching zero.
int BlockX(const Fx& f, double u) { return static_cast<int>(std::floor(u * f.w / std::max(1.0f, f.p[2]))); }
int BlockY(const Fx& f, double v) { return static_cast<int>(std::floor(v * f.h / std::max(1.0f, f.p[2]))); }

// Entry i belongs to glitchNames[i] in BuildRows. Adding, removing or moving an entry needs the
// same change there, or names and shaders would run another effect's function.
const FxFn Glitches[] = {
    // colour split
    [](const Fx& f, double u, double v) { return Split(f, u, v, f.p[0] * 0.02 * std::sin(f.time * f.p[1] * 3), 0); },
    // radial colour split
    [](const Fx& f, double u, double v) {
        // The pulse stays between 0.5 and 1 times the full strength, so the split never closes
        // completely while the intensity is above 0. The offset grows with the distance from the
        // centre and is zero there.
        double k = f.p[0] * 0.05 * (0.75 + 0.25 * std::sin(f.time * f.p[1] * 3));
        return Split(f, u, v, (u - 0.5) * k, (v - 0.5) * k);
    },
    // directional colour split, turning with time
    [](const Fx& f, double u, double v) {
        // The angle is in radians and grows with time, so the offset runs round a circle of radius
        // 0.02 times the intensity in texture coordinates.
        double a = f.time * f.p[1];
        return Split(f, u, v, f.p[0] * 0.02 * std::cos(a), f.p[0] * 0.02 * std::sin(a));
    },
    // block shift
    [](const Fx& f, double u, double v) {
        // The pixels of one block share these three numbers, so they make the same choice and move
        // by the same amount. Adding 7 to the step for the shift gives Hash other inputs than for
        // the choice.
        int bx = BlockX(f, u), by = BlockY(f, v), fr = f.Frame();
        if (Hash(bx, by, fr) >= f.p[0] * 0.5f) return f.S(u, v);
        return f.S(u + (Hash(bx, by, fr + 7) - 0.5) * 0.1, v);
    },
    // line block
    [](const Fx& f, double u, double v) {
        // Only the row and the step feed the choice, so whole bands across the image change at
        // once. The constants 3 and 5 keep the inputs for the choice and the shift apart.
        int by = BlockY(f, v), fr = f.Frame();
        if (Hash(by, 3, fr) >= f.p[0] * 0.5f) return f.S(u, v);
        Vector4 c = f.S(u + (Hash(by, 5, fr) - 0.5) * 0.2, v);
        float l = Luma(c);
        return Lerp(c, Vector4{l, l, l, c.w}, 0.5f);
    },
    // tile jitter
    [](const Fx& f, double u, double v) {
        double j = f.p[0] * 0.02 * std::sin(f.time * f.p[1] * 5);
        // Odd block columns sample further along v and even ones the opposite way, so neighbouring
        // columns slide against each other.
        return f.S(u, v + ((BlockX(f, u) & 1) ? j : -j));
    },
    // scan-line jitter
    [](const Fx& f, double u, double v) {
        int y = static_cast<int>(std::floor(v * f.h)), fr = f.Frame();
        // The intensity acts twice: it raises the threshold that lets a pixel row through and it
        // scales how far that row is shifted.
        if (Hash(y, 11, fr) >= f.p[0]) return f.S(u, v);
        return f.S(u + (Hash(y, 13, fr) - 0.5) * f.p[0] * 0.1, v);
    },
    // digital stripe: inverted bands
    [](const Fx& f, double u, double v) {
        Vector4 c = f.S(u, v);
        if (Hash(BlockY(f, v), 17, f.Frame()) >= f.p[0] * 0.3f) return c;
        return Vector4{1 - c.x, 1 - c.y, 1 - c.z, c.w};
    },
    // analog noise
    [](const Fx& f, double u, double v) {
        Vector4 c = f.S(u, v);
        // The noise is keyed by the whole pixel position, so each source pixel gets its own value.
        // Rate 30 renews it three times as often as the block patterns at the same speed. One
        // value goes to all three channels, which keeps the noise grey.
        float n = (Hash(static_cast<int64_t>(u * f.w), static_cast<int64_t>(v * f.h), f.Frame(30)) - 0.5f) * f.p[0] * 0.5f;
        return Vector4{c.x + n, c.y + n, c.z + n, c.w};
    },
    // screen jump
    [](const Fx& f, double u, double v) { return f.S(u, Frac(v + f.p[0] * Frac(f.time * f.p[1]))); },
    // screen shake
    [](const Fx& f, double u, double v) {
        // No pixel position enters the Hash calls below, so the whole image jumps as one piece.
        int fr = f.Frame(30);
        return f.S(u + (Hash(fr, 1) - 0.5) * f.p[0] * 0.05, v + (Hash(fr, 2) - 0.5) * f.p[0] * 0.05);
    },
    // wave jitter
    [](const Fx& f, double u, double v) {
        // The block size sets the wave's length here. The sine's argument grows by 1 per block
        // size of pixel rows, so a full wave takes about 6.28 blocks, or roughly 50 rows at size
        // 8.
        return f.S(u + std::sin(v * f.h / std::max(1.0f, f.p[2]) + f.time * f.p[1] * 5) * f.p[0] * 0.01, v);
    },
    // block colour swap
    [](const Fx& f, double u, double v) {
        Vector4 c = f.S(u, v);
        if (Hash(BlockX(f, u), BlockY(f, v), f.Frame() + 19) >= f.p[0] * 0.5f) return c;
        return Vector4{c.z, c.y, c.x, c.w};
    },
    // channel drop
    [](const Fx& f, double u, double v) {
        Vector4 c = f.S(u, v);
        if (Hash(BlockY(f, v), 23, f.Frame()) >= f.p[0] * 0.5f) return c;
        return Vector4{c.x, 0, c.z, c.w};
    },
    // interlace
    [](const Fx& f, double u, double v) {
        int y = static_cast<int>(std::floor(v * f.h));
        return (y & 1) ? f.S(u + f.p[0] * 0.02, v) : f.S(u, v);
    },
    // flicker
    [](const Fx& f, double u, double v) {
        Vector4 c = f.S(u, v);
        float k = 1 + (Hash(f.Frame(30), 29) - 0.5f) * f.p[0];
        return Vector4{c.x * k, c.y * k, c.z * k, c.w};
    },
    // noise bands
    [](const Fx& f, double u, double v) {
        Vector4 c = f.S(u, v);
        int by = BlockY(f, v), fr = f.Frame();
        if (Hash(by, 37, fr) >= f.p[0] * 0.5f) return c;
        float n = Hash(static_cast<int64_t>(u * f.w), by, fr);
        return Vector4{n, n, n, c.w};
    },
};

// ---- Edge detection: p0 intensity, p1 edge width; c0 edge colour, c1 backdrop ----

template <int Op>
float Gradient(const Fx& f, double u, double v) {
    // The width spreads the sample points further apart; their number stays the same. A width of 2
    // compares pixels two texels away.
    double dx = f.du * f.p[1], dy = f.dv * f.p[1];
    auto L = [&](int i, int j) { return Luma(f.S(u + i * dx, v + j * dy)); };
    if (Op == 0) {  // Roberts cross
        // Differences along the two diagonals of a 2 x 2 square, so four reads are enough where
        // the other operators need a 3 x 3 area.
        float a = L(0, 0) - L(1, 1), b = L(1, 0) - L(0, 1);
        return std::sqrt(a * a + b * b);
    }
    const float side = Op == 1 ? 2.0f : 10.0f, corner = Op == 1 ? 1.0f : 3.0f;  // Sobel, Scharr
    float gx = corner * (L(1, -1) + L(1, 1) - L(-1, -1) - L(-1, 1)) + side * (L(1, 0) - L(-1, 0));
    float gy = corner * (L(-1, 1) + L(1, 1) - L(-1, -1) - L(1, -1)) + side * (L(0, 1) - L(0, -1));
    // The divisor is the sum of the weights on one side: 1 + 2 + 1 = 4 for Sobel and 3 + 10 + 3 =
    // 16 for Scharr. A straight step from black to white thus gives 1 with either operator.
    return std::sqrt(gx * gx + gy * gy) / (Op == 1 ? 4.0f : 16.0f);
}

// Mode 0: edges drawn over the image; 1: edges glow in the image's colour on
// black; 2: edges on the backdrop colour.
template <int Op, int Mode>
Vector4 Edge(const Fx& f, double u, double v) {
    Vector4 c = f.S(u, v);
    // A diagonal or very bright edge can exceed 1, so the gradient is clamped before it serves as
    // a mixing factor.
    float g = Saturate(Gradient<Op>(f, u, v));
    Vector4 e = Mode == 0 ? Lerp(c, f.c[0], g) : Mode == 1 ? c * g : Lerp(f.c[1], f.c[0], g);
    // The intensity mixes the finished edge image with the source, and the source's alpha is put
    // back last because the mixes above also blend alpha.
    return WithAlpha(Lerp(c, e, f.p[0]), c.w);
}

// ---- Pixelation: p0 cell size in pixels, p1 ratio; c0 gap colour ----

Vector4 CellCentre(const Fx& f, double u, double v, double sx, double sy) {
    // Each pixel of a cell reads the same point. With a cell width of 0.1, u = 0.37 lies in cell 3
    // and samples at 3.5 * 0.1 = 0.35.
    return f.S((std::floor(u / sx) + 0.5) * sx, (std::floor(v / sy) + 0.5) * sy);
}
// Converts the cell size from pixels to texture coordinates. Sizes below 1 count as 1, so the
// divisions by the cell size stay finite.
double Sx(const Fx& f) { return std::max(1.0f, f.p[0]) / f.w; }
double Sy(const Fx& f) { return std::max(1.0f, f.p[0]) / f.h; }

// The centre of the nearest hexagon (pointy rows), in pixels.
void HexCentre(double x, double y, double size, double& cx, double& cy) {
    // The hexagon centres form two rectangular grids, each with steps of w across and 2h up, set
    // half a step apart. The nearest centre of each grid is found and the closer of the two wins.
    // With size 10, the point (3, 2) has the candidates (5, 8.66) and (0, 0); the squared
    // distances are about 48.4 and 13, so (0, 0) is taken.
    const double w = size, h = size * 0.8660254;
    double ax = (std::floor(x / w) + 0.5) * w, ay = (std::floor(y / (2 * h)) + 0.5) * 2 * h;
    double bx = std::floor(x / w) * w + (x - std::floor(x / w) * w < w / 2 ? 0 : w),
           by = std::floor((y - h) / (2 * h)) * 2 * h + 2 * h;
    double da = (x - ax) * (x - ax) + (y - ay) * (y - ay), db = (x - bx) * (x - bx) + (y - by) * (y - by);
    cx = da <= db ? ax : bx;
    cy = da <= db ? ay : by;
}

// The order must match the shapes array in BuildRows, which pairs the two lists by index.
const FxFn Pixelates[] = {
    [](const Fx& f, double u, double v) { return CellCentre(f, u, v, Sx(f), Sy(f)); },
    [](const Fx& f, double u, double v) { return CellCentre(f, u, v, Sx(f), Sy(f) * std::max(0.01f, f.p[1])); },
    // circles on the gap colour
    [](const Fx& f, double u, double v) {
        double sx = Sx(f), sy = Sy(f);
        double cu = (std::floor(u / sx) + 0.5) * sx, cv = (std::floor(v / sy) + 0.5) * sy;
        // Distances are taken in pixels, not texture coordinates, so the dots stay round on a
        // screen that is not square.
        double dx = (u - cu) * f.w, dy = (v - cv) * f.h, r = std::max(1.0f, f.p[0]) * 0.5;
        return dx * dx + dy * dy <= r * r ? f.S(cu, cv) : f.c[0];
    },
    // diamonds: the lattice turned by 45 degrees
    [](const Fx& f, double u, double v) {
        double s = std::max(1.0f, f.p[0]);
        double x = u * f.w / s, y = v * f.h / s;
        // Along the sum and the difference of x and y the diamonds are plain unit squares, so they
        // can be snapped there and turned back. The point (1.2, 0.4) gives 1.6 and 0.8, snapped to
        // 1.5 and 0.5, and so the centre (1, 0.5).
        double a = std::floor(x + y) + 0.5, b = std::floor(x - y) + 0.5;
        return f.S((a + b) * 0.5 * s / f.w, (a - b) * 0.5 * s / f.h);
    },
    [](const Fx& f, double u, double v) {
        double cx, cy;
        HexCentre(u * f.w, v * f.h, std::max(1.0f, f.p[0]), cx, cy);
        return f.S(cx / f.w, cy / f.h);
    },
    // hexagons with gap-coloured borders
    [](const Fx& f, double u, double v) {
        double cx, cy, s = std::max(1.0f, f.p[0]);
        HexCentre(u * f.w, v * f.h, s, cx, cy);
        double dx = u * f.w - cx, dy = v * f.h - cy;
        // A hexagon's sides lie half a size from its centre, so the limit of 0.45 leaves a gap
        // even at the middle of each side. The filled part is therefore a disc.
        return std::sqrt(dx * dx + dy * dy) > s * 0.45 ? f.c[0] : f.S(cx / f.w, cy / f.h);
    },
    // triangles: each square split along its diagonal, sampled at the centroid
    [](const Fx& f, double u, double v) {
        double sx = Sx(f), sy = Sy(f);
        double gx = std::floor(u / sx), gy = std::floor(v / sy);
        double fx = u / sx - gx, fy = v / sy - gy;
        // Below the diagonal the triangle has the corners (0, 0), (1, 0) and (1, 1), whose mean is
        // (2/3, 1/3). The other half mirrors it.
        double ox = fx > fy ? 2.0 / 3 : 1.0 / 3, oy = fx > fy ? 1.0 / 3 : 2.0 / 3;
        return f.S((gx + ox) * sx, (gy + oy) * sy);
    },
    // sectors: polar cells around the centre
    [](const Fx& f, double u, double v) {
        double dx = (u - 0.5) * f.w, dy = (v - 0.5) * f.h, s = std::max(1.0f, f.p[0]);
        double r = std::sqrt(dx * dx + dy * dy), a = std::atan2(dy, dx);
        double rc = (std::floor(r / s) + 0.5) * s;
        // The angle step shrinks with the ring's radius so that each cell's arc stays about s
        // pixels long. The innermost ring has rc = s / 2 and a step of 2 radians; at rc = 10.5 s
        // the step is about 0.095.
        double step = s / std::max(rc, s * 0.5);
        double ac = (std::floor(a / step) + 0.5) * step;
        return f.S(0.5 + rc * std::cos(ac) / f.w, 0.5 + rc * std::sin(ac) / f.h);
    },
    // LED: round lights that glow brighter at their centre
    [](const Fx& f, double u, double v) {
        double sx = Sx(f), sy = Sy(f);
        double cu = (std::floor(u / sx) + 0.5) * sx, cv = (std::floor(v / sy) + 0.5) * sy;
        double dx = (u - cu) * f.w, dy = (v - cv) * f.h, r = std::max(1.0f, f.p[0]) * 0.5;
        // k is 1 at the lamp's centre and 0 at its rim. The Smoothstep below ends at 0.3, so the
        // inner 70 percent of the radius shows the full colour and only the outer part fades to
        // the gap colour.
        float k = Saturate(1.0f - static_cast<float>(std::sqrt(dx * dx + dy * dy) / r));
        return Lerp(f.c[0], f.S(cu, cv), Smoothstep(0.0f, 0.3f, k));
    },
};

// ---- Blurs: p0 radius in texels, p1 iterations, p2 downscaling, then their own ----

Vector4 Taps(const Fx& f, double u, double v, double ox, double oy) {
    return (f.S(u - ox, v - oy) + f.S(u + ox, v - oy) + f.S(u - ox, v + oy) + f.S(u + ox, v + oy)) * 0.25f;
}
template <int Axis>
Vector4 Gauss5(const Fx& f, double u, double v) {
    // The weights add up to 1, so brightness is kept. Run once per axis, the pass needs 5 + 5
    // reads for the effect of a 5 x 5 kernel with 25.
    const float wts[5] = {1 / 16.f, 4 / 16.f, 6 / 16.f, 4 / 16.f, 1 / 16.f};
    double sx = Axis == 0 ? f.du * f.p[0] : 0, sy = Axis == 1 ? f.dv * f.p[0] : 0;
    Vector4 sum{};
    for (int i = -2; i <= 2; ++i) sum = sum + f.S(u + i * sx, v + i * sy) * wts[i + 2];
    return sum;
}
Vector4 Box(const Fx& f, double u, double v) { return Taps(f, u, v, f.du * f.p[0] * 0.5, f.dv * f.p[0] * 0.5); }
Vector4 Kawase(const Fx& f, double u, double v) {
    // RecordKawase raises the offset before each draw. Offsets 0, 1, 2 and 3 put the taps 0.5,
    // 1.5, 2.5 and 3.5 radii away, so a few cheap passes spread widely.
    double k = (f.offset + 0.5) * f.p[0];
    return Taps(f, u, v, f.du * k, f.dv * k);
}
Vector4 DualBoxDown(const Fx& f, double u, double v) { return Taps(f, u, v, f.du * 0.5 * f.p[0], f.dv * 0.5 * f.p[0]); }
Vector4 DualKawaseDown(const Fx& f, double u, double v) {
    // The pixel keeps half the weight and each of the four corners gets an eighth.
    return f.S(u, v) * 0.5f + Taps(f, u, v, f.du * 0.5 * f.p[0], f.dv * 0.5 * f.p[0]) * 0.5f;
}
Vector4 DualKawaseUp(const Fx& f, double u, double v) {
    double x = f.du * f.p[0], y = f.dv * f.p[0];
    Vector4 edge = f.S(u - 2 * x, v) + f.S(u + 2 * x, v) + f.S(u, v - 2 * y) + f.S(u, v + 2 * y);
    Vector4 diag = f.S(u - x, v - y) + f.S(u + x, v - y) + f.S(u - x, v + y) + f.S(u + x, v + y);
    // Four far samples of weight 1 and four diagonal ones of weight 2 make 12, hence the divisor.
    return (edge + diag * 2.0f) * (1.0f / 12.0f);
}
Vector4 Tent(const Fx& f, double u, double v) {
    double x = f.du * f.p[0], y = f.dv * f.p[0];
    // The weights are 4 for the centre, 2 for the sides and 1 for the corners; they add up to 16,
    // the divisor in the loop.
    Vector4 sum{};
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) sum = sum + f.S(u + i * x, v + j * y) * ((2 - std::abs(i)) * (2 - std::abs(j)) / 16.0f);
    return sum;
}
Vector4 DualGaussianDown(const Fx& f, double u, double v) { return Tent(f, u, v); }
Vector4 DualGaussianUp(const Fx& f, double u, double v) {
    // The corner taps count twice and the two Gaussian lines once each, so dividing by 4 keeps the
    // brightness.
    return (Taps(f, u, v, f.du * f.p[0], f.dv * f.p[0]) * 2.0f + Gauss5<0>(f, u, v) + Gauss5<1>(f, u, v)) * 0.25f;
}

// A disc of samples on the golden angle, radius r texels.
Vector4 Disc(const Fx& f, double u, double v, double r) {
    // The iteration count sets the number of samples here, eight for each, so the default 2 gives
    // 16. The centre is sample 0, which is why the loop starts at 1 and the sum is divided by n.
    const int n = std::max(1, static_cast<int>(f.p[1])) * 8;
    Vector4 sum = f.S(u, v);
    for (int i = 1; i < n; ++i) {
        // The square root spreads the samples evenly over the disc's area; a radius growing
        // linearly would crowd them near the centre.
        double rr = r * std::sqrt(static_cast<double>(i) / n), a = i * 2.39996323;
        sum = sum + f.S(u + rr * std::cos(a) * f.du, v + rr * std::sin(a) * f.dv);
    }
    return sum * (1.0f / n);
}
Vector4 Bokeh(const Fx& f, double u, double v) { return Disc(f, u, v, f.p[0]); }
// Sharp in a horizontal band of height p3 around the middle, softening over p4.
Vector4 TiltShift(const Fx& f, double u, double v) {
    // The distance from the middle is doubled, so it is 1 at the top and bottom. With size 0.3 and
    // softening 0.2, v from 0.35 to 0.65 stays sharp and the full blur is reached at 0.25 and
    // 0.75. The small minimum keeps the two edges apart when the softening is 0.
    float m = Smoothstep(f.p[3], f.p[3] + std::max(1e-3f, f.p[4]), static_cast<float>(std::fabs(v - 0.5) * 2));
    // Sharp pixels skip the disc, which would read the same point n times.
    return m <= 0 ? f.S(u, v) : Disc(f, u, v, f.p[0] * m);
}
// Sharp inside a circle of radius p3 around (p4, p5).
Vector4 Iris(const Fx& f, double u, double v) {
    double dx = u - f.p[4], dy = v - f.p[5];
    // The distance is doubled, so an areaSize of 0.3 keeps a radius of 0.15 in texture coordinates
    // sharp.
    float m = Smoothstep(f.p[3], 1.0f, static_cast<float>(std::sqrt(dx * dx + dy * dy) * 2));
    return m <= 0 ? f.S(u, v) : Disc(f, u, v, f.p[0] * m);
}
// Sharp inside an ellipse of the screen's shape, radius p3, softening over p4.
Vector4 IrisV2(const Fx& f, double u, double v) {
    double dx = (u - 0.5) * 2, dy = (v - 0.5) * 2;
    float m = Smoothstep(f.p[3], f.p[3] + std::max(1e-3f, f.p[4]), static_cast<float>(std::sqrt(dx * dx + dy * dy)));
    return m <= 0 ? f.S(u, v) : Disc(f, u, v, f.p[0] * m);
}
Vector4 Grainy(const Fx& f, double u, double v) {
    const int n = std::max(1, static_cast<int>(f.p[1])) * 4;
    int64_t x = static_cast<int64_t>(u * f.w), y = static_cast<int64_t>(v * f.h);
    Vector4 sum{};
    for (int i = 0; i < n; ++i) {
        // Angle and radius need different Hash inputs, or they would rise and fall together. With
        // at most 32 samples, i + 101 never meets a value of i. The clock is not an input, so the
        // grain stays in place from frame to frame.
        double a = Hash(x, y, i) * 2 * Pi, r = Hash(x, y, i + 101) * f.p[0];
        sum = sum + f.S(u + r * std::cos(a) * f.du, v + r * std::sin(a) * f.dv);
    }
    return sum * (1.0f / n);
}
// Samples toward (p2, p3) over the fraction p0 of the way; V2 keeps the disc
// of radius p4 around it sharp.
Vector4 Radial(const Fx& f, double u, double v, float amount) {
    // At least two samples are needed because the step below divides by n - 1.
    const int n = std::max(2, static_cast<int>(f.p[1]));
    Vector4 sum{};
    for (int i = 0; i < n; ++i) {
        // k runs from 1 at the pixel itself down to 1 - amount. With the centre at 0.5 and an
        // amount of 0.2, a pixel at u = 0.9 averages samples from 0.9 to 0.82.
        double k = 1.0 - amount * i / (n - 1);
        sum = sum + f.S(f.p[2] + (u - f.p[2]) * k, f.p[3] + (v - f.p[3]) * k);
    }
    return sum * (1.0f / n);
}
Vector4 RadialV1(const Fx& f, double u, double v) { return Radial(f, u, v, f.p[0]); }
Vector4 RadialV2(const Fx& f, double u, double v) {
    double dx = u - f.p[2], dy = v - f.p[3];
    // With the default clear radius of 0.2 the blur starts at that distance and reaches full
    // strength at 0.4. Inside the disc the amount is 0, so the samples fall on the pixel itself.
    float m = Smoothstep(f.p[4], f.p[4] + 0.2f, static_cast<float>(std::sqrt(dx * dx + dy * dy)));
    return Radial(f, u, v, f.p[0] * m);
}
Vector4 Directional(const Fx& f, double u, double v) {
    const int n = std::max(1, static_cast<int>(f.p[1]));
    double ox = std::cos(f.p[2]) * f.p[0] * f.du, oy = std::sin(f.p[2]) * f.p[0] * f.dv;
    Vector4 sum{};
    // The line runs to both sides of the pixel: n samples each way and the pixel make 2n + 1, or
    // 17 for the default 8. The angle is in radians.
    for (int i = -n; i <= n; ++i) sum = sum + f.S(u + ox * i / n, v + oy * i / n);
    return sum * (1.0f / (2 * n + 1));
}

// ---- Sharpening: p0 strength, p1 radius in texels ----

Vector4 Sharpened(Vector4 c, Vector4 soft, float k) {
    // Pushes the colour away from its blurred version. With 0.6 in the image, 0.5 in the blur and
    // strength 1 the result is 0.7; where both agree nothing changes. The result is not clamped
    // here.
    return {c.x + (c.x - soft.x) * k, c.y + (c.y - soft.y) * k, c.z + (c.z - soft.z) * k, c.w};
}
Vector4 Unsharp(const Fx& f, double u, double v) {
    // Tent takes its radius from p[0], where the sharpening effects keep the strength, so a copy
    // with the radius moved there is handed to it.
    Fx g = f;
    g.p[0] = f.p[1];
    return Sharpened(f.S(u, v), Tent(g, u, v), f.p[0]);
}
Vector4 Laplacian(const Fx& f, double u, double v) {
    double x = f.du * f.p[1], y = f.dv * f.p[1];
    Vector4 n = (f.S(u - x, v) + f.S(u + x, v) + f.S(u, v - y) + f.S(u, v + y)) * 0.25f;
    return Sharpened(f.S(u, v), n, f.p[0]);
}
Vector4 FastSharpen(const Fx& f, double u, double v) {
    double x = f.du * f.p[1], y = f.dv * f.p[1];
    // Two opposite corners stand in for the whole neighbourhood, which takes three reads where the
    // Laplacian takes five.
    return Sharpened(f.S(u, v), (f.S(u + x, v + y) + f.S(u - x, v - y)) * 0.5f, f.p[0]);
}

// ---- Vignettes: p0 intensity, p1 smoothness, c0 colour ----

float RoundFalloff(const Fx& f, double u, double v) {
    double dx = u - 0.5, dy = v - 0.5;
    // The factor makes the distance 1 in the corners, where it is 0.7071 before scaling.
    // Smoothness 0.5 lets the falloff begin at half that distance; the minimum of 0.01 keeps the
    // two edges apart.
    return Smoothstep(1.0f - std::max(0.01f, f.p[1]), 1.0f, static_cast<float>(std::sqrt(dx * dx + dy * dy) * 1.41421356));
}
Vector4 Vignette(const Fx& f, double u, double v, float falloff) {
    Vector4 c = f.S(u, v);
    // The alpha of the vignette colour is a second strength next to the intensity: at 0 the
    // vignette disappears. The image's own alpha is kept.
    return WithAlpha(Lerp(c, f.c[0], falloff * f.p[0] * f.c[0].w), c.w);
}
Vector4 VignetteRoundFn(const Fx& f, double u, double v) { return Vignette(f, u, v, RoundFalloff(f, u, v)); }
Vector4 VignetteSquareFn(const Fx& f, double u, double v) {
    // Taking the larger of the two axis distances gives rectangular contours, and the value
    // reaches 1 along the whole border, not just in the corners.
    float r = static_cast<float>(std::max(std::fabs(u - 0.5), std::fabs(v - 0.5)) * 2);
    return Vignette(f, u, v, Smoothstep(1.0f - std::max(0.01f, f.p[1]), 1.0f, r));
}
// Lens falloff: the cosine-fourth law over the view.
Vector4 VignetteLensFn(const Fx& f, double u, double v) {
    double dx = u - 0.5, dy = v - 0.5, t = std::sqrt(dx * dx + dy * dy) * 1.41421356 * std::max(0.01f, f.p[1]) * 1.5;
    // The falloff is one minus the fourth power of the cosine. At a corner with smoothness 0.5 the
    // angle is 0.75 radians and the falloff about 0.71. Beyond a right angle the fourth power
    // would rise again, so the angle stops there.
    double c4 = std::pow(std::cos(std::min(t, 1.5707963)), 4);
    return Vignette(f, u, v, static_cast<float>(1 - c4));
}
// Adds the colour toward the edges.
Vector4 VignetteTintedFn(const Fx& f, double u, double v) {
    Vector4 c = f.S(u, v);
    // The colour is added, not mixed in, so its alpha plays no part here, unlike in Vignette.
    float k = RoundFalloff(f, u, v) * f.p[0];
    return WithAlpha(c + f.c[0] * k, c.w);
}

// ---- Colour adjustments: p0 intensity (the mix), then their own values ----

template <Vector4 (*Adjust)(const Fx&, Vector4)>
Vector4 Adjusted(const Fx& f, double u, double v) {
    // The adjustment is a template argument, so each use becomes a plain function that fits FxFn.
    // It receives the source colour; the mix by intensity and the source's alpha are handled here
    // for every adjustment.
    Vector4 c = f.S(u, v);
    return WithAlpha(Lerp(c, Adjust(f, c), f.p[0]), c.w);
}
Vector4 Grey(Vector4 c) {
    float l = Luma(c);
    return {l, l, l, c.w};
}
Vector4 HueRotate(const Fx& f, Vector4 c) {
    // Rotation about the grey axis.
    float a = f.p[1] * Pi / 180.0f, cs = std::cos(a), sn = std::sin(a);
    // The three factors add up to cs + 3t = 1, so greys keep their value. At 120 degrees m0 and m1
    // are 0 and m2 is 1, which turns pure red into pure green.
    const float k = 0.57735027f, t = (1 - cs) / 3.0f;
    float m0 = cs + t, m1 = t - k * sn, m2 = t + k * sn;
    return {c.x * m0 + c.y * m1 + c.z * m2, c.x * m2 + c.y * m0 + c.z * m1, c.x * m1 + c.y * m2 + c.z * m0, c.w};
}

// Paired by index with the adjust array in BuildRows, so both must keep the same order.
const FxFn Colors[] = {
    Adjusted<[](const Fx& f, Vector4 c) { return WithAlpha(c * f.p[1], c.w); }>,
    Adjusted<[](const Fx& f, Vector4 c) {
        // Scales around mid grey: with a contrast of 2, 0.6 moves to 0.7 and 0.4 to 0.3, while 0.5
        // stays.
        return Vector4{(c.x - 0.5f) * f.p[1] + 0.5f, (c.y - 0.5f) * f.p[1] + 0.5f, (c.z - 0.5f) * f.p[1] + 0.5f, c.w};
    }>,
    Adjusted<[](const Fx& f, Vector4 c) { return WithAlpha(Lerp(Grey(c), c, f.p[1]), c.w); }>,
    Adjusted<HueRotate>,
    Adjusted<[](const Fx& f, Vector4 c) { return WithAlpha(Mul(c, f.c[0]), c.w); }>,
    Adjusted<[](const Fx&, Vector4 c) { return Grey(c); }>,
    Adjusted<[](const Fx&, Vector4 c) { return Vector4{1 - c.x, 1 - c.y, 1 - c.z, c.w}; }>,
    Adjusted<[](const Fx&, Vector4 c) {
        return Vector4{0.393f * c.x + 0.769f * c.y + 0.189f * c.z, 0.349f * c.x + 0.686f * c.y + 0.168f * c.z,
                       0.272f * c.x + 0.534f * c.y + 0.131f * c.z, c.w};
    }>,
    Adjusted<[](const Fx& f, Vector4 c) { return WithAlpha(c * std::exp2(f.p[1]), c.w); }>,
    Adjusted<[](const Fx& f, Vector4 c) {
        // The temperature raises red and lowers blue by the same share, at most 20 percent at
        // either end of its range; the tint scales green alone.
        return Vector4{c.x * (1 + 0.2f * f.p[1]), c.y * (1 + 0.2f * f.p[2]), c.z * (1 - 0.2f * f.p[1]), c.w};
    }>,
    // a coloured filter that keeps the brightness
    Adjusted<[](const Fx& f, Vector4 c) {
        Vector4 t = Mul(c, f.c[0]);
        // Scaling the filtered colour by this ratio restores the original brightness. When the
        // filter leaves practically nothing, the ratio is 0 so that nothing is divided by a luma
        // near zero.
        float k = (Luma(t) > 1e-6f) ? Luma(c) / Luma(t) : 0.0f;
        return WithAlpha(Lerp(c, t * k, f.p[1]), c.w);
    }>,
};

// ---- Recorders ----

const int BlurA = Shader::PropertyToID("_CollectionBlurA");
const int BlurB = Shader::PropertyToID("_CollectionBlurB");
// Written by RecordKawase between its draws and read by Bind.
const int OffsetId = Shader::PropertyToID("_CollectionOffset");
const int TimeId = Shader::PropertyToID("_EffectTime");

int IntOf(const CollectionRecording& r, const char* name) { return r.settings.IntValue(name); }
int SizeDiv(const CollectionRecording& r) { return std::max(1, IntOf(r, "downScaling")); }

// Copies into a downscaled pair, runs `step(i, from, to)` per iteration,
// copies back and frees the pair.
template <class Step>
void PingPong(const CollectionRecording& r, Step step) {
    const int d = SizeDiv(r);
    for (int id : {BlurA, BlurB}) r.cmd.GetTemporaryRT(id, Screen::Width() / d, Screen::Height() / d, 0, FilterMode::Bilinear);
    // The recorded steps work between the two temporary targets, so the source is only read. Each
    // step must leave its result in BlurA, since the next iteration and the final copy start from
    // it.
    r.cmd.Blit(r.source, BlurA);
    const int n = std::max(1, IntOf(r, "iteration"));
    for (int i = 0; i < n; ++i) step(i);
    r.cmd.Blit(BlurA, r.target);
    r.cmd.ReleaseTemporaryRT(BlurA);
    r.cmd.ReleaseTemporaryRT(BlurB);
}
void RecordSeparable(const CollectionRecording& r) {
    PingPong(r, [&](int) {
        // Pass 0 blurs along one axis and pass 1 along the other, so the effect's function list
        // must hold them in that order.
        r.cmd.Blit(BlurA, BlurB, r.material, 0);
        r.cmd.Blit(BlurB, BlurA, r.material, 1);
    });
}
void RecordRepeated(const CollectionRecording& r) {
    PingPong(r, [&](int) {
        // The same pass runs twice per iteration, there and back, so two iterations blur four
        // times.
        r.cmd.Blit(BlurA, BlurB, r.material, 0);
        r.cmd.Blit(BlurB, BlurA, r.material, 0);
    });
}
void RecordKawase(const CollectionRecording& r) {
    PingPong(r, [&](int i) {
        // Each offset is recorded just ahead of its blit, so each draw gets its own value.
        // Iteration i uses 2i and 2i + 1, which makes the offsets count up without gaps.
        r.cmd.SetGlobalFloat(OffsetId, static_cast<float>(2 * i));
        r.cmd.Blit(BlurA, BlurB, r.material, 0);
        r.cmd.SetGlobalFloat(OffsetId, static_cast<float>(2 * i + 1));
        r.cmd.Blit(BlurB, BlurA, r.material, 0);
    });
}
// Halves the image per iteration with pass 0, then doubles it back with pass 1.
void RecordDual(const CollectionRecording& r) {
    static std::vector<int> levels = [] {
        std::vector<int> ids;
        // Eight names cover the largest iteration count that the clamp below allows.
        for (int i = 0; i < 8; ++i) ids.push_back(Shader::PropertyToID("_CollectionDual" + std::to_string(i)));
        return ids;
    }();
    const int n = std::clamp(IntOf(r, "iteration"), 1, 8), d = SizeDiv(r);
    RenderTargetIdentifier prev = r.source;
    for (int i = 0; i < n; ++i) {
        // With a downscaling of 1 and two iterations, a 1920-wide screen gives levels 960 and 480
        // wide.
        const int div = d << (i + 1);
        r.cmd.GetTemporaryRT(levels[i], Screen::Width() / div, Screen::Height() / div, 0, FilterMode::Bilinear);
        r.cmd.Blit(prev, levels[i], r.material, 0);
        prev = levels[i];
    }
    // Each smaller level is drawn over the next larger one, whose halved image has been used by
    // then. The last step goes to the target, so a single iteration skips this loop.
    for (int i = n - 2; i >= 0; --i) r.cmd.Blit(levels[i + 1], levels[i], r.material, 1);
    r.cmd.Blit(levels[0], r.target, r.material, 1);
    for (int i = 0; i < n; ++i) r.cmd.ReleaseTemporaryRT(levels[i]);
}
// The aurora vignette takes a slowly changing random colour each frame.
void RecordAurora(const CollectionRecording& r) {
    // Runs after Apply has set "_Color" from the settings, so the random colour replaces the
    // configured one.
    r.material->SetVector("_Color", VolumeUtility::GetRandomLerpColor());
    r.cmd.Blit(r.source, r.target, r.material, 0);
}

// ---- The table ----

struct Row {
    CollectionEffectInfo info;
    std::vector<FxFn> passes;
};

std::vector<Row> BuildRows() {
    // The order inside each list is part of the contract: the functions read numbers by position,
    // and CollectionSetting::IsActive tests the first parameter. Each effect's first parameter
    // defaults to 0, so effects start switched off.
    const std::vector<CollectionParam> glitch = {F("intensity", 0, 0, 1), F("speed", 1, 0, 10), F("blockSize", 8, 1, 64)};
    const std::vector<CollectionParam> edge = {F("intensity", 0, 0, 1), F("edgeWidth", 1, 0.5f, 5),
                                               C("edgeColor", {0, 0, 0, 1}), C("backgroundColor", {1, 1, 1, 1})};
    const std::vector<CollectionParam> pixel = {F("pixelSize", 0, 0, 256), F("ratio", 1, 0.2f, 5),
                                                C("backgroundColor", {0, 0, 0, 1})};
    const std::vector<CollectionParam> blur = {F("blurRadius", 0, 0, 10), I("iteration", 2, 1, 8),
                                               I("downScaling", 1, 1, 8)};
    const std::vector<CollectionParam> sharpen = {F("strength", 0, 0, 5), F("radius", 1, 0.5f, 3)};
    const std::vector<CollectionParam> vignette = {F("intensity", 0, 0, 1), F("smoothness", 0.5f, 0.01f, 1),
                                                   C("color", {0, 0, 0, 1})};
    auto with = [](std::vector<CollectionParam> base, std::vector<CollectionParam> more) {
        // Extra parameters go to the end so that the positions of the shared ones do not move. The
        // blurs' own values therefore start at p[3].
        base.insert(base.end(), more.begin(), more.end());
        return base;
    };
    const std::vector<CollectionParam> colorMix = {F("intensity", 0, 0, 1)};

    std::vector<Row> rows;
    auto add = [&](const char* name, const char* sample, const char* shader, std::vector<CollectionParam> params,
                   std::vector<FxFn> passes, void (*record)(const CollectionRecording&) = nullptr,
                   const char* key = "") {
        rows.push_back({{name, sample, shader, std::move(params), record, key}, std::move(passes)});
    };
    const char* glitchNames[][3] = {
        {"GlitchColorSplit", "Glitch Color Split", "Hidden/PostProcessing/Glitch/ColorSplit"},
        {"GlitchColorSplitRadial", "Glitch Color Split Radial", "Hidden/PostProcessing/Glitch/ColorSplitRadial"},
        {"GlitchColorSplitDirectional", "Glitch Color Split Directional",
         "Hidden/PostProcessing/Glitch/ColorSplitDirectional"},
        {"GlitchBlockShift", "Glitch Block Shift", "Hidden/PostProcessing/Glitch/BlockShift"},
        {"GlitchLineBlock", "Glitch Line Block", "Hidden/PostProcessing/Glitch/LineBlock"},
        {"GlitchTileJitter", "Glitch Tile Jitter", "Hidden/PostProcessing/Glitch/TileJitter"},
        {"GlitchScanLineJitter", "Glitch Scan Line Jitter", "Hidden/PostProcessing/Glitch/ScanLineJitter"},
        {"GlitchDigitalStripe", "Glitch Digital Stripe", "Hidden/PostProcessing/Glitch/DigitalStripe"},
        {"GlitchAnalogNoise", "Glitch Analog Noise", "Hidden/PostProcessing/Glitch/AnalogNoise"},
        {"GlitchScreenJump", "Glitch Screen Jump", "Hidden/PostProcessing/Glitch/ScreenJump"},
        {"GlitchScreenShake", "Glitch Screen Shake", "Hidden/PostProcessing/Glitch/ScreenShake"},
        {"GlitchWaveJitter", "Glitch Wave Jitter", "Hidden/PostProcessing/Glitch/WaveJitter"},
        {"GlitchBlockColorSwap", "Glitch Block Color Swap", "Hidden/PostProcessing/Glitch/BlockColorSwap"},
        {"GlitchChannelDrop", "Glitch Channel Drop", "Hidden/PostProcessing/Glitch/ChannelDrop"},
        {"GlitchInterlace", "Glitch Interlace", "Hidden/PostProcessing/Glitch/Interlace"},
        {"GlitchFlicker", "Glitch Flicker", "Hidden/PostProcessing/Glitch/Flicker"},
        {"GlitchNoiseBands", "Glitch Noise Bands", "Hidden/PostProcessing/Glitch/NoiseBands"},
    };
    for (size_t i = 0; i < std::size(glitchNames); ++i)
        add(glitchNames[i][0], glitchNames[i][1], glitchNames[i][2], glitch, {Glitches[i]});

    const char* ops[] = {"Roberts", "Sobel", "Scharr"};
    const char* modes[] = {"", "Neon", "Backdrop"};
    const FxFn edges[3][3] = {{Edge<0, 0>, Edge<0, 1>, Edge<0, 2>},
                              {Edge<1, 0>, Edge<1, 1>, Edge<1, 2>},
                              {Edge<2, 0>, Edge<2, 1>, Edge<2, 2>}};
    // A deque keeps its elements in place when more are pushed at the end, so the c_str pointers
    // taken below stay valid. A vector could move the strings as it grows. Being static, the
    // strings outlive the function.
    static std::deque<std::string> names;  // the rows point into these
    for (int o = 0; o < 3; ++o)
        for (int m = 0; m < 3; ++m) {
            std::string n = std::string("EdgeDetection") + ops[o] + modes[m];
            names.push_back(n);
            const char* name = names.back().c_str();
            names.push_back("Edge Detection " + std::string(ops[o]) + (m ? std::string(" ") + modes[m] : ""));
            const char* sample = names.back().c_str();
            names.push_back("Hidden/PostProcessing/EdgeDetection/" + std::string(ops[o]) + modes[m]);
            add(name, sample, names.back().c_str(), edge, {edges[o][m]});
        }

    const char* shapes[] = {"Square", "Rectangle", "Circle", "Diamond", "Hexagon", "HexagonGrid", "Triangle", "Sector", "Led"};
    for (size_t i = 0; i < std::size(shapes); ++i) {
        names.push_back(std::string("Pixelate") + shapes[i]);
        const char* name = names.back().c_str();
        names.push_back(std::string("Pixelate ") + shapes[i]);
        const char* sample = names.back().c_str();
        names.push_back(std::string("Hidden/PostProcessing/Pixelate/") + shapes[i]);
        add(name, sample, names.back().c_str(), pixel, {Pixelates[i]});
    }

    const auto irisParams = with(blur, {F("areaSize", 0.3f, 0, 1), F("centerX", 0.5f, 0, 1), F("centerY", 0.5f, 0, 1)});
    add("IrisBlur", "Iris Blur", "Hidden/PostProcessing/Blur/IrisBlur", irisParams, {Iris});
    // The function list gives the pass numbers that the recorder uses: RecordSeparable draws with
    // passes 0 and 1, so both must be present.
    add("GaussianBlurEffect", "Gaussian Blur", "Hidden/PostProcessing/Blur/GaussianBlur", blur, {Gauss5<0>, Gauss5<1>},
        RecordSeparable);
    add("BoxBlur", "Box Blur", "Hidden/PostProcessing/Blur/BoxBlur", blur, {Box}, RecordRepeated);
    add("KawaseBlur", "Kawase Blur", "Hidden/PostProcessing/Blur/KawaseBlur", blur, {Kawase}, RecordKawase);
    // RecordDual needs one pass for shrinking and one for growing, so the function is listed twice
    // when the same filter serves both ways.
    add("DualBoxBlur", "Dual Box Blur", "Hidden/PostProcessing/Blur/DualBoxBlur", blur, {DualBoxDown, DualBoxDown}, RecordDual);
    add("DualGaussianBlur", "Dual Gaussian Blur", "Hidden/PostProcessing/Blur/DualGaussianBlur", blur,
        {DualGaussianDown, DualGaussianUp}, RecordDual);
    add("DualKawaseBlur", "Dual Kawase Blur", "Hidden/PostProcessing/Blur/DualKawaseBlur", blur,
        {DualKawaseDown, DualKawaseUp}, RecordDual);
    add("DualTentBlur", "Dual Tent Blur", "Hidden/PostProcessing/Blur/DualTentBlur", blur, {Tent, Tent}, RecordDual);
    add("BokehBlur", "Bokeh Blur", "Hidden/PostProcessing/Blur/BokehBlur", blur, {Bokeh});
    add("TiltShiftBlur", "Tilt Shift Blur", "Hidden/PostProcessing/Blur/TiltShiftBlur",
        with(blur, {F("areaSize", 0.3f, 0, 1), F("areaSmooth", 0.2f, 0, 1)}), {TiltShift});
    add("IrisBlurV2", "Iris Blur V2", "Hidden/PostProcessing/Blur/IrisBlurV2",
        with(blur, {F("areaSize", 0.3f, 0, 1), F("areaSmooth", 0.2f, 0, 1)}), {IrisV2});
    add("GrainyBlur", "Grainy Blur", "Hidden/PostProcessing/Blur/GrainyBlur", blur, {Grainy});
    const std::vector<CollectionParam> radial = {F("blurRadius", 0, 0, 1), I("iteration", 10, 2, 30),
                                                 F("centerX", 0.5f, 0, 1), F("centerY", 0.5f, 0, 1)};
    add("RadialBlur", "Radial Blur", "Hidden/PostProcessing/Blur/RadialBlur", radial, {RadialV1}, nullptr, "RadialBlur");
    add("RadialBlurV2", "Radial Blur V2", "Hidden/PostProcessing/Blur/RadialBlurV2",
        with(radial, {F("clearRadius", 0.2f, 0, 1)}), {RadialV2}, nullptr, "RadialBlur");
    add("DirectionalBlur", "Directional Blur", "Hidden/PostProcessing/Blur/DirectionalBlur",
        {F("blurRadius", 0, 0, 20), I("iteration", 8, 1, 30), F("angle", 0.5f, 0, 6.2831853f)}, {Directional});

    add("SharpenUnsharpMask", "Sharpen Unsharp Mask", "Hidden/PostProcessing/Sharpen/UnsharpMask", sharpen, {Unsharp});
    add("SharpenLaplacian", "Sharpen Laplacian", "Hidden/PostProcessing/Sharpen/Laplacian", sharpen, {Laplacian});
    add("SharpenFast", "Sharpen Fast", "Hidden/PostProcessing/Sharpen/Fast", sharpen, {FastSharpen});

    add("VignetteRound", "Vignette Round", "Hidden/PostProcessing/Vignette/Round", vignette, {VignetteRoundFn});
    add("VignetteSquare", "Vignette Square", "Hidden/PostProcessing/Vignette/Square", vignette, {VignetteSquareFn});
    add("VignetteAurora", "Vignette Aurora", "Hidden/PostProcessing/Vignette/Aurora", vignette, {VignetteTintedFn},
        RecordAurora);
    add("VignetteLens", "Vignette Lens", "Hidden/PostProcessing/Vignette/Lens", vignette, {VignetteLensFn});
    add("VignetteTinted", "Vignette Tinted", "Hidden/PostProcessing/Vignette/Tinted",
        {F("intensity", 0, 0, 1), F("smoothness", 0.5f, 0.01f, 1), C("color", {1, 0, 0, 1})}, {VignetteTintedFn});

    const char* adjust[][2] = {{"Brightness", "brightness"}, {"Contrast", "contrast"}, {"Saturation", "saturation"},
                               {"HueShift", "hueShift"},     {"Tint", ""},             {"Grayscale", ""},
                               {"Invert", ""},               {"Sepia", ""},            {"Exposure", "exposure"},
                               {"WhiteBalance", ""},         {"LensFilter", ""}};
    for (size_t i = 0; i < std::size(adjust); ++i) {
        std::vector<CollectionParam> params = colorMix;
        std::string a = adjust[i][0];
        // Effects with ranges of their own are handled first. The final branch gives Brightness,
        // Contrast and Saturation a factor from 0 to 3 whose default 1 changes nothing. Grayscale,
        // Invert and Sepia have an empty second name and keep the intensity alone.
        if (a == "HueShift") params.push_back(F("hueShift", 0, -180, 180));
        else if (a == "Exposure") params.push_back(F("exposure", 0, -5, 5));
        else if (a == "WhiteBalance") params = with(params, {F("temperature", 0, -1, 1), F("tint", 0, -1, 1)});
        else if (a == "Tint") params.push_back(C("color", {1, 0.8f, 0.6f, 1}));
        else if (a == "LensFilter") params = with(params, {F("density", 0.5f, 0, 1), C("color", {1, 0.5f, 0, 1})});
        else if (*adjust[i][1]) params.push_back(F(adjust[i][1], 1, 0, 3));
        names.push_back("Color" + a);
        const char* name = names.back().c_str();
        names.push_back("Color " + a);
        const char* sample = names.back().c_str();
        names.push_back("Hidden/PostProcessing/ColorAdjustment/" + a);
        add(name, sample, names.back().c_str(), params, {Colors[i]});
    }
    return rows;
}

const std::vector<Row>& Rows() {
    // Built on first use and kept for the rest of the run, which lets the shader passes hold
    // pointers into it.
    static const std::vector<Row> rows = BuildRows();
    return rows;
}

// The draw-time values of a row, read from the material (and the globals).
Fx Bind(const CollectionEffectInfo& info, const PassInputs& in, const Image& src) {
    Fx f{&src};
    // Separate counters match the separate arrays. Integers and bools were uploaded as floats by
    // Apply, so one float read serves every parameter that is not a colour.
    int pi = 0, ci = 0;
    for (const CollectionParam& p : info.params) {
        int id = Shader::PropertyToID(PropertyOf(p.name));
        if (p.kind == K::Color) {
            if (ci < 4) f.c[ci++] = in.GetVector(id, p.color);
        } else if (pi < 8) {
            f.p[pi++] = in.GetFloat(id, p.def);
        }
    }
    f.time = in.GetFloat(TimeId);
    f.offset = in.GetFloat(OffsetId);
    f.w = src.Width();
    f.h = src.Height();
    // The texel size comes from the image being read, not from the screen. In a blur over smaller
    // targets the radius therefore counts the texels of the current level.
    f.du = 1.0 / f.w;
    f.dv = 1.0 / f.h;
    return f;
}

}  // namespace

const std::vector<CollectionEffectInfo>& CollectionEffects() {
    static const std::vector<CollectionEffectInfo> infos = [] {
        std::vector<CollectionEffectInfo> out;
        for (const Row& r : Rows()) out.push_back(r.info);
        return out;
    }();
    return infos;
}

// Keeps only a pointer to the description, which must outlive the setting. Parameters are created
// in declaration order within each kind, and both Nth and Apply count on that order.
CollectionSetting::CollectionSetting(const CollectionEffectInfo& info) : m_info(&info) {
    for (const CollectionParam& p : info.params) switch (p.kind) {
            case K::Float: Register(m_floats.emplace_back(p.def, p.min, p.max)); break;
            case K::Int:
                Register(m_ints.emplace_back(static_cast<int>(p.def), static_cast<int>(p.min), static_cast<int>(p.max)));
                break;
            case K::Bool: Register(m_bools.emplace_back(p.def != 0)); break;
            case K::Color: Register(m_colors.emplace_back(p.color)); break;
        }
}

// The name and the kind must both match, so asking for a colour by a float's name throws instead
// of returning a wrong slot. The result points into m_info->params, because Nth compares
// addresses.
const CollectionParam* CollectionSetting::Find(std::string_view name, CollectionParam::Kind kind) const {
    for (const CollectionParam& p : m_info->params)
        if (p.kind == kind && name == p.name) return &p;
    throw ArgumentException(std::string(m_info->name) + " has no such parameter.", std::string(name));
}

template <class D>
static auto& Nth(D& params, const std::vector<CollectionParam>& all, const CollectionParam* target) {
    // Counts the parameters of the target's kind that come before it. For the blurs, downScaling
    // is third in the list but follows only one other integer, so it is element 1 of m_ints.
    size_t i = 0;
    for (const CollectionParam& p : all) {
        if (&p == target) break;
        if (p.kind == target->kind) ++i;
    }
    return params[i];
}

FloatParameter& CollectionSetting::Float(std::string_view name) {
    return Nth(m_floats, m_info->params, Find(name, K::Float));
}
VolumeParameter<int>& CollectionSetting::Int(std::string_view name) {
    return Nth(m_ints, m_info->params, Find(name, K::Int));
}
BoolParameter& CollectionSetting::Bool(std::string_view name) { return Nth(m_bools, m_info->params, Find(name, K::Bool)); }
ColorParameter& CollectionSetting::Color(std::string_view name) {
    return Nth(m_colors, m_info->params, Find(name, K::Color));
}

bool CollectionSetting::IsActive() const {
    // The first parameter switches the effect, so the list must not be empty. A colour in first
    // place would leave the effect inactive for good.
    const CollectionParam& gate = m_info->params.front();
    switch (gate.kind) {
        case K::Float: return m_floats.front().value > 0;
        case K::Int: return m_ints.front().value > 0;
        case K::Bool: return m_bools.front().value;
        case K::Color: break;
    }
    return false;
}

void CollectionSetting::Apply(Material& material) const {
    // One counter per kind walks the separate containers along with the common list; they must be
    // filled as the constructor does it.
    size_t fi = 0, ii = 0, bi = 0, ci = 0;
    for (const CollectionParam& p : m_info->params) {
        int id = Shader::PropertyToID(PropertyOf(p.name));
        switch (p.kind) {
            case K::Float: material.SetFloat(id, m_floats[fi++].value); break;
            case K::Int: material.SetFloat(id, static_cast<float>(m_ints[ii++].value)); break;
            case K::Bool: material.SetFloat(id, m_bools[bi++].value ? 1.0f : 0.0f); break;
            case K::Color: material.SetVector(id, m_colors[ci++].value); break;
        }
    }
}

void RecordCollectionEffect(const CollectionRecording& r) {
    const CollectionEffectInfo& info = r.settings.Info();
    r.cmd.BeginSample(info.sample);
    // The values must be on the material before the recorder runs, since a recorder may replace
    // some of them, as RecordAurora does with the colour.
    r.settings.Apply(*r.material);
    // An effect without its own recorder is drawn once at full size with pass 0.
    if (info.record) info.record(r);
    else r.cmd.Blit(r.source, r.target, r.material, 0);
    r.cmd.EndSample(info.sample);
}

void RegisterCollectionShaders() {
    // Passes are added in the order of the row's function list, and their position is the pass
    // number used in Blit.
    for (const Row& row : Rows()) {
        std::vector<ShaderPass> passes;
        // The pass keeps this pointer after the loop ends. It stays valid because it points into
        // the static rows, not into a copy.
        const CollectionEffectInfo* info = &row.info;
        for (FxFn fn : row.passes)
            passes.push_back(Pass(info->name, [info, fn](const PassInputs& in, const Image& src) {
                // The material is read once per draw; the returned function carries a copy of the
                // values and calls fn for each pixel. The copy still points at src, so the image
                // must exist as long as the function is used.
                Fx f = Bind(*info, in, src);
                return PixelFunction([f, fn](double u, double v) { return fn(f, u, v); });
            }));
        Shader::Register(info->shader, std::move(passes));
    }
}

}  // namespace Corvane
