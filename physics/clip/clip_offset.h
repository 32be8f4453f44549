// Offsetting of integer paths: closed polygons grow or shrink by delta, and
// lines and open paths become outlines, with square, round or miter joins
// and butt, square or round ends. The result is cleaned up by a union.
//
//   Ostrel::ClipOffset o;  o.AddPath(square, Ostrel::jtRound, Ostrel::etClosedPolygon);
//   Ostrel::Paths out;  o.Execute(out, 100.0);
//
// The offsetter keeps copies of the added paths until Clear. One thread at a
// time per instance. Throws ClipException "Coordinate outside allowed range"
// when an offset point leaves the clipping engine's range.
#pragma once

#include "physics/clip/clip_engine.h"

namespace Ostrel {

class ClipOffset {
public:
    static constexpr double two_pi = 6.283185307179586;
    static constexpr double def_arc_tolerance = 0.25;

    explicit ClipOffset(double miterLimit = 2.0, double arcTolerance = def_arc_tolerance);

    void AddPath(const Path& path, JoinType joinType, EndType endType);
    void AddPaths(const Paths& paths, JoinType joinType, EndType endType);
    void Clear();
    void Execute(Paths& solution, double delta);
    void Execute(PolyTree& solution, double delta);

    double ArcTolerance() const { return m_ArcTolerance; }
    void SetArcTolerance(double v) { m_ArcTolerance = v; }
    double MiterLimit() const { return m_MiterLimit; }
    void SetMiterLimit(double v) { m_MiterLimit = v; }

    // v truncated to Fixed, then rounded half to even; saturates.
    static cInt Round(double v);

private:
    void FixOrientations();
    static DoublePoint GetUnitNormal(const IntPoint& pt1, const IntPoint& pt2);
    void DoOffset(double delta);
    void OffsetPoint(int j, int& k, JoinType jointype);
    void DoSquare(int j, int k);
    void DoMiter(int j, int k, double r);
    void DoRound(int j, int k);
    void AddOffsetPoint(double x, double y);
    void PrepareClipper(ClipEngine& clpr, double delta);

    Paths m_destPolys;
    const Path* m_srcPoly = nullptr;
    Path m_destPoly;
    std::vector<DoublePoint> m_normals;
    double m_delta = 0, m_sinA = 0, m_sin = 0, m_cos = 0;
    double m_miterLim = 0, m_StepsPerRad = 0;
    IntPoint m_lowest;
    PolyNode m_polyNodes;
    std::vector<std::unique_ptr<PolyNode>> m_ownedNodes;
    double m_ArcTolerance = def_arc_tolerance;
    double m_MiterLimit = 2.0;
};

}  // namespace Ostrel
