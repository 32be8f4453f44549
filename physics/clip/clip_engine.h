// Boolean operations on integer polygons: intersection, union, difference
// and exclusive or of subject and clip paths under four fill rules, with open
// subject paths, a polygon tree that nests holes under their outers,
// simplify/clean and Minkowski sums. A scan-beam clipping engine whose slopes,
// intersection points and edge x positions are Fixed, so every peer gets the
// same output bits.
//
//   Ostrel::ClipEngine c;  c.AddPaths(subject, Ostrel::ptSubject, true);
//   c.AddPaths(clip, Ostrel::ptClip, true);  c.Execute(Ostrel::ctIntersection, solution);
//
// An engine owns copies of what it was given; results are written into the
// caller's paths or PolyTree. Clear() empties an engine for new paths and keeps
// its storage, so an engine reused for many small jobs stops allocating once
// warm (a Paths result also reuses the caller's inner paths). One thread at a time per instance; the static
// operations are thread-agnostic. Throws ClipException (texts below) for a
// coordinate outside the allowed range, an open clip path, open paths clipped
// into a path list, and internal consistency failures of the scan.
#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <vector>

#include "physics/common/fixed_types.h"
#include "platform/base/errors.h"

namespace Ostrel {

using Physics2D::Fixed;
using cInt = int64_t;

struct IntPoint {
    cInt X = 0;
    cInt Y = 0;
    constexpr IntPoint() = default;
    template <std::integral A, std::integral B>
    constexpr IntPoint(A x, B y) : X(static_cast<cInt>(x)), Y(static_cast<cInt>(y)) {}
    // Truncated toward zero; out of range saturates, NaN gives 0.
    IntPoint(double x, double y);
    friend constexpr bool operator==(const IntPoint&, const IntPoint&) = default;
};

using Path = std::vector<IntPoint>;
using Paths = std::vector<Path>;

struct IntRect {
    cInt left = 0, top = 0, right = 0, bottom = 0;
};

struct DoublePoint {
    double X = 0;
    double Y = 0;
    constexpr DoublePoint() = default;
    constexpr DoublePoint(double x, double y) : X(x), Y(y) {}
};

// 128-bit signed integer for exact slope products in full range.
struct Int128 {
    int64_t hi = 0;
    uint64_t lo = 0;
    constexpr Int128() = default;
    constexpr Int128(int64_t h, uint64_t l) : hi(h), lo(l) {}
    constexpr explicit Int128(int64_t v) : hi(v < 0 ? -1 : 0), lo(static_cast<uint64_t>(v)) {}
    friend constexpr bool operator==(const Int128&, const Int128&) = default;
    friend constexpr auto operator<=>(const Int128& a, const Int128& b) {
        if (a.hi != b.hi) return a.hi <=> b.hi;
        return a.lo <=> b.lo;
    }
    friend Int128 operator+(Int128 a, Int128 b);
    friend Int128 operator-(Int128 a, Int128 b);
    Int128 operator-() const;
    double ToDouble() const;
    static Int128 Int128Mul(int64_t a, int64_t b);
};

enum ClipType : int32_t { ctIntersection = 0, ctUnion = 1, ctDifference = 2, ctXor = 3 };
enum PolyType : int32_t { ptSubject = 0, ptClip = 1 };
enum PolyFillType : int32_t { pftEvenOdd = 0, pftNonZero = 1, pftPositive = 2, pftNegative = 3 };
enum JoinType : int32_t { jtSquare = 0, jtRound = 1, jtMiter = 2 };
enum EndType : int32_t { etClosedPolygon = 0, etClosedLine = 1, etOpenButt = 2, etOpenSquare = 3, etOpenRound = 4 };
enum EdgeSide : int32_t { esLeft = 0, esRight = 1 };
enum Direction : int32_t { dRightToLeft = 0, dLeftToRight = 1 };

class ClipException : public Corvane::Platform::Exception {
public:
    explicit ClipException(std::string message) : Exception(std::move(message)) {}
    const char* KindName() const noexcept override { return "ClipException"; }
};

class PolyTree;

// One output contour and its children (holes under outers, outers under holes).
// Nodes are owned by their PolyTree (or by the offsetter); links are plain.
class PolyNode {
public:
    PolyNode() = default;
    PolyNode(const PolyNode&) = delete;
    PolyNode& operator=(const PolyNode&) = delete;
    virtual ~PolyNode() = default;

    const Path& Contour() const { return m_polygon; }
    const std::vector<PolyNode*>& Childs() const { return m_Childs; }
    PolyNode* Parent() const { return m_Parent; }
    int ChildCount() const { return static_cast<int>(m_Childs.size()); }
    bool IsHole() const;
    bool IsOpen() const { return m_IsOpen; }
    // Depth-first successor (first child, else next sibling up the tree).
    PolyNode* GetNext() const;

    PolyNode* m_Parent = nullptr;
    Path m_polygon;
    int32_t m_Index = 0;
    JoinType m_jointype = jtSquare;
    EndType m_endtype = etClosedPolygon;
    std::vector<PolyNode*> m_Childs;
    bool m_IsOpen = false;

    void AddChild(PolyNode* child);

private:
    PolyNode* GetNextSiblingUp() const;
};

class PolyTree : public PolyNode {
public:
    void Clear();
    PolyNode* GetFirst() const { return m_Childs.empty() ? nullptr : m_Childs[0]; }
    // Number of nodes; one less when the first child is not the first node
    // created (the hidden outer of a negative offset).
    int Total() const;

    std::vector<std::unique_ptr<PolyNode>> m_AllPolys;
};

struct TEdge {
    IntPoint Bot, Curr, Top, Delta;
    Fixed Dx;
    PolyType PolyTyp = ptSubject;
    EdgeSide Side = esLeft;
    int32_t WindDelta = 0;  // 1 or -1 by path direction; 0 for an open path
    int32_t WindCnt = 0;
    int32_t WindCnt2 = 0;  // winding count of the other poly type
    int32_t OutIdx = 0;
    TEdge* Next = nullptr;
    TEdge* Prev = nullptr;
    TEdge* NextInLML = nullptr;
    TEdge* NextInAEL = nullptr;
    TEdge* PrevInAEL = nullptr;
    TEdge* NextInSEL = nullptr;
    TEdge* PrevInSEL = nullptr;
};

struct OutPt {
    int32_t Idx = 0;
    IntPoint Pt;
    OutPt* Next = nullptr;
    OutPt* Prev = nullptr;
};

struct OutRec {
    int32_t Idx = 0;
    bool IsHole = false;
    bool IsOpen = false;
    OutRec* FirstLeft = nullptr;
    OutPt* Pts = nullptr;
    OutPt* BottomPt = nullptr;
    Ostrel::PolyNode* PolyNode = nullptr;
};

class ClipEngineBase {
public:
    static constexpr int32_t Skip = -2;
    static constexpr int32_t Unassigned = -1;
    static constexpr cInt loRange = 0x3FFFFFFF;
    static constexpr cInt hiRange = 0x3FFFFFFFFFFFFFFFLL;
    // Coordinates and the bounds' width and height stay below this, so that
    // every difference converts to Fixed exactly.
    static constexpr cInt fixedRange = cInt{1} << 31;
    static const Fixed horizontal;
    static const Fixed tolerance;
    static bool near_zero(double v);

    ClipEngineBase();
    ClipEngineBase(const ClipEngineBase&) = delete;
    ClipEngineBase& operator=(const ClipEngineBase&) = delete;
    virtual ~ClipEngineBase();

    bool AddPath(const Path& pg, PolyType polyType, bool Closed);
    bool AddPaths(const Paths& ppg, PolyType polyType, bool closed);
    virtual void Clear();
    static IntRect GetBounds(const Paths& paths);

    bool PreserveCollinear() const { return m_PreserveCollinear; }
    void SetPreserveCollinear(bool v) { m_PreserveCollinear = v; }

protected:
    struct LocalMinima {
        cInt Y = 0;
        TEdge* LeftBound = nullptr;
        TEdge* RightBound = nullptr;
        uint64_t Seq = 0;
    };

    static bool IsHorizontal(const TEdge& e);
    static bool PointIsVertex(const IntPoint& pt, OutPt* pp);
    static bool PointOnLineSegment(const IntPoint& pt, const IntPoint& linePt1, const IntPoint& linePt2, bool UseFullRange);
    static bool PointOnPolygon(const IntPoint& pt, OutPt* pp, bool UseFullRange);
    static bool SlopesEqual(const TEdge& e1, const TEdge& e2, bool UseFullRange);
    static bool SlopesEqual(const IntPoint& pt1, const IntPoint& pt2, const IntPoint& pt3, bool UseFullRange);
    static bool SlopesEqual(const IntPoint& pt1, const IntPoint& pt2, const IntPoint& pt3, const IntPoint& pt4,
                            bool UseFullRange);
    static bool Pt2IsBetweenPt1AndPt3(const IntPoint& pt1, const IntPoint& pt2, const IntPoint& pt3);
    static void SetDx(TEdge& e);

    void RangeTest(const IntPoint& pt, bool& useFullRange);
    void InsertLocalMinima(LocalMinima lm);
    bool PopLocalMinima(cInt Y, LocalMinima*& current);
    bool LocalMinimaPending() const { return m_CurrentLM < m_MinimaList.size(); }
    virtual void Reset();
    void InsertScanbeam(cInt Y);
    bool PopScanbeam(cInt& Y);
    OutRec* CreateOutRec();
    void DisposeAllOutRecs();
    void UpdateEdgeIntoAEL(TEdge*& e);
    void SwapPositionsInAEL(TEdge* edge1, TEdge* edge2);
    void DeleteFromAEL(TEdge* e);
    OutPt* NewOutPt();

    std::vector<LocalMinima> m_MinimaList;
    size_t m_CurrentLM = 0;
    bool m_MinimaSorted = true;
    uint64_t m_MinimaSeq = 0;
    // Edge lists of the paths added; the first m_edgeLists are in use, the
    // rest keep their storage for later paths.
    std::vector<std::vector<TEdge>> m_edges;
    size_t m_edgeLists = 0;
    // Max-heap of scan-line Y values.
    std::vector<cInt> m_Scanbeam;
    std::vector<OutRec*> m_PolyOuts;
    TEdge* m_ActiveEdges = nullptr;
    bool m_UseFullRange = false;
    bool m_HasOpenPaths = false;
    bool m_PreserveCollinear = false;

private:
    TEdge* FindNextLocMin(TEdge* E);
    TEdge* ProcessBound(TEdge* E, bool LeftBoundIsForward);
    static void InitEdge(TEdge* e, TEdge* eNext, TEdge* ePrev, const IntPoint& pt);
    static void InitEdge2(TEdge& e, PolyType polyType);
    static TEdge* RemoveEdge(TEdge* e);
    static void ReverseHorizontal(TEdge& e);

    struct Arena;
    std::unique_ptr<Arena> m_arena;
    // Bounds of every path added so far (valid when m_HasBounds).
    bool m_HasBounds = false;
    IntRect m_Bounds;
};

class ClipEngine : public ClipEngineBase {
public:
    static constexpr int32_t ioReverseSolution = 1;
    static constexpr int32_t ioStrictlySimple = 2;
    static constexpr int32_t ioPreserveCollinear = 4;

    enum NodeType : int32_t { ntAny = 0, ntOpen = 1, ntClosed = 2 };

    explicit ClipEngine(int32_t InitOptions = 0);

    bool Execute(ClipType clipType, Paths& solution, PolyFillType FillType = pftEvenOdd);
    bool Execute(ClipType clipType, PolyTree& polytree, PolyFillType FillType = pftEvenOdd);
    bool Execute(ClipType clipType, Paths& solution, PolyFillType subjFillType, PolyFillType clipFillType);
    bool Execute(ClipType clipType, PolyTree& polytree, PolyFillType subjFillType, PolyFillType clipFillType);

    bool ReverseSolution() const { return m_ReverseSolution; }
    void SetReverseSolution(bool v) { m_ReverseSolution = v; }
    bool StrictlySimple() const { return m_StrictlySimple; }
    void SetStrictlySimple(bool v) { m_StrictlySimple = v; }

    static double Area(const Path& poly);
    static bool Orientation(const Path& poly) { return Area(poly) >= 0; }
    // 0 outside, 1 inside, -1 on the boundary.
    static int PointInPolygon(const IntPoint& pt, const Path& path);
    static Paths SimplifyPolygon(const Path& poly, PolyFillType fillType = pftEvenOdd);
    static Paths SimplifyPolygons(const Paths& polys, PolyFillType fillType = pftEvenOdd);
    static Path CleanPolygon(const Path& path, double distance = 1.415);
    static Paths CleanPolygons(const Paths& polys, double distance = 1.415);
    static Paths MinkowskiSum(const Path& pattern, const Path& path, bool pathIsClosed);
    static Paths MinkowskiSum(const Path& pattern, const Paths& paths, bool pathIsClosed);
    static Paths MinkowskiDiff(const Path& poly1, const Path& poly2);
    static void ReversePaths(Paths& polys);
    static Paths PolyTreeToPaths(const PolyTree& polytree);
    static Paths OpenPathsFromPolyTree(const PolyTree& polytree);
    static Paths ClosedPathsFromPolyTree(const PolyTree& polytree);

    // Half-to-even rounding of a Fixed to an integer.
    static cInt Round(Fixed value);

protected:
    struct IntersectNode {
        TEdge* Edge1 = nullptr;
        TEdge* Edge2 = nullptr;
        IntPoint Pt;
    };
    struct Join {
        OutPt* OutPt1 = nullptr;
        OutPt* OutPt2 = nullptr;
        IntPoint OffPt;
    };

    static cInt TopX(const TEdge& edge, cInt currentY);
    static void IntersectPoint(const TEdge& edge1, const TEdge& edge2, IntPoint& ip);

    bool m_ExecuteLocked = false;

private:
    bool ExecuteInternal();
    template <class Build>
    bool ExecuteLocked(ClipType clipType, PolyFillType subjFillType, PolyFillType clipFillType, bool tree, Build&& build);
    void JoinPendingHorizontals(TEdge* horzEdge, OutPt* op1);
    void SpliceAtJoin(Join& j, OutPt* op1, OutPt* op2, bool reverse);
    void BuildResult(Paths& polyg);
    void BuildResult2(PolyTree& polytree);
    void DisposeAllPolyPts();
    void AddJoin(OutPt* Op1, OutPt* Op2, const IntPoint& OffPt);
    void AddGhostJoin(OutPt* Op, const IntPoint& OffPt);
    void InsertLocalMinimaIntoAEL(cInt botY);
    void InsertEdgeIntoAEL(TEdge* edge, TEdge* startEdge);
    static bool E2InsertsBeforeE1(const TEdge& e1, const TEdge& e2);
    bool IsEvenOddFillType(const TEdge& edge) const;
    bool IsEvenOddAltFillType(const TEdge& edge) const;
    bool IsContributing(const TEdge& edge) const;
    void SetWindingCount(TEdge& edge);
    void AddEdgeToSEL(TEdge* edge);
    bool PopEdgeFromSEL(TEdge*& e);
    void CopyAELToSEL();
    void SwapPositionsInSEL(TEdge* edge1, TEdge* edge2);
    void DeleteFromSEL(TEdge* e);
    void AddLocalMaxPoly(TEdge* e1, TEdge* e2, const IntPoint& pt);
    OutPt* AddLocalMinPoly(TEdge* e1, TEdge* e2, const IntPoint& pt);
    OutPt* AddOutPt(TEdge* e, const IntPoint& pt);
    OutPt* GetLastOutPt(TEdge* e);
    void SetHoleState(TEdge* e, OutRec* outRec);
    OutRec* GetLowermostRec(OutRec* outRec1, OutRec* outRec2);
    OutRec* GetOutRec(int idx);
    void AppendPolygon(TEdge* e1, TEdge* e2);
    void IntersectEdges(TEdge* e1, TEdge* e2, const IntPoint& pt);
    void ProcessHorizontals();
    void ProcessHorizontal(TEdge* horzEdge);
    bool ProcessIntersections(cInt topY);
    void BuildIntersectList(cInt topY);
    bool FixupIntersectionOrder();
    void ProcessIntersectList();
    void ProcessEdgesAtTopOfScanbeam(cInt topY);
    void DoMaxima(TEdge* e);
    void InsertMaxima(cInt X);
    void FixupOutPolyline(OutRec* outrec);
    void FixupOutPolygon(OutRec* outRec);
    OutPt* DupOutPt(OutPt* outPt, bool InsertAfter);
    bool JoinHorz(OutPt* op1, OutPt* op1b, OutPt* op2, OutPt* op2b, IntPoint Pt, bool DiscardLeft);
    bool JoinPoints(Join& j, OutRec* outRec1, OutRec* outRec2);
    void FixupFirstLefts1(OutRec* OldOutRec, OutRec* NewOutRec);
    void FixupFirstLefts2(OutRec* innerOutRec, OutRec* outerOutRec);
    void FixupFirstLefts3(OutRec* OldOutRec, OutRec* NewOutRec);
    void JoinCommonEdges();
    void DoSimplePolygons();
    void FixHoleLinkage(OutRec* outRec);
    void FixMisplacedFirstLefts();

    ClipType m_ClipType = ctIntersection;
    std::vector<cInt> m_Maxima;
    TEdge* m_SortedEdges = nullptr;
    std::vector<IntersectNode> m_IntersectList;
    PolyFillType m_ClipFillType = pftEvenOdd;
    PolyFillType m_SubjFillType = pftEvenOdd;
    std::vector<Join> m_Joins;
    std::vector<Join> m_GhostJoins;
    bool m_UsingPolyTree = false;
    bool m_ReverseSolution = false;
    bool m_StrictlySimple = false;
    // Emptied result paths of earlier runs, kept with their storage.
    Paths m_SpareResults;
};

}  // namespace Ostrel
