/*
 * Cuts a counter-clockwise outline into index triangles by taking one convex corner at a time out
 * of a circular doubly linked list held in two index arrays. EarClip moves a cursor round the
 * ring, asks IsEar about the corner under it, records the triangle and calls Remove, which relinks
 * the two neighbours and classifies them again. IsEar tests a corner against reflex vertices
 * alone, so the reflex flags must be current before it runs.
 */
#include "physics/polygon/ear_clipper.h"

#include "physics/polygon/exact_predicates.h"
#include "platform/base/errors.h"

namespace Ostrel::Physics2D::Common::Detail {

namespace {

class Ring {
public:
    explicit Ring(const std::vector<FixedVector2>& points) : m_p(points), m_n(static_cast<int>(points.size())) {
        m_next.resize(m_n);
        m_prev.resize(m_n);
        m_reflex.assign(m_n, false);
        for (int i = 0; i < m_n; ++i) {
            m_next[i] = i + 1 == m_n ? 0 : i + 1;
            m_prev[i] = i == 0 ? m_n - 1 : i - 1;
        }
        // Needs its own loop: Turn reads both links of a vertex, so the ring must be fully linked
        // first.
        for (int i = 0; i < m_n; ++i) {
            m_reflex[i] = Turn(i) < 0;
            if (m_reflex[i]) m_reflexList.push_back(i);
        }
    }

    int Turn(int i) const { return Exact::Orient(m_p[m_prev[i]], m_p[i], m_p[m_next[i]]); }

    bool IsEar(int i) const {
        if (Turn(i) <= 0) return false;
        const FixedVector2& a = m_p[m_prev[i]];
        const FixedVector2& b = m_p[i];
        const FixedVector2& c = m_p[m_next[i]];
        for (const int r : m_reflexList) {
            // The list may still hold vertices that have turned convex or left the ring; their
            // cleared flag skips them here.
            if (!m_reflex[r] || r == i || r == m_prev[i] || r == m_next[i]) continue;
            const FixedVector2& p = m_p[r];
            // Copies of a corner (the two ends of a hole bridge) do not block it.
            if (p == a || p == b || p == c) continue;
            if (Exact::InsideOrOn(a, b, c, p)) return false;
        }
        return true;
    }

    void Remove(int i) {
        const int p = m_prev[i], n = m_next[i];
        m_next[p] = n;
        m_prev[n] = p;
        m_reflex[i] = false;
        for (const int k : {p, n}) {
            const bool reflex = Turn(k) < 0;
            if (reflex && !m_reflex[k]) m_reflexList.push_back(k);
            m_reflex[k] = reflex;
        }
        // Removals count only while the list has more than 64 entries. With 100 entries, the 51st
        // such removal triggers the clean-up, so its cost is spread over many cuts.
        if (m_reflexList.size() > 64 && ++m_removedSinceCompact > m_reflexList.size() / 2) Compact();
    }

    int Next(int i) const { return m_next[i]; }
    int Prev(int i) const { return m_prev[i]; }

private:
    void Compact() {
        std::vector<int> kept;
        for (const int r : m_reflexList) {
            if (m_reflex[r]) kept.push_back(r);
        }
        m_reflexList.swap(kept);
        m_removedSinceCompact = 0;
    }

    // A reference, not a copy: the points must outlive the ring and stay unchanged.
    const std::vector<FixedVector2>& m_p;
    int m_n;
    std::vector<int> m_next, m_prev;
    std::vector<bool> m_reflex;
    std::vector<int> m_reflexList;
    size_t m_removedSinceCompact = 0;
};

}  // namespace

std::vector<std::array<int, 3>> EarClip(const std::vector<FixedVector2>& points) {
    std::vector<std::array<int, 3>> triangles;
    const int n = static_cast<int>(points.size());
    if (n < 3) return triangles;
    triangles.reserve(n - 2);
    Ring ring(points);
    int left = n;
    int current = 0;
    int sinceEar = 0;
    while (left > 3) {
        if (ring.IsEar(current)) {
            triangles.push_back({ring.Prev(current), current, ring.Next(current)});
            const int next = ring.Next(current);
            ring.Remove(current);
            --left;
            // Steps back to the vertex before the cut, whose angle has just changed and may now be
            // an ear. Cutting 1 from 0 1 2 3 4 gives next = 2, and Prev(2) is now 0.
            current = ring.Prev(next);
            sinceEar = 0;
            continue;
        }
        current = ring.Next(current);
        // With five vertices left, the sixth failure in a row ends the search for an ear.
        if (++sinceEar <= left) continue;
        // A whole lap without an ear: drop a vertex that lies on a line
        // between its neighbours, else give up.
        int straight = -1;
        for (int k = 0, v = current; k < left; ++k, v = ring.Next(v)) {
            if (ring.Turn(v) == 0) {
                straight = v;
                break;
            }
        }
        if (straight < 0) throw Corvane::Platform::Exception("Can't triangulate your polygon.");
        current = ring.Next(straight);
        ring.Remove(straight);
        --left;
        sinceEar = 0;
    }
    // A last triangle turning clockwise means the outline crossed itself.
    const int last = ring.Turn(current);
    if (last < 0) throw Corvane::Platform::Exception("Can't triangulate your polygon.");
    if (last > 0) triangles.push_back({ring.Prev(current), current, ring.Next(current)});
    return triangles;
}

}  // namespace Ostrel::Physics2D::Common::Detail
