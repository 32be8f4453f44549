// A small integer rectangle; y grows upwards (Top is MaxY). Widths are
// computed in wrapping 32-bit arithmetic, so that a cleared rectangle's width
// is defined (1) rather than an overflow.
//
//   IntRect r;  r.Clear();  r.AddPoint(3, 4);  r.AddPoint(5, 9);   // 3..5 x 4..9
//   r.Contains(4, 5);  r.Intersects(other);
//
// A plain value; no threading rules of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace Corvane {

// Keeps a rectangle as four edges that can be set directly, grown point by point, moved or
// expanded. Clear inverts the edges so that the next AddPoint defines all four, and later points
// only widen them. Nothing enforces min <= max, so callers that set edges themselves must keep
// that order. Size and movement share one wrapping helper, while the containment and overlap tests
// compare the edges directly.
struct IntRect {
    // The default is the single point (0, 0), not the cleared state: adding (3, 4) to it gives
    // 0..3 x 0..4.
    std::int32_t mMinX = 0, mMaxX = 0, mMinY = 0, mMaxY = 0;

    IntRect() = default;
    // Takes both minimums before both maximums, unlike the field order.
    IntRect(std::int32_t minX, std::int32_t minY, std::int32_t maxX, std::int32_t maxY)
        : mMinX(minX), mMaxX(maxX), mMinY(minY), mMaxY(maxY) {}

    std::int32_t MinX() const { return mMinX; }
    std::int32_t MaxX() const { return mMaxX; }
    std::int32_t MinY() const { return mMinY; }
    std::int32_t MaxY() const { return mMaxY; }
    void SetMinX(std::int32_t v) { mMinX = v; }
    void SetMaxX(std::int32_t v) { mMaxX = v; }
    void SetMinY(std::int32_t v) { mMinY = v; }
    void SetMaxY(std::int32_t v) { mMaxY = v; }
    std::int32_t Left() const { return mMinX; }
    std::int32_t Right() const { return mMaxX; }
    std::int32_t Bottom() const { return mMinY; }
    std::int32_t Top() const { return mMaxY; }
    void SetLeft(std::int32_t v) { mMinX = v; }
    void SetRight(std::int32_t v) { mMaxX = v; }
    void SetBottom(std::int32_t v) { mMinY = v; }
    void SetTop(std::int32_t v) { mMaxY = v; }

    // The difference of the edges, without counting both ends: 3..5 has width 2.
    std::int32_t Width() const { return Wrap(mMaxX, mMinX, false); }
    std::int32_t Height() const { return Wrap(mMaxY, mMinY, false); }
    // One added point after Clear is still empty, because its edges coincide.
    bool Empty() const { return mMinX == mMaxX || mMinY == mMaxY; }

    void Clear() {
        // Every coordinate is at most INT32_MAX and at least INT32_MIN, so the first point
        // replaces or equals each edge.
        mMinX = mMinY = INT32_MAX;
        mMaxX = mMaxY = INT32_MIN;
    }
    void AddPoint(std::int32_t px, std::int32_t py) {
        if (px < mMinX) mMinX = px;
        // Not an else branch: the first point after Clear has to set both the minimum and the
        // maximum.
        if (px > mMaxX) mMaxX = px;
        if (py < mMinY) mMinY = py;
        if (py > mMaxY) mMaxY = py;
    }
    void Offset(std::int32_t w, std::int32_t h) {
        mMinX = Wrap(mMinX, w, true);
        mMaxX = Wrap(mMaxX, w, true);
        mMinY = Wrap(mMinY, h, true);
        mMaxY = Wrap(mMaxY, h, true);
    }
    // Moves both sides, so the width grows by 2 * w: 3..5 expanded by 1 is 2..6. Negative amounts
    // shrink and can cross the edges.
    void Expand(std::int32_t w, std::int32_t h) {
        mMinX = Wrap(mMinX, w, false);
        mMaxX = Wrap(mMaxX, w, true);
        mMinY = Wrap(mMinY, h, false);
        mMaxY = Wrap(mMaxY, h, true);
    }
    // Edges are excluded: 3..5 contains 4 but not 3 or 5.
    bool Contains(std::int32_t x, std::int32_t y) const { return mMinX < x && x < mMaxX && mMinY < y && y < mMaxY; }
    // Strict on all sides, so a rectangle does not contain itself.
    bool Contains(const IntRect& r) const {
        return mMinX < r.mMinX && mMaxX > r.mMaxX && mMinY < r.mMinY && mMaxY > r.mMaxY;
    }
    bool ContainsInclusive(std::int32_t x, std::int32_t y) const {
        return mMinX <= x && x <= mMaxX && mMinY <= y && y <= mMaxY;
    }
    // Touching is not overlap: 0..3 and 3..5 do not intersect.
    bool Intersects(const IntRect& r) const {
        return mMaxX > r.mMinX && mMinX < r.mMaxX && mMinY < r.mMaxY && mMaxY > r.mMinY;
    }
    // With equal minimums, equal wrapped sizes imply equal maximums, so this agrees with the hash
    // over all four edges.
    bool Equals(const IntRect& o) const {
        return mMinX == o.mMinX && mMinY == o.mMinY && Width() == o.Width() && Height() == o.Height();
    }
    friend bool operator==(const IntRect& a, const IntRect& b) { return a.Equals(b); }
    std::size_t GetHashCode() const {
        std::size_t h = 17;
        for (std::int32_t v : {mMinX, mMaxX, mMinY, mMaxY}) h = h * 31 + std::hash<std::int32_t>()(v);
        return h;
    }

private:
    // a + b or a - b, wrapping as 32-bit two's complement.
    static std::int32_t Wrap(std::int32_t a, std::int32_t b, bool add) {
        // Signed overflow is undefined, while unsigned arithmetic wraps: INT32_MAX + 1 comes back
        // as INT32_MIN.
        auto ua = static_cast<std::uint32_t>(a), ub = static_cast<std::uint32_t>(b);
        return static_cast<std::int32_t>(add ? ua + ub : ua - ub);
    }
};

}  // namespace Corvane
