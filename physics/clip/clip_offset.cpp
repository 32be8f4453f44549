/*
 * Turns stored copies of paths into raw offset outlines and lets a clipping union resolve them
 * into the result. AddPath cleans each path and notes the closed polygon with the lowest point.
 * Execute runs PrepareClipper, which settles directions first, because the side a normal points to
 * depends on them, and then builds the outlines in DoOffset. That works on one path at a time
 * through shared members: m_srcPoly and m_normals are read, m_destPoly is filled, and OffsetPoint
 * leaves the turn in m_sinA for the join methods. Raw outlines may cross themselves until the
 * union has run.
 */
#include "physics/clip/clip_offset.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Ostrel {

namespace {

__extension__ typedef __int128 i128;

// Subtracts in 128 bits because the largest cInt minus the smallest is 2^64 - 1, which overflows
// cInt.
inline double DiffD(cInt a, cInt b) { return static_cast<double>(static_cast<i128>(a) - static_cast<i128>(b)); }

// A sum overflows only when both operands have the same sign, so the sign of b alone tells which
// limit was passed.
cInt SaturatingAdd(cInt a, cInt b) {
    cInt r;
    if (__builtin_add_overflow(a, b, &r)) return b > 0 ? std::numeric_limits<cInt>::max() : std::numeric_limits<cInt>::min();
    return r;
}

}  // namespace

// m_lowest holds a child index in X and a point index in Y; X = -1 means that no closed polygon
// has been added.
ClipOffset::ClipOffset(double miterLimit, double arcTolerance)
    : m_lowest(-1, 0), m_ArcTolerance(arcTolerance), m_MiterLimit(miterLimit) {}

cInt ClipOffset::Round(double v) { return ClipEngine::Round(Fixed::FromDouble(v)); }

// m_Childs holds plain pointers to the nodes in m_ownedNodes, so both are emptied together. A
// stale m_lowest.X would index the empty list. The miter limit and arc tolerance stay.
void ClipOffset::Clear() {
    m_polyNodes.m_Childs.clear();
    m_ownedNodes.clear();
    m_lowest.X = -1;
}

void ClipOffset::AddPath(const Path& path, JoinType joinType, EndType endType) {
    int highI = static_cast<int>(path.size()) - 1;
    if (highI < 0) return;
    auto newNode = std::make_unique<PolyNode>();
    newNode->m_jointype = joinType;
    newNode->m_endtype = endType;

    // Strip duplicate points and find the lowest point.
    if (endType == etClosedLine || endType == etClosedPolygon)
        while (highI > 0 && path[0] == path[highI]) highI--;
    newNode->m_polygon.reserve(static_cast<size_t>(highI) + 1);
    newNode->m_polygon.push_back(path[0]);
    // j is the index of the last point kept and k that of the lowest, which means the largest Y
    // and, on a tie, the smallest X. For (0,0), (10,0), (10,10), (0,10) k goes from 0 to 2 and
    // ends at 3.
    int j = 0, k = 0;
    for (int i = 1; i <= highI; i++)
        if (newNode->m_polygon[j] != path[i]) {
            j++;
            newNode->m_polygon.push_back(path[i]);
            if (path[i].Y > newNode->m_polygon[k].Y ||
                (path[i].Y == newNode->m_polygon[k].Y && path[i].X < newNode->m_polygon[k].X))
                k = j;
        }
    // With fewer than three points left a polygon is dropped before anything is registered. Lines
    // and open paths pass even with a single point, which DoOffset turns into a circle or a
    // square.
    if (endType == etClosedPolygon && j < 2) return;

    PolyNode* node = newNode.get();
    m_ownedNodes.push_back(std::move(newNode));
    m_polyNodes.AddChild(node);

    // The closed path with the lowest point decides the orientation of all.
    if (endType != etClosedPolygon) return;
    if (m_lowest.X < 0) {
        m_lowest = IntPoint(m_polyNodes.ChildCount() - 1, k);
    } else {
        const IntPoint ip = m_polyNodes.m_Childs[m_lowest.X]->m_polygon[m_lowest.Y];
        if (node->m_polygon[k].Y > ip.Y || (node->m_polygon[k].Y == ip.Y && node->m_polygon[k].X < ip.X))
            m_lowest = IntPoint(m_polyNodes.ChildCount() - 1, k);
    }
}

void ClipOffset::AddPaths(const Paths& paths, JoinType joinType, EndType endType) {
    for (const Path& p : paths) AddPath(p, joinType, endType);
}

// Closed polygons turn as a group, which keeps holes opposite to their outers, while each closed
// line is tested by itself. The stored paths themselves are changed.
void ClipOffset::FixOrientations() {
    // When the closed path with the lowest vertex runs the wrong way, all do.
    if (m_lowest.X >= 0 && !ClipEngine::Orientation(m_polyNodes.m_Childs[m_lowest.X]->m_polygon)) {
        for (PolyNode* node : m_polyNodes.m_Childs) {
            if (node->m_endtype == etClosedPolygon ||
                (node->m_endtype == etClosedLine && ClipEngine::Orientation(node->m_polygon)))
                std::reverse(node->m_polygon.begin(), node->m_polygon.end());
        }
    } else {
        for (PolyNode* node : m_polyNodes.m_Childs) {
            if (node->m_endtype == etClosedLine && !ClipEngine::Orientation(node->m_polygon))
                std::reverse(node->m_polygon.begin(), node->m_polygon.end());
        }
    }
}

// The edge direction turned by a quarter: (0,0) to (10,0) gives (0,-1). On a path with positive
// area this points outwards, so a positive delta grows it. Equal points return before the division
// by a zero length.
DoublePoint ClipOffset::GetUnitNormal(const IntPoint& pt1, const IntPoint& pt2) {
    double dx = DiffD(pt2.X, pt1.X);
    double dy = DiffD(pt2.Y, pt1.Y);
    if (dx == 0 && dy == 0) return DoublePoint();
    const double f = 1 * 1.0 / std::sqrt(dx * dx + dy * dy);
    dx *= f;
    dy *= f;
    return DoublePoint(dy, -dx);
}

void ClipOffset::AddOffsetPoint(double x, double y) { m_destPoly.emplace_back(Round(x), Round(y)); }

void ClipOffset::DoOffset(double delta) {
    m_destPolys.clear();
    m_delta = delta;

    // The zero shortcut: never taken, as the tolerance converts to zero.
    if (ClipEngineBase::near_zero(delta)) {
        m_destPolys.reserve(m_polyNodes.ChildCount());
        for (PolyNode* node : m_polyNodes.m_Childs)
            if (node->m_endtype == etClosedPolygon) m_destPolys.push_back(node->m_polygon);
        return;
    }

    // A miter reaches delta / cos(t/2) from the vertex for a turn t, and OffsetPoint compares 1 +
    // cos(t) with this bound. Limit 4 gives 2 / 16 = 0.125; limits up to 2 all give 0.5, the value
    // for 2.
    if (m_MiterLimit > 2)
        m_miterLim = 2 / (m_MiterLimit * m_MiterLimit);
    else
        m_miterLim = 0.5;

    // y is the largest gap allowed between chord and arc. A positive tolerance above a quarter of
    // |delta| is cut to that quarter, which keeps the acos argument at 0.75 or more and a circle
    // at over four steps.
    double y;
    if (m_ArcTolerance <= 0.0)
        y = def_arc_tolerance;
    else if (m_ArcTolerance > std::fabs(delta) * def_arc_tolerance)
        y = std::fabs(delta) * def_arc_tolerance;
    else
        y = m_ArcTolerance;
    // Steps per full circle so that no chord strays more than y from the arc.
    const double steps = 3.141592653589793 / std::acos(1 - y / std::fabs(delta));
    // An arc is drawn by repeating one rotation. With delta 100 and y 0.25, acos(0.9975) is about
    // 0.0707, so a circle takes about 44.4 steps and m_StepsPerRad is about 7.07.
    m_sin = std::sin(two_pi / steps);
    m_cos = std::cos(two_pi / steps);
    m_StepsPerRad = steps / two_pi;
    // When shrinking, joins are built where the turn is negative, so arcs have to rotate the other
    // way.
    if (delta < 0.0) m_sin = -m_sin;

    m_destPolys.reserve(static_cast<size_t>(m_polyNodes.ChildCount()) * 2);
    for (PolyNode* node : m_polyNodes.m_Childs) {
        m_srcPoly = &node->m_polygon;
        const Path& src = *m_srcPoly;
        const int len = static_cast<int>(src.size());
        // A line or a lone point has no inside to shrink, so with delta <= 0 it adds nothing.
        if (len == 0 || (delta <= 0 && (len < 3 || node->m_endtype != etClosedPolygon))) continue;

        m_destPoly.clear();

        if (len == 1) {
            const double px = static_cast<double>(src[0].X), py = static_cast<double>(src[0].Y);
            if (node->m_jointype == jtRound) {
                double X = 1.0, Y = 0.0;
                for (int j = 1; j <= steps; j++) {
                    AddOffsetPoint(px + X * delta, py + Y * delta);
                    const double X2 = X;
                    X = X * m_cos - m_sin * Y;
                    Y = X2 * m_sin + Y * m_cos;
                }
            } else {
                // The corners come in the order (-1,-1), (1,-1), (1,1), (-1,1), a square of half
                // side delta.
                double X = -1.0, Y = -1.0;
                for (int j = 0; j < 4; ++j) {
                    AddOffsetPoint(px + X * delta, py + Y * delta);
                    if (X < 0)
                        X = 1;
                    else if (Y < 0)
                        Y = 1;
                    else
                        X = -1;
                }
            }
            m_destPolys.push_back(m_destPoly);
            continue;
        }

        m_normals.clear();
        m_normals.reserve(len);
        // m_normals[j] belongs to the edge from j to j + 1. The last slot gets the closing edge,
        // or on an open path a repeat of the last edge, so that the end point has a normal too.
        for (int j = 0; j < len - 1; j++) m_normals.push_back(GetUnitNormal(src[j], src[j + 1]));
        if (node->m_endtype == etClosedLine || node->m_endtype == etClosedPolygon)
            m_normals.push_back(GetUnitNormal(src[len - 1], src[0]));
        else
            m_normals.push_back(m_normals[len - 2]);

        if (node->m_endtype == etClosedPolygon) {
            // k names the edge that arrives at j, at first the closing one; OffsetPoint moves it
            // on.
            int k = len - 1;
            for (int j = 0; j < len; j++) OffsetPoint(j, k, node->m_jointype);
            m_destPolys.push_back(m_destPoly);
        } else if (node->m_endtype == etClosedLine) {
            int k = len - 1;
            for (int j = 0; j < len; j++) OffsetPoint(j, k, node->m_jointype);
            m_destPolys.push_back(m_destPoly);
            m_destPoly.clear();
            // The other side, walked backwards with reversed normals.
            const DoublePoint n = m_normals[len - 1];
            // Runs downwards so that each normal is read before it is overwritten; the closing
            // edge's normal was saved in n.
            for (int j = len - 1; j > 0; j--) m_normals[j] = DoublePoint(-m_normals[j - 1].X, -m_normals[j - 1].Y);
            m_normals[0] = DoublePoint(-n.X, -n.Y);
            k = 0;
            for (int j = len - 1; j >= 0; j--) OffsetPoint(j, k, node->m_jointype);
            m_destPolys.push_back(m_destPoly);
        } else {
            int k = 0;
            for (int j = 1; j < len - 1; ++j) OffsetPoint(j, k, node->m_jointype);

            if (node->m_endtype == etOpenButt) {
                const int j = len - 1;
                AddOffsetPoint(static_cast<double>(src[j].X) + m_normals[j].X * delta,
                               static_cast<double>(src[j].Y) + m_normals[j].Y * delta);
                AddOffsetPoint(static_cast<double>(src[j].X) - m_normals[j].X * delta,
                               static_cast<double>(src[j].Y) - m_normals[j].Y * delta);
            } else {
                const int j = len - 1;
                k = len - 2;
                // The opposite normals at k and j make the end look like a half turn to the join
                // methods, and with m_sinA at zero atan2 gives pi. For a line from (0,0) to (10,0)
                // and delta 5, DoSquare adds (15,-5) and (15,5).
                m_sinA = 0;
                m_normals[j] = DoublePoint(-m_normals[j].X, -m_normals[j].Y);
                if (node->m_endtype == etOpenSquare)
                    DoSquare(j, k);
                else
                    DoRound(j, k);
            }

            // Back along the other side.
            for (int j = len - 1; j > 0; j--) m_normals[j] = DoublePoint(-m_normals[j - 1].X, -m_normals[j - 1].Y);
            // Slot 1 now holds the first edge's normal reversed, so negating it restores the
            // original. Slots 0 and 1 are then opposite, as the end at point 0 needs.
            m_normals[0] = DoublePoint(-m_normals[1].X, -m_normals[1].Y);

            k = len - 1;
            for (int j = k - 1; j > 0; --j) OffsetPoint(j, k, node->m_jointype);

            if (node->m_endtype == etOpenButt) {
                AddOffsetPoint(static_cast<double>(src[0].X) - m_normals[0].X * delta,
                               static_cast<double>(src[0].Y) - m_normals[0].Y * delta);
                AddOffsetPoint(static_cast<double>(src[0].X) + m_normals[0].X * delta,
                               static_cast<double>(src[0].Y) + m_normals[0].Y * delta);
            } else {
                m_sinA = 0;
                if (node->m_endtype == etOpenSquare)
                    DoSquare(0, 1);
                else
                    DoRound(0, 1);
            }
            m_destPolys.push_back(m_destPoly);
        }
    }
}

void ClipOffset::PrepareClipper(ClipEngine& clpr, double delta) {
    FixOrientations();
    DoOffset(delta);
    clpr.AddPaths(m_destPolys, ptSubject, true);
    if (delta > 0) return;
    // Shrinking: a frame around everything, unioned with negative fill and
    // reversed, leaves the shrunk shapes as holes of the frame.
    const IntRect r = ClipEngine::GetBounds(m_destPolys);
    // The margin of 10 keeps the frame clear of the shapes, and saturation stops it from wrapping
    // round at the ends of the integer range.
    const cInt left = SaturatingAdd(r.left, -10), right = SaturatingAdd(r.right, 10);
    const cInt top = SaturatingAdd(r.top, -10), bottom = SaturatingAdd(r.bottom, 10);
    // This order gives the frame a negative area, so it winds -1. Inside a shrunk polygon of
    // positive area the sum is 0, which negative fill leaves open.
    const Path outer{IntPoint(left, bottom), IntPoint(right, bottom), IntPoint(right, top), IntPoint(left, top)};
    clpr.AddPath(outer, ptSubject, true);
    clpr.SetReverseSolution(true);
}

void ClipOffset::Execute(Paths& solution, double delta) {
    solution.clear();
    ClipEngine clpr;
    PrepareClipper(clpr, delta);
    if (delta > 0) {
        clpr.Execute(ctUnion, solution, pftPositive, pftPositive);
    } else {
        clpr.Execute(ctUnion, solution, pftNegative, pftNegative);
        // Relies on the frame being the first path of the result.
        if (!solution.empty()) solution.erase(solution.begin());
    }
}

void ClipOffset::Execute(PolyTree& solution, double delta) {
    solution.Clear();
    ClipEngine clpr;
    PrepareClipper(clpr, delta);
    if (delta > 0) {
        clpr.Execute(ctUnion, solution, pftPositive, pftPositive);
        return;
    }
    clpr.Execute(ctUnion, solution, pftNegative, pftNegative);
    // Drop the frame: its children move up to the tree.
    if (solution.ChildCount() == 1 && solution.m_Childs[0]->ChildCount() > 0) {
        // outerNode keeps the frame reachable while its first child takes over slot 0. That child
        // goes in without AddChild, so its parent is set by hand.
        PolyNode* outerNode = solution.m_Childs[0];
        solution.m_Childs.reserve(outerNode->ChildCount());
        solution.m_Childs[0] = outerNode->m_Childs[0];
        solution.m_Childs[0]->m_Parent = &solution;
        for (int i = 1; i < outerNode->ChildCount(); i++) solution.AddChild(outerNode->m_Childs[i]);
    } else {
        // No frame with children means that nothing survived the shrinking.
        solution.Clear();
    }
}

// Adds the outline points for vertex j, where edge k arrives and edge j leaves. m_sinA is the sine
// of the turn: at corner (10,0) of a square the normals (0,-1) and (1,0) give 0 * 0 - 1 * -1 = 1.
void ClipOffset::OffsetPoint(int j, int& k, JoinType jointype) {
    const Path& src = *m_srcPoly;
    const double sx = static_cast<double>(src[j].X), sy = static_cast<double>(src[j].Y);
    // Cross product of the two normals.
    m_sinA = m_normals[k].X * m_normals[j].Y - m_normals[j].X * m_normals[k].Y;

    // Below one unit the offset points of the two edges nearly coincide, so one is enough: delta
    // 100 and a sine of 0.005 give 0.5. A reversal has a small sine too, and the cosine tells it
    // apart.
    if (std::fabs(m_sinA * m_delta) < 1.0) {
        const double cosA = m_normals[k].X * m_normals[j].X + m_normals[j].Y * m_normals[k].Y;
        if (cosA > 0) {  // angle near 0 degrees
            // k stays unchanged on this return, so the next vertex is measured against the same
            // earlier normal and small bends add up.
            AddOffsetPoint(sx + m_normals[k].X * m_delta, sy + m_normals[k].Y * m_delta);
            return;
        }
        // otherwise near 180 degrees
    } else if (m_sinA > 1.0) {
        m_sinA = 1.0;
    } else if (m_sinA < -1.0) {
        m_sinA = -1.0;
    }

    if (m_sinA * m_delta < 0) {
        // The turn bends away from the offset side, so the outline passes through the source
        // vertex itself. The union later resolves the loop this can leave.
        AddOffsetPoint(sx + m_normals[k].X * m_delta, sy + m_normals[k].Y * m_delta);
        m_destPoly.push_back(src[j]);
        AddOffsetPoint(sx + m_normals[j].X * m_delta, sy + m_normals[j].Y * m_delta);
    } else {
        switch (jointype) {
            case jtMiter: {
                const double r = 1 + (m_normals[j].X * m_normals[k].X + m_normals[j].Y * m_normals[k].Y);
                if (r >= m_miterLim)
                    DoMiter(j, k, r);
                else
                    DoSquare(j, k);
                break;
            }
            case jtSquare: DoSquare(j, k); break;
            case jtRound: DoRound(j, k); break;
        }
    }
    k = j;
}

// Cuts the corner at distance delta from the vertex by sliding each point delta * tan(t/4) along
// its offset edge. At corner (10,0) with delta 10 the tangent is 0.414, which gives (14,-10) and
// (20,-4).
void ClipOffset::DoSquare(int j, int k) {
    const Path& src = *m_srcPoly;
    const double sx = static_cast<double>(src[j].X), sy = static_cast<double>(src[j].Y);
    const double dx =
        std::tan(std::atan2(m_sinA, m_normals[k].X * m_normals[j].X + m_normals[k].Y * m_normals[j].Y) / 4);
    AddOffsetPoint(sx + m_delta * (m_normals[k].X - m_normals[k].Y * dx),
                   sy + m_delta * (m_normals[k].Y + m_normals[k].X * dx));
    AddOffsetPoint(sx + m_delta * (m_normals[j].X + m_normals[j].Y * dx),
                   sy + m_delta * (m_normals[j].Y - m_normals[j].X * dx));
}

// The two normals add up to length 2 * cos(t/2) and r is 2 * cos(t/2)^2, so the point lands delta
// / cos(t/2) away. At corner (10,0) with delta 5 and r = 1 that is (15,-5).
void ClipOffset::DoMiter(int j, int k, double r) {
    const Path& src = *m_srcPoly;
    const double q = m_delta / r;
    AddOffsetPoint(static_cast<double>(src[j].X) + (m_normals[k].X + m_normals[j].X) * q,
                   static_cast<double>(src[j].Y) + (m_normals[k].Y + m_normals[j].Y) * q);
}

void ClipOffset::DoRound(int j, int k) {
    const Path& src = *m_srcPoly;
    const double sx = static_cast<double>(src[j].X), sy = static_cast<double>(src[j].Y);
    const double a = std::atan2(m_sinA, m_normals[k].X * m_normals[j].X + m_normals[k].Y * m_normals[j].Y);
    // A right angle at 7.07 steps per radian gives 11.1, so 11 steps. The upper bound keeps the
    // cast within int.
    const int steps = static_cast<int>(std::clamp<cInt>(Round(m_StepsPerRad * std::fabs(a)), 1, INT32_MAX));

    double X = m_normals[k].X, Y = m_normals[k].Y;
    for (int i = 0; i < steps; ++i) {
        AddOffsetPoint(sx + X * m_delta, sy + Y * m_delta);
        const double X2 = X;
        X = X * m_cos - m_sin * Y;
        Y = X2 * m_sin + Y * m_cos;
    }
    // Placed from normal j itself, so that rounding in the repeated rotations cannot shift the end
    // of the arc.
    AddOffsetPoint(sx + m_normals[j].X * m_delta, sy + m_normals[j].Y * m_delta);
}

}  // namespace Ostrel
