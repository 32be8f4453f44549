// Vertices: an ordered polygon outline of FixedVector2 with its queries
// (area, centroid, winding, convexity, simplicity, point tests) and the ear
// triangulation that also cuts holes into an outline. Everything is Fixed
// arithmetic; orientation decisions of the simplicity and ear tests are exact.
//
//   Vertices square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
//   if (square.CheckPolygon() == PolygonError::NoError) ...
//
// A value type (copying copies the holes). Not thread-safe; no shared state.
// Throws only where a member says so.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "physics/collision/aabb.h"
#include "physics/common/math_utils.h"

namespace Ostrel::Physics2D::Common {

enum class PolygonError : int32_t {
    NoError = 0,
    InvalidAmountOfVertices = 1,
    NotSimple = 2,
    NotCounterClockWise = 3,
    NotConvex = 4,
    AreaTooSmall = 5,
    SideTooSmall = 6,
};

// A list whose indexer wraps around in both directions.
template <class T>
class CyclicalList : public std::vector<T> {
public:
    using std::vector<T>::vector;
    T& At(int index) { return (*this)[Wrap(index)]; }
    const T& At(int index) const { return (*this)[Wrap(index)]; }
    int Wrap(int index) const {
        const int n = static_cast<int>(this->size());
        const int r = index % n;
        return r < 0 ? r + n : r;
    }
};

// A doubly linked ring over stable slots; Next and Previous wrap around.
template <class T>
class IndexableCyclicalLinkedList {
public:
    int Add(const T& value) {
        const int id = static_cast<int>(m_values.size());
        m_values.push_back(value);
        m_alive.push_back(true);
        if (m_count == 0) {
            m_next.push_back(id);
            m_prev.push_back(id);
            m_head = id;
        } else {
            const int last = m_prev[m_head];
            m_next.push_back(m_head);
            m_prev.push_back(last);
            m_next[last] = id;
            m_prev[m_head] = id;
        }
        ++m_count;
        return id;
    }
    void Remove(int id) {
        if (!m_alive[id]) return;
        m_alive[id] = false;
        m_next[m_prev[id]] = m_next[id];
        m_prev[m_next[id]] = m_prev[id];
        if (m_head == id) m_head = m_count > 1 ? m_next[id] : -1;
        --m_count;
    }
    int Next(int id) const { return m_next[id]; }
    int Previous(int id) const { return m_prev[id]; }
    int Head() const { return m_head; }
    int Count() const { return m_count; }
    const T& operator[](int id) const { return m_values[id]; }

private:
    std::vector<T> m_values;
    std::vector<int> m_next, m_prev;
    std::vector<bool> m_alive;
    int m_head = -1;
    int m_count = 0;
};

class Vertices : public std::vector<FixedVector2> {
public:
    enum class WindingOrder : int32_t { Clockwise = 0, CounterClockwise = 1 };

    struct LineSegment {
        FixedVector2 A, B;
    };
    struct Triangle {
        FixedVector2 A, B, C;
        bool ContainsPoint(const FixedVector2& p) const;
    };
    struct Vertex {
        FixedVector2 Position;
        int32_t Index = 0;
        friend bool operator==(const Vertex&, const Vertex&) = default;
    };

    Vertices() = default;
    Vertices(std::initializer_list<FixedVector2> points) : std::vector<FixedVector2>(points) {}
    explicit Vertices(std::vector<FixedVector2> points) : std::vector<FixedVector2>(std::move(points)) {}
    template <class It>
    Vertices(It first, It last) : std::vector<FixedVector2>(first, last) {}

    bool AttachedToBody = false;
    std::vector<Vertices> Holes;

    int Count() const { return static_cast<int>(size()); }
    int NextIndex(int index) const { return index + 1 > Count() - 1 ? 0 : index + 1; }
    int PreviousIndex(int index) const { return index - 1 < 0 ? Count() - 1 : index - 1; }
    FixedVector2 NextVertex(int index) const { return (*this)[NextIndex(index)]; }
    FixedVector2 PreviousVertex(int index) const { return (*this)[PreviousIndex(index)]; }

    Fixed GetSignedArea() const;
    Fixed GetArea() const;
    // Area-weighted centre; zero for fewer than 3 vertices or a zero area.
    FixedVector2 GetCentroid() const;
    Collision::AABB GetAABB() const;

    void Translate(const FixedVector2& value);
    void Scale(const FixedVector2& value);
    void Rotate(Fixed angle);

    bool IsConvex() const;
    bool IsCounterClockWise() const;
    void ForceCounterClockWise();
    // No two edges meet except neighbours at their shared vertex.
    bool IsSimple() const;
    PolygonError CheckPolygon() const;

    void ProjectToAxis(const FixedVector2& axis, Fixed& min, Fixed& max) const;
    // Winding number test: -1 outside, 0 on an edge, 1 inside.
    int PointInPolygon(const FixedVector2& point) const;
    // Angle-sum test: true inside.
    bool PointInPolygonAngle(const FixedVector2& point) const;
    std::string ToString() const;

    // Ear clipping of a simple outline (its holes cut in first). outputVertices
    // holds every corner once; indices three per triangle in the desired
    // winding. Throws ArgumentException below 3 vertices, Exception("Can't
    // triangulate your polygon.") when no ear is left.
    static void Triangulate(const Vertices& inputVertices, WindingOrder desiredWindingOrder,
                            std::vector<FixedVector2>& outputVertices, std::vector<int>& indices);
    // The outline with the hole joined in through a bridge from the hole's
    // rightmost vertex; the outline comes out counter-clockwise, the hole
    // clockwise. Progress lines go to PolygonLog.
    static Vertices CutHoleInShape(const Vertices& shapeVerts, const Vertices& holeVerts);
    static Vertices EnsureWindingOrder(const Vertices& vertices, WindingOrder windingOrder);
    static Vertices ReverseWindingOrder(const Vertices& vertices);
    static WindingOrder DetermineWindingOrder(const Vertices& vertices);
};

}  // namespace Ostrel::Physics2D::Common
