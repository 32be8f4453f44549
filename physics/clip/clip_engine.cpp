/*
 * Clips polygons and open paths on integer coordinates with a sweep line that runs from the
 * largest Y to the smallest. AddPath turns each path into a ring of linked edges and records the
 * local minima where pairs of bounds start; Execute then moves the sweep through the scanbeams,
 * keeping active edges ordered by X and updating winding counts as edges cross. Output vertices
 * gather in linked rings that are joined, cleaned and copied to paths or a PolyTree before their
 * pooled storage is released. Edges and minima stay until Clear, so one set of paths can be
 * executed repeatedly. The static helpers at the end mostly build inputs for a local engine or
 * post-process its results.
 */
#include "physics/clip/clip_engine.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Ostrel {

namespace {

// The __extension__ marker keeps pedantic builds from warning about the non-standard 128-bit type.
__extension__ typedef __int128 i128;

// Adds as unsigned, where overflow wraps modulo 2^64, because signed overflow would be undefined
// behaviour. The largest cInt plus 1 becomes the smallest. Minkowski and TranslatePath use this
// for coordinates that have not been range checked yet.
constexpr cInt WrapAdd(cInt a, cInt b) { return static_cast<cInt>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b)); }
constexpr cInt WrapSub(cInt a, cInt b) { return static_cast<cInt>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b)); }
// Exact difference, rounded once to double (no overflow for any input).
inline double DiffD(cInt a, cInt b) { return static_cast<double>(static_cast<i128>(a) - static_cast<i128>(b)); }

// Converts without undefined behaviour: casting a double that lies outside the int64 range is
// undefined, so NaN becomes 0 and values too large or too small are clamped to the nearest limit
// before the cast.
cInt SaturateToInt64(double v) {
    if (std::isnan(v)) return 0;
    // The bound is 2^63, which a double holds exactly. The largest int64, 2^63 - 1, has no exact
    // double, so the test is made against 2^63 with an inclusive comparison.
    if (v >= 9223372036854775808.0) return std::numeric_limits<cInt>::max();
    if (v <= -9223372036854775808.0) return std::numeric_limits<cInt>::min();
    return static_cast<cInt>(v);  // truncates toward zero
}

}  // namespace

// ---------------------------------------------------------------- values

IntPoint::IntPoint(double x, double y) : X(SaturateToInt64(x)), Y(SaturateToInt64(y)) {}

// Adds the low halves first. An unsigned sum smaller than one of its operands has wrapped, which
// is the carry: a low half of 2^64 - 1 plus 1 gives 0 and carries 1 into the high half. The high
// halves are added as unsigned to avoid signed overflow.
Int128 operator+(Int128 a, Int128 b) {
    const uint64_t lo = a.lo + b.lo;
    const uint64_t carry = lo < a.lo ? 1 : 0;
    return Int128(static_cast<int64_t>(static_cast<uint64_t>(a.hi) + static_cast<uint64_t>(b.hi) + carry), lo);
}

// Two's complement negation: invert all bits and add one. The added one reaches the high half only
// when the low half is 0, hence the separate case. For 1 (hi 0, lo 1) the result is hi -1 and lo
// 2^64 - 1, which is -1.
Int128 Int128::operator-() const {
    if (lo == 0) return Int128(static_cast<int64_t>(0 - static_cast<uint64_t>(hi)), 0);
    return Int128(static_cast<int64_t>(~static_cast<uint64_t>(hi)), ~lo + 1);
}

Int128 operator-(Int128 a, Int128 b) { return a + -b; }

// Negative values are converted through their magnitude to keep small ones accurate. For -1 the
// low half is 2^64 - 1, which rounds to 2^64 as a double, and adding hi * 2^64 directly would give
// 0; the magnitude route gives ~lo + 1 = 1 and so -1.
double Int128::ToDouble() const {
    constexpr double shift64 = 18446744073709551616.0;  // 2^64
    if (hi < 0) {
        // With a zero low half, ~lo + 1 wraps to 0 and its carry would be lost, leaving the
        // magnitude short by 2^64, so the high half is scaled directly.
        if (lo == 0) return static_cast<double>(hi) * shift64;
        return -(static_cast<double>(~lo + 1) + static_cast<double>(~static_cast<uint64_t>(hi)) * shift64);
    }
    return static_cast<double>(lo) + static_cast<double>(hi) * shift64;
}

// The product of two 64-bit values always fits in 128 bits, so the slope tests that use this stay
// exact for their whole input range. The shift yields the signed high half and the cast keeps the
// low 64 bits.
Int128 Int128::Int128Mul(int64_t a, int64_t b) {
    const i128 p = static_cast<i128>(a) * static_cast<i128>(b);
    return Int128(static_cast<int64_t>(p >> 64), static_cast<uint64_t>(p));
}

// ---------------------------------------------------------------- tree

bool PolyNode::IsHole() const {
    // Starts at true and flips once per ancestor. A contour directly under the tree root has one
    // ancestor and is not a hole; a contour inside that one has two and is a hole.
    bool result = true;
    for (const PolyNode* node = m_Parent; node != nullptr; node = node->m_Parent) result = !result;
    return result;
}

// Records the child's position in its parent, which GetNextSiblingUp needs to find the following
// sibling. Only a raw pointer is stored: the nodes made by BuildResult2 are owned by the tree's
// m_AllPolys.
void PolyNode::AddChild(PolyNode* child) {
    const int32_t cnt = static_cast<int32_t>(m_Childs.size());
    m_Childs.push_back(child);
    child->m_Parent = this;
    child->m_Index = cnt;
}

// Visits the tree in preorder: the first child if there is one, otherwise the next node beside
// this one or beside its closest ancestor that has a later sibling. Returns null after the last
// node.
PolyNode* PolyNode::GetNext() const {
    if (!m_Childs.empty()) return m_Childs[0];
    return GetNextSiblingUp();
}

// Climbs until some node on the way up is not its parent's last child, then returns the sibling
// after that node. Reaching the root, which has no parent, ends the walk with null.
PolyNode* PolyNode::GetNextSiblingUp() const {
    const PolyNode* node = this;
    while (node->m_Parent != nullptr) {
        const PolyNode* parent = node->m_Parent;
        if (node->m_Index != static_cast<int32_t>(parent->m_Childs.size()) - 1) return parent->m_Childs[node->m_Index + 1];
        node = parent;
    }
    return nullptr;
}

// m_Childs holds raw pointers to nodes owned by m_AllPolys, so the two are emptied together. Node
// pointers that a caller kept from an earlier result dangle after this.
void PolyTree::Clear() {
    m_AllPolys.clear();
    m_Childs.clear();
}

// Counts the owned nodes, less one when the first child is not the first node created. In this
// code the count only sizes reservations, so it has no effect on which paths are returned.
int PolyTree::Total() const {
    int result = static_cast<int>(m_AllPolys.size());
    // With no children every node is hidden; the published form indexes an
    // empty list here.
    if (result > 0 && (m_Childs.empty() || m_Childs[0] != m_AllPolys[0].get())) result--;
    return result;
}

// ---------------------------------------------------------------- storage

namespace {

// Block storage reused across executions: output vertices and records are
// taken from here and all released at once.
template <class T>
class BlockPool {
public:
    // Hands out the next slot and resets it to T{}, which matters because Reset leaves old
    // contents behind. With 256 slots per block, m_used 300 means block 1, slot 44. Blocks are
    // separate arrays, so adding one does not move earlier elements and the links between output
    // points stay valid.
    T* New() {
        if (m_used == m_blocks.size() * kBlock) m_blocks.push_back(std::make_unique<T[]>(kBlock));
        T* p = &m_blocks[m_used / kBlock][m_used % kBlock];
        ++m_used;
        *p = T{};
        return p;
    }
    // Makes all slots available again without freeing the blocks. Pointers handed out earlier
    // still point at memory, but New will overwrite it, so they must be dropped first.
    void Reset() { m_used = 0; }

private:
    static constexpr size_t kBlock = 256;
    std::vector<std::unique_ptr<T[]>> m_blocks;
    size_t m_used = 0;
};

}  // namespace

// Storage for one run's output: ring vertices and the records that own the rings. Both pools are
// reset together, since records and points refer to each other.
struct ClipEngineBase::Arena {
    BlockPool<OutPt> points;
    BlockPool<OutRec> records;
};

// ---------------------------------------------------------------- base

namespace {

// The active and sorted edge lists share these, through their link members.
template <TEdge* TEdge::*Next, TEdge* TEdge::*Prev>
void SwapInList(TEdge* edge1, TEdge* edge2, TEdge*& head) {
    // Neighbours need their own branch. Run through the general branch, edge2 would receive
    // edge1's old Next, which is edge2 itself, and the list would loop.
    if (edge1->*Next == edge2) {
        TEdge* next = edge2->*Next;
        if (next != nullptr) next->*Prev = edge1;
        TEdge* prev = edge1->*Prev;
        if (prev != nullptr) prev->*Next = edge2;
        edge2->*Prev = prev;
        edge2->*Next = edge1;
        edge1->*Prev = edge2;
        edge1->*Next = next;
    } else if (edge2->*Next == edge1) {
        // The same neighbour case with edge2 directly before edge1; only the two outer links and
        // the links between the pair change.
        TEdge* next = edge1->*Next;
        if (next != nullptr) next->*Prev = edge2;
        TEdge* prev = edge2->*Prev;
        if (prev != nullptr) prev->*Next = edge1;
        edge1->*Prev = prev;
        edge1->*Next = edge2;
        edge2->*Prev = edge1;
        edge2->*Next = next;
    } else {
        // Edges that are not neighbours trade both links. The links of edge1 are saved first
        // because the next lines overwrite them, and each surrounding edge, where there is one, is
        // pointed at its new neighbour.
        TEdge* next = edge1->*Next;
        TEdge* prev = edge1->*Prev;
        edge1->*Next = edge2->*Next;
        if (edge1->*Next != nullptr) (edge1->*Next)->*Prev = edge1;
        edge1->*Prev = edge2->*Prev;
        if (edge1->*Prev != nullptr) (edge1->*Prev)->*Next = edge1;
        edge2->*Next = next;
        if (edge2->*Next != nullptr) (edge2->*Next)->*Prev = edge2;
        edge2->*Prev = prev;
        if (edge2->*Prev != nullptr) (edge2->*Prev)->*Next = edge2;
    }
    // Whichever edge now has no predecessor is the new front of the list. If neither edge is at
    // the front, the head did not change.
    if (edge1->*Prev == nullptr)
        head = edge1;
    else if (edge2->*Prev == nullptr)
        head = edge2;
}

// Takes an edge out of either list and clears its links. Cleared links are how the swap functions
// and GetMaximaPairEx recognise an edge that has left. An only element also has two null links, so
// the comparison with head tells it apart from a removed one.
template <TEdge* TEdge::*Next, TEdge* TEdge::*Prev>
void Unlink(TEdge* e, TEdge*& head) {
    TEdge* prev = e->*Prev;
    TEdge* next = e->*Next;
    if (prev == nullptr && next == nullptr && e != head) return;  // already out
    if (prev != nullptr)
        prev->*Next = next;
    else
        head = next;
    if (next != nullptr) next->*Prev = prev;
    e->*Next = nullptr;
    e->*Prev = nullptr;
}

}  // namespace

// Marker stored as Dx for horizontal edges, whose real value would need a division by zero. It is
// compared by equality, and as it sits close to the lowest Fixed it also orders horizontals below
// ordinary slopes where AddPath compares Dx.
const Fixed ClipEngineBase::horizontal = Fixed::MinValue() + Fixed(2);
const Fixed ClipEngineBase::tolerance = Fixed::FromDouble(1.0E-20);

bool ClipEngineBase::near_zero(double v) {
    const Fixed f = Fixed::FromDouble(v);
    return f > -tolerance && f < tolerance;
}

ClipEngineBase::ClipEngineBase() : m_arena(std::make_unique<Arena>()) {}
// Defined here, after Arena, because destroying m_arena needs the complete type.
ClipEngineBase::~ClipEngineBase() = default;

bool ClipEngineBase::IsHorizontal(const TEdge& e) { return e.Delta.Y == 0; }

// Compares coordinates exactly around the ring. The ring must hold at least one point, because pp
// is read before any test.
bool ClipEngineBase::PointIsVertex(const IntPoint& pt, OutPt* pp) {
    OutPt* pp2 = pp;
    do {
        if (pp2->Pt == pt) return true;
        pp2 = pp2->Next;
    } while (pp2 != pp);
    return false;
}

// Accepts the end points, then rejects points outside the segment's box, then tests collinearity
// by cross multiplication. For (2,1) on (0,0)-(4,2) both products are 4, so it lies on the
// segment. With UseFullRange the products are formed in 128 bits, as they may not fit in 64.
bool ClipEngineBase::PointOnLineSegment(const IntPoint& pt, const IntPoint& linePt1, const IntPoint& linePt2,
                                        bool UseFullRange) {
    if (pt == linePt1 || pt == linePt2) return true;
    if (((pt.X > linePt1.X) != (pt.X < linePt2.X)) || ((pt.Y > linePt1.Y) != (pt.Y < linePt2.Y))) return false;
    if (UseFullRange)
        return Int128::Int128Mul(pt.X - linePt1.X, linePt2.Y - linePt1.Y) ==
               Int128::Int128Mul(linePt2.X - linePt1.X, pt.Y - linePt1.Y);
    return (pt.X - linePt1.X) * (linePt2.Y - linePt1.Y) == (linePt2.X - linePt1.X) * (pt.Y - linePt1.Y);
}

// Tests each edge of the ring, including the one that closes it, since the loop ends only after
// returning to pp.
bool ClipEngineBase::PointOnPolygon(const IntPoint& pt, OutPt* pp, bool UseFullRange) {
    OutPt* pp2 = pp;
    for (;;) {
        if (PointOnLineSegment(pt, pp2->Pt, pp2->Next->Pt, UseFullRange)) return true;
        pp2 = pp2->Next;
        if (pp2 == pp) break;
    }
    return false;
}

// Compares Delta.Y / Delta.X by cross multiplication, which stays exact and also works for
// vertical and horizontal edges, where a division would fail. UseFullRange must be set when
// coordinates exceed loRange, or the 64-bit products could overflow.
bool ClipEngineBase::SlopesEqual(const TEdge& e1, const TEdge& e2, bool UseFullRange) {
    if (UseFullRange)
        return Int128::Int128Mul(e1.Delta.Y, e2.Delta.X) == Int128::Int128Mul(e1.Delta.X, e2.Delta.Y);
    return e1.Delta.Y * e2.Delta.X == e1.Delta.X * e2.Delta.Y;
}

// True when the three points are collinear. Coincident neighbours give zero on both sides and
// therefore also count as collinear, whatever the third point is.
bool ClipEngineBase::SlopesEqual(const IntPoint& pt1, const IntPoint& pt2, const IntPoint& pt3, bool UseFullRange) {
    if (UseFullRange)
        return Int128::Int128Mul(pt1.Y - pt2.Y, pt2.X - pt3.X) == Int128::Int128Mul(pt1.X - pt2.X, pt2.Y - pt3.Y);
    return (pt1.Y - pt2.Y) * (pt2.X - pt3.X) - (pt1.X - pt2.X) * (pt2.Y - pt3.Y) == 0;
}

// Compares only the directions of pt1-pt2 and pt3-pt4, so parallel segments lying apart pass too.
// Callers therefore first check that the edges touch before treating them as shared.
bool ClipEngineBase::SlopesEqual(const IntPoint& pt1, const IntPoint& pt2, const IntPoint& pt3, const IntPoint& pt4,
                                 bool UseFullRange) {
    if (UseFullRange)
        return Int128::Int128Mul(pt1.Y - pt2.Y, pt3.X - pt4.X) == Int128::Int128Mul(pt1.X - pt2.X, pt3.Y - pt4.Y);
    return (pt1.Y - pt2.Y) * (pt3.X - pt4.X) - (pt1.X - pt2.X) * (pt3.Y - pt4.Y) == 0;
}

// Expects collinear points and looks at one axis only: X, or Y when pt1 and pt3 share X. The test
// is strict. For the spike (0,0), (10,0), (5,0) the middle point lies beyond the third, so the
// result is false and the spike is removed even when collinear points are preserved.
bool ClipEngineBase::Pt2IsBetweenPt1AndPt3(const IntPoint& pt1, const IntPoint& pt2, const IntPoint& pt3) {
    if (pt1 == pt3 || pt1 == pt2 || pt3 == pt2) return false;
    if (pt1.X != pt3.X) return (pt2.X > pt1.X) == (pt2.X < pt3.X);
    return (pt2.Y > pt1.Y) == (pt2.Y < pt3.Y);
}

// Dx is the change of X per unit of Y, not the usual slope, because the sweep asks for X at a
// given Y. From Bot (0,10) to Top (5,0) Delta is (5,-10) and Dx is -0.5. Since Top.Y is not above
// Bot.Y in value, Delta.Y is zero or negative.
void ClipEngineBase::SetDx(TEdge& e) {
    e.Delta.X = e.Top.X - e.Bot.X;
    e.Delta.Y = e.Top.Y - e.Bot.Y;
    if (e.Delta.Y == 0)
        e.Dx = horizontal;
    else
        e.Dx = Fixed(e.Delta.X) / Fixed(e.Delta.Y);
}

// Only ever raises useFullRange; one point past loRange switches the engine to 128-bit slope tests
// until Clear. A point at or beyond fixedRange throws instead.
void ClipEngineBase::RangeTest(const IntPoint& pt, bool& useFullRange) {
    // Past 2^31 the Fixed slopes and x positions would wrap.
    if (pt.X >= fixedRange || pt.X <= -fixedRange || pt.Y >= fixedRange || pt.Y <= -fixedRange)
        throw ClipException("Coordinate outside allowed range");
    if (!useFullRange && (pt.X > loRange || pt.Y > loRange || -pt.X > loRange || -pt.Y > loRange)) useFullRange = true;
}

// Resets the edge completely before linking it. At this stage Curr holds the path vertex where the
// edge starts; Bot, Top and Dx are derived later by InitEdge2, once duplicate and collinear
// vertices are gone.
void ClipEngineBase::InitEdge(TEdge* e, TEdge* eNext, TEdge* ePrev, const IntPoint& pt) {
    *e = TEdge{};
    e->Next = eNext;
    e->Prev = ePrev;
    e->Curr = pt;
    e->OutIdx = Unassigned;
}

// Bot is the end with the larger Y, because the sweep starts there. On equal Y the edge's own
// vertex becomes Bot. It reads Next->Curr, so the ring has to be linked and cleaned beforehand.
void ClipEngineBase::InitEdge2(TEdge& e, PolyType polyType) {
    if (e.Curr.Y >= e.Next->Curr.Y) {
        e.Bot = e.Curr;
        e.Top = e.Next->Curr;
    } else {
        e.Top = e.Curr;
        e.Bot = e.Next->Curr;
    }
    SetDx(e);
    e.PolyTyp = polyType;
}

// Finds the next vertex from which two bounds rise: an edge whose Bot is also the Bot of the edge
// before it. The path must not be entirely flat, since the loops over horizontals would then have
// nothing to stop at; AddPath deals with flat paths before calling this.
TEdge* ClipEngineBase::FindNextLocMin(TEdge* E) {
    for (;;) {
        while (E->Bot != E->Prev->Bot || E->Curr == E->Top) E = E->Next;
        // With no horizontal on either side, E and its predecessor already form the minimum.
        if (E->Dx != horizontal && E->Prev->Dx != horizontal) break;
        while (E->Prev->Dx == horizontal) E = E->Prev;
        TEdge* E2 = E;
        while (E->Dx == horizontal) E = E->Next;
        if (E->Top.Y == E->Prev->Bot.Y) continue;  // just an intermediate horizontal
        // A flat bottom gets its minimum at the left end. When the edge before the horizontals
        // starts further left than the edge after them, the first horizontal is returned;
        // otherwise the edge after them is.
        if (E2->Prev->Bot.X < E->Bot.X) E = E2;
        break;
    }
    return E;
}

// Links the edges from a minimum up to its maximum through NextInLML and returns the first edge
// past the bound. The flag tells whether the bound runs along Next or along Prev. Horizontals on
// the way are turned so that each starts where the edge below ends.
TEdge* ClipEngineBase::ProcessBound(TEdge* E, bool LeftBoundIsForward) {
    TEdge* Result = E;
    if (Result->OutIdx == Skip) {
        // Edges beyond the skip edge in this bound start another minimum.
        E = Result;
        if (LeftBoundIsForward) {
            while (E->Top.Y == E->Next->Bot.Y) E = E->Next;
            while (E != Result && E->Dx == horizontal) E = E->Prev;
        } else {
            while (E->Top.Y == E->Prev->Bot.Y) E = E->Prev;
            while (E != Result && E->Dx == horizontal) E = E->Next;
        }
        // Nothing rises past the skip edge, so the walk simply moves on by one edge.
        if (E == Result) {
            Result = LeftBoundIsForward ? E->Next : E->Prev;
        } else {
            // The edges past the skip edge form a bound of their own. It gets a minimum with only
            // a right bound and a WindDelta of 0, the mark of an open path, and the recursion
            // links its edges.
            E = LeftBoundIsForward ? Result->Next : Result->Prev;
            LocalMinima locMin;
            locMin.Y = E->Bot.Y;
            locMin.LeftBound = nullptr;
            locMin.RightBound = E;
            E->WindDelta = 0;
            Result = ProcessBound(E, LeftBoundIsForward);
            InsertLocalMinima(locMin);
        }
        return Result;
    }

    TEdge* EStart;
    if (E->Dx == horizontal) {
        // Consecutive horizontals may head left before going right, and an
        // open path's bound may follow a skip edge.
        EStart = LeftBoundIsForward ? E->Prev : E->Next;
        if (EStart->Dx == horizontal) {
            // Turns the starting horizontal when neither end of its horizontal neighbour meets its
            // Bot, so that Bot becomes the end where this bound begins.
            if (EStart->Bot.X != E->Bot.X && EStart->Top.X != E->Bot.X) ReverseHorizontal(*E);
        } else if (EStart->Bot.X != E->Bot.X) {
            ReverseHorizontal(*E);
        }
    }

    EStart = E;
    if (LeftBoundIsForward) {
        while (Result->Top.Y == Result->Next->Bot.Y && Result->Next->OutIdx != Skip) Result = Result->Next;
        // The walk has stopped at a local maximum. If the top is flat, the horizontals there can
        // belong to only one of the two bounds that meet; otherwise the same edges would be linked
        // twice.
        if (Result->Dx == horizontal && Result->Next->OutIdx != Skip) {
            // A horizontal at the top joins the bound only when the edge
            // before it attaches to its left end.
            TEdge* Horz = Result;
            while (Horz->Prev->Dx == horizontal) Horz = Horz->Prev;
            // Moving Result back below the flat top leaves its horizontals to the other bound.
            if (Horz->Prev->Top.X > Result->Next->Top.X) Result = Horz->Prev;
        }
        while (E != Result) {
            E->NextInLML = E->Next;
            // The first edge is left out because its direction was settled above; each later
            // horizontal must begin at the top of the edge before it.
            if (E->Dx == horizontal && E != EStart && E->Bot.X != E->Prev->Top.X) ReverseHorizontal(*E);
            E = E->Next;
        }
        if (E->Dx == horizontal && E != EStart && E->Bot.X != E->Prev->Top.X) ReverseHorizontal(*E);
        // The last edge keeps a null NextInLML, which is what IsMaxima looks for.
        Result = Result->Next;
    } else {
        while (Result->Top.Y == Result->Prev->Bot.Y && Result->Prev->OutIdx != Skip) Result = Result->Prev;
        if (Result->Dx == horizontal && Result->Prev->OutIdx != Skip) {
            TEdge* Horz = Result;
            while (Horz->Next->Dx == horizontal) Horz = Horz->Next;
            // Equal X is given up here but kept in the forward branch. For one flat top reached
            // from both sides, the forward bound keeps it when its X is less than or equal to the
            // other's, and the backward bound keeps it only when its own X is strictly less, so
            // exactly one bound takes it.
            if (Horz->Next->Top.X == Result->Prev->Top.X || Horz->Next->Top.X > Result->Prev->Top.X)
                Result = Horz->Next;
        }
        while (E != Result) {
            E->NextInLML = E->Prev;
            if (E->Dx == horizontal && E != EStart && E->Bot.X != E->Next->Top.X) ReverseHorizontal(*E);
            E = E->Prev;
        }
        if (E->Dx == horizontal && E != EStart && E->Bot.X != E->Next->Top.X) ReverseHorizontal(*E);
        Result = Result->Prev;
    }
    return Result;
}

// Copies the path into the engine, so the caller's points are not needed afterwards. Returns false
// when too little is left after cleaning, and throws for an open clip path or for coordinates out
// of range. Several paths may be added before one Execute; their minima share a single list.
bool ClipEngineBase::AddPath(const Path& pg, PolyType polyType, bool Closed) {
    if (!Closed && polyType == ptClip) throw ClipException("AddPath: Open paths must be subject.");

    // Trailing copies of the first point are dropped for closed paths, since the closing edge is
    // implied, and repeated last points are dropped for both kinds. An empty path gives -1 here
    // and is refused by the size test below.
    int highI = static_cast<int>(pg.size()) - 1;
    if (Closed)
        while (highI > 0 && pg[highI] == pg[0]) --highI;
    while (highI > 0 && pg[highI] == pg[highI - 1]) --highI;
    // A closed path needs three points and an open one two.
    if ((Closed && highI < 2) || (!Closed && highI < 1)) return false;

    // Range of every point and of the bounds together with earlier paths,
    // checked before anything is added.
    IntRect bounds = m_HasBounds ? m_Bounds : IntRect{pg[0].X, pg[0].Y, pg[0].X, pg[0].Y};
    for (int i = 0; i <= highI; ++i) {
        RangeTest(pg[i], m_UseFullRange);
        bounds.left = std::min(bounds.left, pg[i].X);
        bounds.right = std::max(bounds.right, pg[i].X);
        bounds.top = std::min(bounds.top, pg[i].Y);
        bounds.bottom = std::max(bounds.bottom, pg[i].Y);
    }
    // Each point can be in range while the whole extent is not. Differences between points also go
    // through Fixed, so the width and height over all added paths have to stay below fixedRange
    // too.
    if (bounds.right - bounds.left >= fixedRange || bounds.bottom - bounds.top >= fixedRange)
        throw ClipException("Coordinate outside allowed range");

    // The next free edge list; it counts as used only once the path is kept.
    if (m_edgeLists == m_edges.size()) m_edges.emplace_back();
    // Edges refer to each other by address inside this buffer, so it must not be resized once
    // links are set. A path rejected further down leaves m_edgeLists unchanged and the next path
    // takes the same buffer.
    std::vector<TEdge>& edges = m_edges[m_edgeLists];
    edges.assign(static_cast<size_t>(highI) + 1, TEdge{});
    bool IsFlat = true;

    edges[1].Curr = pg[1];
    InitEdge(&edges[0], &edges[1], &edges[highI], pg[0]);
    InitEdge(&edges[highI], &edges[0], &edges[highI - 1], pg[highI]);
    for (int i = highI - 1; i >= 1; --i) InitEdge(&edges[i], &edges[i + 1], &edges[i - 1], pg[i]);
    TEdge* eStart = &edges[0];

    // Remove duplicate vertices and, when closed, collinear edges.
    TEdge* E = eStart;
    // Moves to the current edge after each removal, so the loop ends only after a full round that
    // removed nothing.
    TEdge* eLoopStop = eStart;
    for (;;) {
        // Open paths may have matching start and end points.
        if (E->Curr == E->Next->Curr && (Closed || E->Next != eStart)) {
            if (E == E->Next) break;
            if (E == eStart) eStart = E->Next;
            E = RemoveEdge(E);
            eLoopStop = E;
            continue;
        }
        if (E->Prev == E->Next) break;  // only two vertices
        if (Closed && SlopesEqual(E->Prev->Curr, E->Curr, E->Next->Curr, m_UseFullRange) &&
            (!m_PreserveCollinear || !Pt2IsBetweenPt1AndPt3(E->Prev->Curr, E->Curr, E->Next->Curr))) {
            // Collinear edges merge; with PreserveCollinear only spikes go.
            if (E == eStart) eStart = E->Next;
            // Steps back one edge after the removal, because the previous vertex now has a new
            // neighbour and may have become collinear itself.
            E = RemoveEdge(E);
            E = E->Prev;
            eLoopStop = E;
            continue;
        }
        E = E->Next;
        if (E == eLoopStop || (!Closed && E->Next == eStart)) break;
    }

    // What remains has no extent: a single vertex for an open path, or two vertices for a closed
    // one.
    if ((!Closed && E == E->Next) || (Closed && E->Prev == E->Next)) return false;

    if (!Closed) {
        m_HasOpenPaths = true;
        // The ring of an open path still contains an edge from its last point back to its first.
        // Marking that edge Skip keeps it out of the bounds.
        eStart->Prev->OutIdx = Skip;
    }

    E = eStart;
    // Derives Bot, Top and Dx for each edge and notes on the way whether the whole path lies at
    // one Y.
    do {
        InitEdge2(*E, polyType);
        E = E->Next;
        if (IsFlat && E->Curr.Y != eStart->Curr.Y) IsFlat = false;
    } while (E != eStart);

    m_HasBounds = true;
    m_Bounds = bounds;

    // A flat path needs its own minimum to avoid endless loops.
    if (IsFlat) {
        // A closed path without height encloses nothing. Its edge buffer is not counted as used,
        // so the next path overwrites it.
        if (Closed) return false;
        E->Prev->OutIdx = Skip;
        LocalMinima locMin;
        locMin.Y = E->Bot.Y;
        locMin.LeftBound = nullptr;
        locMin.RightBound = E;
        locMin.RightBound->Side = esRight;
        locMin.RightBound->WindDelta = 0;
        // Chains the horizontals into one right bound, turning each so that it begins where the
        // previous one ended, until the skip edge is reached.
        for (;;) {
            if (E->Bot.X != E->Prev->Top.X) ReverseHorizontal(*E);
            if (E->Next->OutIdx == Skip) break;
            E->NextInLML = E->Next;
            E = E->Next;
        }
        InsertLocalMinima(locMin);
        ++m_edgeLists;
        return true;
    }

    ++m_edgeLists;
    TEdge* EMin = nullptr;

    // Avoids an endless loop below for open paths whose ends match.
    if (E->Prev->Bot == E->Prev->Top) E = E->Next;

    // Goes round the ring from one minimum to the next and stops when the first comes up again.
    // Each round builds the two bounds of one minimum.
    for (;;) {
        E = FindNextLocMin(E);
        if (E == EMin) break;
        if (EMin == nullptr) EMin = E;

        // E and E->Prev share a minimum; their slopes say which starts which bound.
        LocalMinima locMin;
        locMin.Y = E->Bot.Y;
        bool leftBoundIsForward;
        // Rising means Y decreases, so the edge with the larger Dx goes left. From (5,10), a top
        // of (0,0) gives Dx 0.5 and a top of (10,0) gives -0.5, which makes the first one the left
        // bound.
        if (E->Dx < E->Prev->Dx) {
            locMin.LeftBound = E->Prev;
            locMin.RightBound = E;
            leftBoundIsForward = false;
        } else {
            locMin.LeftBound = E;
            locMin.RightBound = E->Prev;
            leftBoundIsForward = true;
        }
        locMin.LeftBound->Side = esLeft;
        locMin.RightBound->Side = esRight;

        // WindDelta 0 marks open paths throughout the engine. Closed bounds get +1 or -1 depending
        // on which way the path runs, and the right bound takes the opposite sign. Only the lowest
        // edges are set here; UpdateEdgeIntoAEL hands the value up the bound.
        if (!Closed)
            locMin.LeftBound->WindDelta = 0;
        else if (locMin.LeftBound->Next == locMin.RightBound)
            locMin.LeftBound->WindDelta = -1;
        else
            locMin.LeftBound->WindDelta = 1;
        locMin.RightBound->WindDelta = -locMin.LeftBound->WindDelta;

        E = ProcessBound(locMin.LeftBound, leftBoundIsForward);
        // The first call stops in front of a skip edge; the second handles the skip edge and
        // whatever rises beyond it.
        if (E->OutIdx == Skip) E = ProcessBound(E, leftBoundIsForward);

        TEdge* E2 = ProcessBound(locMin.RightBound, !leftBoundIsForward);
        if (E2->OutIdx == Skip) E2 = ProcessBound(E2, !leftBoundIsForward);

        // A bound that begins with the skip edge does not take part, which leaves a minimum with
        // one side. InsertLocalMinimaIntoAEL handles either side being null.
        if (locMin.LeftBound->OutIdx == Skip)
            locMin.LeftBound = nullptr;
        else if (locMin.RightBound->OutIdx == Skip)
            locMin.RightBound = nullptr;
        InsertLocalMinima(locMin);
        // The search for the next minimum continues in the direction of Next, so it starts from
        // the end of whichever bound ran forward.
        if (!leftBoundIsForward) E = E2;
    }
    return true;
}

// True when at least one path was accepted. An exception from a later path leaves the earlier ones
// added.
bool ClipEngineBase::AddPaths(const Paths& ppg, PolyType polyType, bool closed) {
    bool result = false;
    for (const Path& p : ppg)
        if (AddPath(p, polyType, closed)) result = true;
    return result;
}

// Unlinks the edge and returns its successor. The object stays in the edge buffer, so the
// addresses of the other edges do not change.
TEdge* ClipEngineBase::RemoveEdge(TEdge* e) {
    e->Prev->Next = e->Next;
    e->Next->Prev = e->Prev;
    TEdge* result = e->Next;
    e->Prev = nullptr;
    return result;
}

// Both ends share one Y, so swapping X alone turns the edge around; Delta.Y and the horizontal
// marker in Dx stay correct.
void ClipEngineBase::ReverseHorizontal(TEdge& e) { std::swap(e.Top.X, e.Bot.X); }

// Seq records the order of insertion, which Reset uses to break ties between minima at the same Y
// and so make the sweep order repeatable.
void ClipEngineBase::InsertLocalMinima(LocalMinima lm) {
    lm.Seq = m_MinimaSeq++;
    m_MinimaList.push_back(lm);
    m_MinimaSorted = false;
}

// Advances a cursor instead of erasing, so the same minima serve the next Execute. It compares
// only the entry at the cursor, so the list must have been sorted by Reset. The pointer handed out
// is into the list and lasts until another path is added or Clear is called.
bool ClipEngineBase::PopLocalMinima(cInt Y, LocalMinima*& current) {
    if (m_CurrentLM < m_MinimaList.size() && m_MinimaList[m_CurrentLM].Y == Y) {
        current = &m_MinimaList[m_CurrentLM++];
        return true;
    }
    current = nullptr;
    return false;
}

// Forgets the paths but keeps the outer list of edge buffers for reuse. The minima point into
// those buffers, so both are emptied together. The full-range flag starts over as well.
void ClipEngineBase::Clear() {
    m_MinimaList.clear();
    m_CurrentLM = 0;
    m_MinimaSorted = true;
    for (size_t i = 0; i < m_edgeLists; ++i) m_edges[i].clear();
    m_edgeLists = 0;
    m_UseFullRange = false;
    m_HasOpenPaths = false;
    m_HasBounds = false;
    m_Bounds = IntRect{};
}

// Prepares the stored paths for a new sweep. Only the lowest edge of each bound is reset, because
// an edge higher up receives its Curr, OutIdx and winding values from UpdateEdgeIntoAEL when the
// sweep reaches it.
void ClipEngineBase::Reset() {
    if (!m_MinimaSorted) {
        // Highest Y first; among equal Y the minimum added last comes first.
        std::sort(m_MinimaList.begin(), m_MinimaList.end(), [](const LocalMinima& a, const LocalMinima& b) {
            if (a.Y != b.Y) return a.Y > b.Y;
            return a.Seq > b.Seq;
        });
        m_MinimaSorted = true;
    }
    m_CurrentLM = 0;
    if (m_MinimaList.empty()) return;
    m_Scanbeam.clear();
    for (const LocalMinima& lm : m_MinimaList) {
        // Each minimum's Y opens a scanbeam, so the sweep stops there and lets its bounds in.
        InsertScanbeam(lm.Y);
        if (TEdge* e = lm.LeftBound) {
            e->Curr = e->Bot;
            e->OutIdx = Unassigned;
        }
        if (TEdge* e = lm.RightBound) {
            e->Curr = e->Bot;
            e->OutIdx = Unassigned;
        }
    }
    m_ActiveEdges = nullptr;
}

// Starts from the first point of the first non-empty path, so no artificial extreme values enter
// the result. With no points at all a default IntRect is returned. Top is the smallest Y and
// bottom the largest.
IntRect ClipEngineBase::GetBounds(const Paths& paths) {
    size_t i = 0;
    const size_t cnt = paths.size();
    while (i < cnt && paths[i].empty()) i++;
    if (i == cnt) return IntRect{};
    IntRect result;
    result.left = paths[i][0].X;
    result.right = result.left;
    result.top = paths[i][0].Y;
    result.bottom = result.top;
    for (; i < cnt; i++)
        for (const IntPoint& p : paths[i]) {
            if (p.X < result.left)
                result.left = p.X;
            else if (p.X > result.right)
                result.right = p.X;
            if (p.Y < result.top)
                result.top = p.Y;
            else if (p.Y > result.bottom)
                result.bottom = p.Y;
        }
    return result;
}

// The standard heap functions keep the largest value in front, which suits a sweep from large Y to
// small. Duplicates may go in; PopScanbeam drops them.
void ClipEngineBase::InsertScanbeam(cInt Y) {
    m_Scanbeam.push_back(Y);
    std::push_heap(m_Scanbeam.begin(), m_Scanbeam.end());
}

// Removes the largest Y together with its repeats: from 10, 10, 7 it returns 10 and leaves 7. That
// way no beam has zero height. Returns false and leaves Y unchanged when nothing is queued.
bool ClipEngineBase::PopScanbeam(cInt& Y) {
    if (m_Scanbeam.empty()) return false;
    Y = m_Scanbeam.front();
    do {
        std::pop_heap(m_Scanbeam.begin(), m_Scanbeam.end());
        m_Scanbeam.pop_back();
    } while (!m_Scanbeam.empty() && Y == m_Scanbeam.front());
    return true;
}

// A new record's Idx is its position in m_PolyOuts. Merging later changes the Idx of the absorbed
// record, so a record found at its own Idx is one that has not been absorbed.
OutRec* ClipEngineBase::CreateOutRec() {
    OutRec* result = m_arena->records.New();
    result->Idx = Unassigned;
    m_PolyOuts.push_back(result);
    result->Idx = static_cast<int32_t>(m_PolyOuts.size()) - 1;
    return result;
}

OutPt* ClipEngineBase::NewOutPt() { return m_arena->points.New(); }

// Drops the record pointers and then resets both pools. Points and records from the finished run
// must not be used after this, which is why results are copied out first.
void ClipEngineBase::DisposeAllOutRecs() {
    m_PolyOuts.clear();
    m_arena->points.Reset();
    m_arena->records.Reset();
}

// Replaces e in the active list by the next edge of its bound, which inherits the output index,
// side and winding counts. Because e is a reference, the caller's own pointer moves to the new
// edge. Throws when the bound has ended.
void ClipEngineBase::UpdateEdgeIntoAEL(TEdge*& e) {
    if (e->NextInLML == nullptr) throw ClipException("UpdateEdgeIntoAEL: invalid call");
    TEdge* AelPrev = e->PrevInAEL;
    TEdge* AelNext = e->NextInAEL;
    e->NextInLML->OutIdx = e->OutIdx;
    if (AelPrev != nullptr)
        AelPrev->NextInAEL = e->NextInLML;
    else
        m_ActiveEdges = e->NextInLML;
    if (AelNext != nullptr) AelNext->PrevInAEL = e->NextInLML;
    e->NextInLML->Side = e->Side;
    e->NextInLML->WindDelta = e->WindDelta;
    e->NextInLML->WindCnt = e->WindCnt;
    e->NextInLML->WindCnt2 = e->WindCnt2;
    e = e->NextInLML;
    e->Curr = e->Bot;
    e->PrevInAEL = AelPrev;
    e->NextInAEL = AelNext;
    // A horizontal starts and ends at the current Y and is handled within this beam, so only other
    // edges announce a further stop at their top.
    if (!IsHorizontal(*e)) InsertScanbeam(e->Top.Y);
}

// Equal links can only mean that both are null, since no edge stands both before and after another
// in a linear list.
void ClipEngineBase::SwapPositionsInAEL(TEdge* edge1, TEdge* edge2) {
    // Either edge may already have left the list.
    if (edge1->NextInAEL == edge1->PrevInAEL || edge2->NextInAEL == edge2->PrevInAEL) return;
    SwapInList<&TEdge::NextInAEL, &TEdge::PrevInAEL>(edge1, edge2, m_ActiveEdges);
}

void ClipEngineBase::DeleteFromAEL(TEdge* e) { Unlink<&TEdge::NextInAEL, &TEdge::PrevInAEL>(e, m_ActiveEdges); }

// ---------------------------------------------------------------- engine

namespace {

// The same ratio as SetDx but in double, and taken between two output points. Equal Y gives the
// horizontal marker, whose large magnitude ranks as flatter than other slopes once fabs is
// applied.
double GetDx(const IntPoint& pt1, const IntPoint& pt2) {
    if (pt1.Y == pt2.Y) return ClipEngineBase::horizontal.ToDouble();
    return static_cast<double>(pt2.X - pt1.X) / static_cast<double>(pt2.Y - pt1.Y);
}

// Accepts the ends in either order and demands a real overlap: 0 to 5 and 5 to 9 only touch, so
// they do not count.
bool HorzSegmentsOverlap(cInt seg1a, cInt seg1b, cInt seg2a, cInt seg2b) {
    if (seg1a > seg1b) std::swap(seg1a, seg1b);
    if (seg2a > seg2b) std::swap(seg2a, seg2b);
    return seg1a < seg2b && seg2a < seg1b;
}

// Signed area by summing trapezoids along Next; null gives 0. The sign is the opposite of
// ClipEngine::Area for points listed in the same order: (0,0), (10,0), (10,10), (0,10) gives -100
// here and 100 there. BuildResult copies rings along Prev, so a finished path has the same sign in
// both.
double AreaOf(OutPt* op) {
    OutPt* opFirst = op;
    if (op == nullptr) return 0;
    double a = 0;
    do {
        a = a + static_cast<double>(op->Prev->Pt.X + op->Pt.X) * static_cast<double>(op->Prev->Pt.Y - op->Pt.Y);
        op = op->Next;
    } while (op != opFirst);
    return a * 0.5;
}

double AreaOf(const OutRec& outRec) { return AreaOf(outRec.Pts); }

// Decides which of two vertices at the same position is the real bottom of its ring. It compares
// how flat the edges on either side are, skipping repeated points, and the vertex with the flatter
// edge wins. Larger |Dx| means flatter.
bool FirstIsBottomPt(OutPt* btmPt1, OutPt* btmPt2) {
    OutPt* p = btmPt1->Prev;
    while (p->Pt == btmPt1->Pt && p != btmPt1) p = p->Prev;
    const double dx1p = std::fabs(GetDx(btmPt1->Pt, p->Pt));
    p = btmPt1->Next;
    while (p->Pt == btmPt1->Pt && p != btmPt1) p = p->Next;
    const double dx1n = std::fabs(GetDx(btmPt1->Pt, p->Pt));
    p = btmPt2->Prev;
    while (p->Pt == btmPt2->Pt && p != btmPt2) p = p->Prev;
    const double dx2p = std::fabs(GetDx(btmPt2->Pt, p->Pt));
    p = btmPt2->Next;
    while (p->Pt == btmPt2->Pt && p != btmPt2) p = p->Next;
    const double dx2n = std::fabs(GetDx(btmPt2->Pt, p->Pt));
    if (std::max(dx1p, dx1n) == std::max(dx2p, dx2n) && std::min(dx1p, dx1n) == std::min(dx2p, dx2n))
        return AreaOf(btmPt1) > 0;  // otherwise identical: use orientation
    return (dx1p >= dx2p && dx1p >= dx2n) || (dx1n >= dx2p && dx1n >= dx2n);
}

// Finds the vertex with the largest Y and, among those, the smallest X. A ring may pass through
// that position more than once; non-adjacent repeats are remembered in dups and settled afterwards
// with FirstIsBottomPt.
OutPt* GetBottomPt(OutPt* pp) {
    OutPt* dups = nullptr;
    OutPt* p = pp->Next;
    while (p != pp) {
        if (p->Pt.Y > pp->Pt.Y) {
            pp = p;
            dups = nullptr;
        } else if (p->Pt.Y == pp->Pt.Y && p->Pt.X <= pp->Pt.X) {
            if (p->Pt.X < pp->Pt.X) {
                dups = nullptr;
                pp = p;
            } else if (p->Next != pp && p->Prev != pp) {
                dups = p;
            }
        }
        p = p->Next;
    }
    if (dups != nullptr) {
        // At least two vertices sit at the bottom point.
        while (dups != p) {
            if (!FirstIsBottomPt(p, dups)) pp = dups;
            dups = dups->Next;
            while (dups->Pt != pp->Pt) dups = dups->Next;
        }
    }
    return pp;
}

// Follows the FirstLeft chain of outRec1 and returns true when outRec2 is one of its containers.
// The chain ends at null, so the loop relies on FirstLeft links forming no cycle.
bool OutRec1RightOfOutRec2(OutRec* outRec1, OutRec* outRec2) {
    do {
        outRec1 = outRec1->FirstLeft;
        if (outRec1 == outRec2) return true;
    } while (outRec1 != nullptr);
    return false;
}

// Swaps Next and Prev in each point, which reverses the ring while pp stays its starting point.
// The old Next is saved first, since it is needed to move on.
void ReversePolyPtLinks(OutPt* pp) {
    if (pp == nullptr) return;
    OutPt* pp1 = pp;
    do {
        OutPt* pp2 = pp1->Next;
        pp1->Next = pp1->Prev;
        pp1->Prev = pp2;
        pp1 = pp2;
    } while (pp1 != pp);
}

void SwapSides(TEdge& edge1, TEdge& edge2) { std::swap(edge1.Side, edge2.Side); }
void SwapPolyIndexes(TEdge& edge1, TEdge& edge2) { std::swap(edge1.OutIdx, edge2.OutIdx); }

TEdge* GetNextInAEL(TEdge* e, Direction dir) { return dir == dLeftToRight ? e->NextInAEL : e->PrevInAEL; }

// Gives the horizontal's extent as Left <= Right whatever way it runs. A horizontal of zero length
// is reported as running right to left.
void GetHorzDirection(const TEdge& HorzEdge, Direction& Dir, cInt& Left, cInt& Right) {
    if (HorzEdge.Bot.X < HorzEdge.Top.X) {
        Left = HorzEdge.Bot.X;
        Right = HorzEdge.Top.X;
        Dir = dLeftToRight;
    } else {
        Left = HorzEdge.Top.X;
        Right = HorzEdge.Bot.X;
        Dir = dRightToLeft;
    }
}

// An edge whose Top is at Y and whose bound does not continue is a local maximum; with a
// continuation it is an intermediate vertex, as tested below. Only this test accepts null.
bool IsMaxima(const TEdge* e, cInt Y) { return e != nullptr && e->Top.Y == Y && e->NextInLML == nullptr; }
bool IsIntermediate(const TEdge* e, cInt Y) { return e->Top.Y == Y && e->NextInLML != nullptr; }

// The partner is the ring neighbour that shares the Top point and also ends its bound. An open
// path can end without one, and null is returned then.
TEdge* GetMaximaPair(TEdge* e) {
    if (e->Next->Top == e->Top && e->Next->NextInLML == nullptr) return e->Next;
    if (e->Prev->Top == e->Top && e->Prev->NextInLML == nullptr) return e->Prev;
    return nullptr;
}

TEdge* GetMaximaPairEx(TEdge* e) {
    // As GetMaximaPair, but none when the pair is not in the AEL (or is a skip edge).
    TEdge* result = GetMaximaPair(e);
    if (result == nullptr || result->OutIdx == ClipEngineBase::Skip ||
        (result->NextInAEL == result->PrevInAEL && result->Delta.Y != 0))
        return nullptr;
    return result;
}

bool EdgesAdjacent(const TEdge* e1, const TEdge* e2) { return e1->NextInSEL == e2 || e1->PrevInSEL == e2; }

int PointCount(OutPt* pts) {
    if (pts == nullptr) return 0;
    int result = 0;
    OutPt* p = pts;
    do {
        result++;
        p = p->Next;
    } while (p != pts);
    return result;
}

// Takes each segment's ends in any order and returns the common stretch. For 0 to 10 and 15 to 5
// it yields Left 5 and Right 10. Segments that merely touch give Left == Right and so false.
bool GetOverlap(cInt a1, cInt a2, cInt b1, cInt b2, cInt& Left, cInt& Right) {
    if (a1 < a2) {
        if (b1 < b2) {
            Left = std::max(a1, b1);
            Right = std::min(a2, b2);
        } else {
            Left = std::max(a1, b2);
            Right = std::min(a2, b1);
        }
    } else {
        if (b1 < b2) {
            Left = std::max(a2, b1);
            Right = std::min(a1, b2);
        } else {
            Left = std::max(a2, b2);
            Right = std::min(a1, b1);
        }
    }
    return Left < Right;
}

// 0 outside, 1 inside, -1 on the boundary; walks an output ring.
int PointInRing(const IntPoint& pt, OutPt* op) {
    // Toggles for each ring edge that crosses the horizontal line through pt to its right, so an
    // odd number of crossings means inside.
    int result = 0;
    OutPt* startOp = op;
    const cInt ptx = pt.X, pty = pt.Y;
    cInt poly0x = op->Pt.X, poly0y = op->Pt.Y;
    do {
        op = op->Next;
        const cInt poly1x = op->Pt.X, poly1y = op->Pt.Y;
        if (poly1y == pty) {
            if (poly1x == ptx || (poly0y == pty && ((poly1x > ptx) == (poly0x < ptx)))) return -1;
        }
        // An end with Y equal to pty counts as not less, so a vertex lying exactly on the line is
        // counted for one of two edges that pass through it and not for both.
        if ((poly0y < pty) != (poly1y < pty)) {
            if (poly0x >= ptx) {
                if (poly1x > ptx) {
                    result = 1 - result;
                } else {
                    // The sign of this cross product tells on which side of the edge pt lies, and
                    // zero means on it. It is needed only when the ends lie on different sides of
                    // pt in X; with both ends to the right the crossing is certain.
                    const double d = static_cast<double>(poly0x - ptx) * static_cast<double>(poly1y - pty) -
                                     static_cast<double>(poly1x - ptx) * static_cast<double>(poly0y - pty);
                    if (d == 0) return -1;
                    if ((d > 0) == (poly1y > poly0y)) result = 1 - result;
                }
            } else if (poly1x > ptx) {
                const double d = static_cast<double>(poly0x - ptx) * static_cast<double>(poly1y - pty) -
                                 static_cast<double>(poly1x - ptx) * static_cast<double>(poly0y - pty);
                if (d == 0) return -1;
                if ((d > 0) == (poly1y > poly0y)) result = 1 - result;
            }
        }
        poly0x = poly1x;
        poly0y = poly1y;
    } while (startOp != op);
    return result;
}

// Uses the first vertex of ring 1 that is not on the boundary of ring 2 as the answer for the
// whole ring. That holds as long as the rings touch but do not cross. When all vertices lie on the
// boundary, ring 1 counts as contained.
bool Poly2ContainsPoly1(OutPt* outPt1, OutPt* outPt2) {
    OutPt* op = outPt1;
    do {
        const int res = PointInRing(op->Pt, outPt2);
        if (res >= 0) return res > 0;
        op = op->Next;
    } while (op != outPt1);
    return true;
}

// Skips containers whose ring was merged into another or dropped. An absorbed record points
// through FirstLeft at the record that took its ring, so the walk ends at a live container or
// null.
OutRec* ParseFirstLeft(OutRec* FirstLeft) {
    while (FirstLeft != nullptr && FirstLeft->Pts == nullptr) FirstLeft = FirstLeft->FirstLeft;
    return FirstLeft;
}

// After a split, the moved points still carry the old record's index. JoinCommonEdges finds the
// record of a pending join through this index, so it must be refreshed before the next join is
// handled.
void UpdateOutPtIdxs(OutRec& outrec) {
    OutPt* op = outrec.Pts;
    do {
        op->Idx = outrec.Idx;
        op = op->Prev;
    } while (op != outrec.Pts);
}

}  // namespace

// The options are bit flags and can be combined in InitOptions. PreserveCollinear already affects
// AddPath, so it must be set before paths are added.
ClipEngine::ClipEngine(int32_t InitOptions) {
    m_ReverseSolution = (ioReverseSolution & InitOptions) != 0;
    m_StrictlySimple = (ioStrictlySimple & InitOptions) != 0;
    m_PreserveCollinear = (ioPreserveCollinear & InitOptions) != 0;
}

// Rounds to the nearest integer with halves going to the even neighbour. The shift takes the floor
// and the low 32 bits are the fraction: 2.5 becomes 2, 3.5 becomes 4, and -2.5 has floor -3 with
// fraction one half and becomes -2.
cInt ClipEngine::Round(Fixed value) {
    const int64_t raw = value.RawValue();
    const int64_t whole = raw >> 32;
    const uint32_t frac = static_cast<uint32_t>(static_cast<uint64_t>(raw) & 0xFFFFFFFFu);
    if (frac < 0x80000000u) return whole;
    if (frac > 0x80000000u) return whole + 1;
    return (whole & 1) == 0 ? whole : whole + 1;
}

// X of the edge at a given Y. At the top it returns the stored end point, free of rounding, so
// edges sharing a vertex agree there exactly. With Bot (0,10), Top (5,0) and Dx -0.5, Y 4 gives 0
// + Round(-0.5 * -6) = 3.
cInt ClipEngine::TopX(const TEdge& edge, cInt currentY) {
    if (currentY == edge.Top.Y) return edge.Top.X;
    return edge.Bot.X + Round(edge.Dx * Fixed(currentY - edge.Bot.Y));
}

// Solves for the crossing in Fixed and rounds it to integers, then moves the point back into the
// range both edges cover, because rounding may push it slightly outside. Curr.Y is taken as the
// lower limit of the current beam.
void ClipEngine::IntersectPoint(const TEdge& edge1, const TEdge& edge2, IntPoint& ip) {
    ip = IntPoint();
    // Parallel edges have no single crossing, so the point on edge1 at the bottom of the beam is
    // used.
    if (edge1.Dx == edge2.Dx) {
        ip.Y = edge1.Curr.Y;
        ip.X = TopX(edge1, ip.Y);
        return;
    }
    // A vertical edge has the same X everywhere, so X is taken exactly and only Y is computed,
    // from the other edge's line written as Y = X / Dx + b.
    if (edge1.Delta.X == 0) {
        ip.X = edge1.Bot.X;
        if (IsHorizontal(edge2)) {
            ip.Y = edge2.Bot.Y;
        } else {
            const Fixed b2 = Fixed(edge2.Bot.Y) - Fixed(edge2.Bot.X) / edge2.Dx;
            ip.Y = Round(Fixed(ip.X) / edge2.Dx + b2);
        }
    } else if (edge2.Delta.X == 0) {
        ip.X = edge2.Bot.X;
        if (IsHorizontal(edge1)) {
            ip.Y = edge1.Bot.Y;
        } else {
            const Fixed b1 = Fixed(edge1.Bot.Y) - Fixed(edge1.Bot.X) / edge1.Dx;
            ip.Y = Round(Fixed(ip.X) / edge1.Dx + b1);
        }
    } else {
        // Both lines are written as X = Dx * Y + b. Edge1 from (0,10) with Dx -1 has b1 = 10,
        // edge2 from (10,10) with Dx 1 has b2 = 0, so q = (0 - 10) / (-1 - 1) = 5 and X = -1 * 5 +
        // 10 = 5.
        const Fixed b1 = Fixed(edge1.Bot.X) - Fixed(edge1.Bot.Y) * edge1.Dx;
        const Fixed b2 = Fixed(edge2.Bot.X) - Fixed(edge2.Bot.Y) * edge2.Dx;
        const Fixed q = (b2 - b1) / (edge1.Dx - edge2.Dx);
        ip.Y = Round(q);
        // X is taken from the steeper edge, the one with the smaller |Dx|, because an error in q
        // is multiplied by Dx.
        if (Abs(edge1.Dx) < Abs(edge2.Dx))
            ip.X = Round(edge1.Dx * q + b1);
        else
            ip.X = Round(edge2.Dx * q + b2);
    }
    // The point must not lie above the top of either edge. It is moved down to the lower of the
    // two tops, which has the larger Y.
    if (ip.Y < edge1.Top.Y || ip.Y < edge2.Top.Y) {
        ip.Y = edge1.Top.Y > edge2.Top.Y ? edge1.Top.Y : edge2.Top.Y;
        ip.X = Abs(edge1.Dx) < Abs(edge2.Dx) ? TopX(edge1, ip.Y) : TopX(edge2, ip.Y);
    }
    // Never below the current scan line.
    if (ip.Y > edge1.Curr.Y) {
        ip.Y = edge1.Curr.Y;
        ip.X = Abs(edge1.Dx) > Abs(edge2.Dx) ? TopX(edge2, ip.Y) : TopX(edge1, ip.Y);
    }
}

bool ClipEngine::Execute(ClipType clipType, Paths& solution, PolyFillType FillType) {
    return Execute(clipType, solution, FillType, FillType);
}

bool ClipEngine::Execute(ClipType clipType, PolyTree& polytree, PolyFillType FillType) {
    return Execute(clipType, polytree, FillType, FillType);
}

// Returns false if a run is already in progress. Open paths make it throw before solution is
// touched; after that point its previous contents are gone, even when the run fails.
bool ClipEngine::Execute(ClipType clipType, Paths& solution, PolyFillType subjFillType, PolyFillType clipFillType) {
    if (m_ExecuteLocked) return false;
    if (m_HasOpenPaths) throw ClipException("Error: PolyTree struct is needed for open path clipping.");
    // The caller's paths become spares: emptied, their storage kept for the result.
    while (!solution.empty()) {
        m_SpareResults.push_back(std::move(solution.back()));
        solution.pop_back();
    }
    return ExecuteLocked(clipType, subjFillType, clipFillType, false, [&] { BuildResult(solution); });
}

// The variant for open paths as well as closed ones. The tree is cleared inside BuildResult2, so a
// run that returns false leaves the old tree in place.
bool ClipEngine::Execute(ClipType clipType, PolyTree& polytree, PolyFillType subjFillType, PolyFillType clipFillType) {
    if (m_ExecuteLocked) return false;
    return ExecuteLocked(clipType, subjFillType, clipFillType, true, [&] { BuildResult2(polytree); });
}

// Shared body of both Execute forms. The build step runs only on success, and before Release
// returns the points to the pool, so it has to copy what it needs.
template <class Build>
bool ClipEngine::ExecuteLocked(ClipType clipType, PolyFillType subjFillType, PolyFillType clipFillType, bool tree,
                               Build&& build) {
    // The output records go and the lock opens however the run ends.
    struct Release {
        ClipEngine* self;
        ~Release() {
            self->DisposeAllPolyPts();
            self->m_ExecuteLocked = false;
        }
    };
    m_ExecuteLocked = true;
    Release release{this};
    m_SubjFillType = subjFillType;
    m_ClipFillType = clipFillType;
    m_ClipType = clipType;
    m_UsingPolyTree = tree;
    const bool succeeded = ExecuteInternal();
    if (succeeded) build();
    return succeeded;
}

// Walks outward until it finds a container that still has points and has the opposite hole state,
// since an outer contour can sit directly only in a hole and a hole only in an outer contour. May
// end at null, making the contour outermost.
void ClipEngine::FixHoleLinkage(OutRec* outRec) {
    // Outermost, or already pointing at the right container.
    if (outRec->FirstLeft == nullptr ||
        (outRec->IsHole != outRec->FirstLeft->IsHole && outRec->FirstLeft->Pts != nullptr))
        return;
    OutRec* orfl = outRec->FirstLeft;
    while (orfl != nullptr && (orfl->IsHole == outRec->IsHole || orfl->Pts == nullptr)) orfl = orfl->FirstLeft;
    outRec->FirstLeft = orfl;
}

// Runs the sweep and then the clean-up. Returns false when there is nothing to sweep or when the
// crossings in a beam cannot be put into a valid order.
bool ClipEngine::ExecuteInternal() {
    // Joins hold pointers to points in the pool, so they are cleared on every way out, exceptions
    // included.
    struct ClearJoins {
        ClipEngine* self;
        ~ClearJoins() {
            self->m_Joins.clear();
            self->m_GhostJoins.clear();
        }
    } clearJoins{this};

    Reset();
    m_SortedEdges = nullptr;
    m_Maxima.clear();

    cInt botY, topY;
    if (!PopScanbeam(botY)) return false;
    InsertLocalMinimaIntoAEL(botY);
    // Each round covers the strip from botY up to topY: horizontals at the bottom, crossings
    // inside, edge ends at the top, and then the minima that start at the top. That order keeps
    // the active list sorted by X whenever new edges are inserted.
    while (PopScanbeam(topY) || LocalMinimaPending()) {
        ProcessHorizontals();
        // Ghost joins made by horizontals at the top of one beam are still needed when the minima
        // at that same Y are inserted. They are dropped here, once the sweep is about to leave
        // that Y.
        m_GhostJoins.clear();
        if (!ProcessIntersections(topY)) return false;
        ProcessEdgesAtTopOfScanbeam(topY);
        botY = topY;
        InsertLocalMinimaIntoAEL(botY);
    }

    for (OutRec* outRec : m_PolyOuts) {
        if (outRec->Pts == nullptr || outRec->IsOpen) continue;
        // Gives outer rings a positive AreaOf and holes a negative one, or the reverse when
        // m_ReverseSolution is set. An outer ring with negative area compares false == false and
        // is turned round.
        if ((outRec->IsHole ^ m_ReverseSolution) == (AreaOf(*outRec) > 0)) ReversePolyPtLinks(outRec->Pts);
    }

    // Joins must come before the fix-up below, because they refer to individual points that the
    // fix-up may unlink.
    JoinCommonEdges();

    for (OutRec* outRec : m_PolyOuts) {
        if (outRec->Pts == nullptr) continue;
        if (outRec->IsOpen)
            FixupOutPolyline(outRec);
        else
            FixupOutPolygon(outRec);
    }

    if (m_StrictlySimple) DoSimplePolygons();
    return true;
}

void ClipEngine::DisposeAllPolyPts() { DisposeAllOutRecs(); }

void ClipEngine::AddJoin(OutPt* Op1, OutPt* Op2, const IntPoint& OffPt) { m_Joins.push_back(Join{Op1, Op2, OffPt}); }

// Records half a join: a point on an output horizontal with no partner yet.
// InsertLocalMinimaIntoAEL supplies the partner if a minimum starts along that horizontal.
void ClipEngine::AddGhostJoin(OutPt* Op, const IntPoint& OffPt) { m_GhostJoins.push_back(Join{Op, nullptr, OffPt}); }

// Brings in all minima at botY. Their bounds are placed by X, given winding counts, and start
// output where they lie on the result's boundary. Minima with a null side come from open paths.
void ClipEngine::InsertLocalMinimaIntoAEL(cInt botY) {
    LocalMinima* lm;
    while (PopLocalMinima(botY, lm)) {
        TEdge* lb = lm->LeftBound;
        TEdge* rb = lm->RightBound;
        OutPt* Op1 = nullptr;
        if (lb == nullptr) {
            InsertEdgeIntoAEL(rb, nullptr);
            SetWindingCount(*rb);
            if (IsContributing(*rb)) Op1 = AddOutPt(rb, rb->Bot);
        } else if (rb == nullptr) {
            InsertEdgeIntoAEL(lb, nullptr);
            SetWindingCount(*lb);
            if (IsContributing(*lb)) Op1 = AddOutPt(lb, lb->Bot);
            InsertScanbeam(lb->Top.Y);
        } else {
            InsertEdgeIntoAEL(lb, nullptr);
            // The search for rb's place starts at lb, so rb always lands to its right, even where
            // both have equal X.
            InsertEdgeIntoAEL(rb, lb);
            SetWindingCount(*lb);
            // Both bounds leave the same vertex, so they separate the same regions and the counts
            // of lb serve for rb.
            rb->WindCnt = lb->WindCnt;
            rb->WindCnt2 = lb->WindCnt2;
            if (IsContributing(*lb)) Op1 = AddLocalMinPoly(lb, rb, lb->Bot);
            InsertScanbeam(lb->Top.Y);
        }

        if (rb != nullptr) {
            if (IsHorizontal(*rb)) {
                // A horizontal rb ends at the current Y, so the next stop comes from the edge
                // above it. The horizontal itself waits in the SEL for ProcessHorizontals.
                if (rb->NextInLML != nullptr) InsertScanbeam(rb->NextInLML->Top.Y);
                AddEdgeToSEL(rb);
            } else {
                InsertScanbeam(rb->Top.Y);
            }
        }

        if (lb == nullptr || rb == nullptr) continue;

        // Output sharing an edge with a horizontal rb will need joining.
        if (Op1 != nullptr && IsHorizontal(*rb) && !m_GhostJoins.empty() && rb->WindDelta != 0) {
            for (const Join& j : m_GhostJoins) {
                // A new horizontal that overlaps one already in the output shares part of an edge
                // with it, so the ghost join becomes a real join.
                if (HorzSegmentsOverlap(j.OutPt1->Pt.X, j.OffPt.X, rb->Bot.X, rb->Top.X))
                    AddJoin(j.OutPt1, Op1, j.OffPt);
            }
        }

        // The active edge directly to the left passes through the same point in the same
        // direction, so both outputs will run along one line. Adding a point to each gives
        // JoinCommonEdges a place to connect them.
        if (lb->OutIdx >= 0 && lb->PrevInAEL != nullptr && lb->PrevInAEL->Curr.X == lb->Bot.X &&
            lb->PrevInAEL->OutIdx >= 0 &&
            SlopesEqual(lb->PrevInAEL->Curr, lb->PrevInAEL->Top, lb->Curr, lb->Top, m_UseFullRange) &&
            lb->WindDelta != 0 && lb->PrevInAEL->WindDelta != 0) {
            OutPt* Op2 = AddOutPt(lb->PrevInAEL, lb->Bot);
            AddJoin(Op1, Op2, lb->Top);
        }

        // Other edges already stood between the places of lb and rb. Treating rb as crossing each
        // of them brings their winding counts and output up to date, because rb was given lb's
        // counts without regard to them.
        if (lb->NextInAEL != rb) {
            if (rb->OutIdx >= 0 && rb->PrevInAEL->OutIdx >= 0 &&
                SlopesEqual(rb->PrevInAEL->Curr, rb->PrevInAEL->Top, rb->Curr, rb->Top, m_UseFullRange) &&
                rb->WindDelta != 0 && rb->PrevInAEL->WindDelta != 0) {
                OutPt* Op2 = AddOutPt(rb->PrevInAEL, rb->Bot);
                AddJoin(Op1, Op2, rb->Top);
            }
            TEdge* e = lb->NextInAEL;
            if (e != nullptr)
                while (e != rb) {
                    // IntersectEdges takes the edge that is right above the point first.
                    IntersectEdges(rb, e, lb->Curr);
                    e = e->NextInAEL;
                }
        }
    }
}

// Keeps the active list ordered by X at the current Y, with ties decided by direction. A startEdge
// limits the search to places after it and rules out insertion at the front.
void ClipEngine::InsertEdgeIntoAEL(TEdge* edge, TEdge* startEdge) {
    if (m_ActiveEdges == nullptr) {
        edge->PrevInAEL = nullptr;
        edge->NextInAEL = nullptr;
        m_ActiveEdges = edge;
    } else if (startEdge == nullptr && E2InsertsBeforeE1(*m_ActiveEdges, *edge)) {
        edge->PrevInAEL = nullptr;
        edge->NextInAEL = m_ActiveEdges;
        m_ActiveEdges->PrevInAEL = edge;
        m_ActiveEdges = edge;
    } else {
        if (startEdge == nullptr) startEdge = m_ActiveEdges;
        while (startEdge->NextInAEL != nullptr && !E2InsertsBeforeE1(*startEdge->NextInAEL, *edge))
            startEdge = startEdge->NextInAEL;
        edge->NextInAEL = startEdge->NextInAEL;
        if (startEdge->NextInAEL != nullptr) startEdge->NextInAEL->PrevInAEL = edge;
        edge->PrevInAEL = startEdge;
        startEdge->NextInAEL = edge;
    }
}

// With equal X the edges are compared at the lower of their two tops, the last Y that both reach.
// The one further left there goes first.
bool ClipEngine::E2InsertsBeforeE1(const TEdge& e1, const TEdge& e2) {
    if (e2.Curr.X == e1.Curr.X) {
        if (e2.Top.Y > e1.Top.Y) return e2.Top.X < TopX(e1, e2.Top.Y);
        return e1.Top.X > TopX(e2, e1.Top.Y);
    }
    return e2.Curr.X < e1.Curr.X;
}

bool ClipEngine::IsEvenOddFillType(const TEdge& edge) const {
    return (edge.PolyTyp == ptSubject ? m_SubjFillType : m_ClipFillType) == pftEvenOdd;
}

// Looks up the fill rule of the opposite path type, the one that governs WindCnt2.
bool ClipEngine::IsEvenOddAltFillType(const TEdge& edge) const {
    return (edge.PolyTyp == ptSubject ? m_ClipFillType : m_SubjFillType) == pftEvenOdd;
}

// Decides whether the edge is part of the result's outline. It must first bound the filled area of
// its own type, then lie on the proper side of the other type's filled area for the chosen
// operation.
bool ClipEngine::IsContributing(const TEdge& edge) const {
    PolyFillType pft, pft2;
    if (edge.PolyTyp == ptSubject) {
        pft = m_SubjFillType;
        pft2 = m_ClipFillType;
    } else {
        pft = m_ClipFillType;
        pft2 = m_SubjFillType;
    }

    switch (pft) {
        case pftEvenOdd:
            // An open path needs its own winding count of one.
            if (edge.WindDelta == 0 && edge.WindCnt != 1) return false;
            break;
        case pftNonZero:
            // Under this rule the filled area begins where the count goes from 0 to 1 or -1. An
            // edge with count 2 lies wholly within filled area and bounds nothing.
            if (std::abs(edge.WindCnt) != 1) return false;
            break;
        case pftPositive:
            if (edge.WindCnt != 1) return false;
            break;
        default:
            if (edge.WindCnt != -1) return false;
    }

    // Outside the other type (union, subject of difference, open xor).
    auto outsideOther = [&] {
        switch (pft2) {
            case pftEvenOdd:
            case pftNonZero: return edge.WindCnt2 == 0;
            case pftPositive: return edge.WindCnt2 <= 0;
            default: return edge.WindCnt2 >= 0;
        }
    };
    auto insideOther = [&] {
        switch (pft2) {
            case pftEvenOdd:
            case pftNonZero: return edge.WindCnt2 != 0;
            case pftPositive: return edge.WindCnt2 > 0;
            default: return edge.WindCnt2 < 0;
        }
    };

    // Intersection keeps edges inside the other type, union those outside. Difference keeps
    // subject edges outside the clip and clip edges inside the subject, since the latter become
    // the cut boundary.
    switch (m_ClipType) {
        case ctIntersection: return insideOther();
        case ctUnion: return outsideOther();
        case ctDifference: return edge.PolyTyp == ptSubject ? outsideOther() : insideOther();
        case ctXor:
            if (edge.WindDelta == 0) return outsideOther();  // xor always contributes unless open
            return true;
    }
    return true;
}

// WindCnt is the winding of the edge's own type, taken from the side where its magnitude is
// larger; WindCnt2 is the winding of the other type around the edge. Both are derived from the
// edges to the left, so the edge has to be in the active list already.
void ClipEngine::SetWindingCount(TEdge& edge) {
    TEdge* e = edge.PrevInAEL;
    // The nearest edge of the same poly type before this one.
    while (e != nullptr && (e->PolyTyp != edge.PolyTyp || e->WindDelta == 0)) e = e->PrevInAEL;
    if (e == nullptr) {
        const PolyFillType pft = edge.PolyTyp == ptSubject ? m_SubjFillType : m_ClipFillType;
        if (edge.WindDelta == 0)
            edge.WindCnt = pft == pftNegative ? -1 : 1;
        else
            edge.WindCnt = edge.WindDelta;
        edge.WindCnt2 = 0;
        e = m_ActiveEdges;  // ready to count WindCnt2
    } else if (edge.WindDelta == 0 && m_ClipType != ctUnion) {
        // Outside of union an open edge is given a count of 1, so that the test against the other
        // type alone decides whether it contributes.
        edge.WindCnt = 1;
        edge.WindCnt2 = e->WindCnt2;
        e = e->NextInAEL;
    } else if (IsEvenOddFillType(edge)) {
        if (edge.WindDelta == 0) {
            // Inside a subject polygon?
            bool Inside = true;
            // Parity of the closed edges of the same type to the left; the flag starts at true
            // because it already accounts for e.
            for (TEdge* e2 = e->PrevInAEL; e2 != nullptr; e2 = e2->PrevInAEL)
                if (e2->PolyTyp == e->PolyTyp && e2->WindDelta != 0) Inside = !Inside;
            edge.WindCnt = Inside ? 0 : 1;
        } else {
            edge.WindCnt = edge.WindDelta;
        }
        edge.WindCnt2 = e->WindCnt2;
        e = e->NextInAEL;
    } else {
        // Four edges with deltas +1, +1, -1, -1 get counts 1, 2, 2, 1. The second adds to the
        // first, the third turns back and keeps 2, and the fourth finds 2 * -1 < 0, so it lies
        // outside the third and gets 2 - 1 = 1.
        if (e->WindCnt * e->WindDelta < 0) {
            // The previous edge takes the count toward zero: outside it.
            if (std::abs(e->WindCnt) > 1) {
                // Outside it but still inside another: reversing keeps the count.
                if (e->WindDelta * edge.WindDelta < 0)
                    edge.WindCnt = e->WindCnt;
                else
                    edge.WindCnt = e->WindCnt + edge.WindDelta;
            } else {
                edge.WindCnt = edge.WindDelta == 0 ? 1 : edge.WindDelta;
            }
        } else {
            // Inside the previous polygon.
            if (edge.WindDelta == 0)
                edge.WindCnt = e->WindCnt < 0 ? e->WindCnt - 1 : e->WindCnt + 1;
            else if (e->WindDelta * edge.WindDelta < 0)
                edge.WindCnt = e->WindCnt;
            else
                edge.WindCnt = e->WindCnt + edge.WindDelta;
        }
        edge.WindCnt2 = e->WindCnt2;
        e = e->NextInAEL;
    }

    // Between e and this edge there are no closed edges of the same type, so the remaining walk
    // only meets the other type and open edges. The other type toggles between 0 and 1 under
    // even-odd and is summed otherwise; open edges change nothing.
    if (IsEvenOddAltFillType(edge)) {
        while (e != &edge) {
            if (e->WindDelta != 0) edge.WindCnt2 = edge.WindCnt2 == 0 ? 1 : 0;
            e = e->NextInAEL;
        }
    } else {
        while (e != &edge) {
            edge.WindCnt2 += e->WindDelta;
            e = e->NextInAEL;
        }
    }
}

void ClipEngine::AddEdgeToSEL(TEdge* edge) {
    // The sorted list doubles as a stack of horizontals: new ones go in front.
    if (m_SortedEdges == nullptr) {
        m_SortedEdges = edge;
        edge->PrevInSEL = nullptr;
        edge->NextInSEL = nullptr;
    } else {
        edge->NextInSEL = m_SortedEdges;
        edge->PrevInSEL = nullptr;
        m_SortedEdges->PrevInSEL = edge;
        m_SortedEdges = edge;
    }
}

// Takes the front edge and clears its links, so the edge counts as outside the list if another
// function tests it.
bool ClipEngine::PopEdgeFromSEL(TEdge*& e) {
    e = m_SortedEdges;
    if (e == nullptr) return false;
    TEdge* oldE = e;
    m_SortedEdges = e->NextInSEL;
    if (m_SortedEdges != nullptr) m_SortedEdges->PrevInSEL = nullptr;
    oldE->NextInSEL = nullptr;
    oldE->PrevInSEL = nullptr;
    return true;
}

// Overwrites the sorted list, so it may only run when no horizontals are waiting in it. The
// crossings are handled right after ProcessHorizontals has emptied the list.
void ClipEngine::CopyAELToSEL() {
    TEdge* e = m_ActiveEdges;
    m_SortedEdges = e;
    while (e != nullptr) {
        e->PrevInSEL = e->PrevInAEL;
        e->NextInSEL = e->NextInAEL;
        e = e->NextInAEL;
    }
}

// Does nothing if either edge is outside the list, which its two null links show.
void ClipEngine::SwapPositionsInSEL(TEdge* edge1, TEdge* edge2) {
    if (edge1->NextInSEL == nullptr && edge1->PrevInSEL == nullptr) return;
    if (edge2->NextInSEL == nullptr && edge2->PrevInSEL == nullptr) return;
    SwapInList<&TEdge::NextInSEL, &TEdge::PrevInSEL>(edge1, edge2, m_SortedEdges);
}

void ClipEngine::DeleteFromSEL(TEdge* e) { Unlink<&TEdge::NextInSEL, &TEdge::PrevInSEL>(e, m_SortedEdges); }

// Ends two edges at a common top. If both belong to the same record the ring is complete and they
// let go of it; otherwise two partial rings meet and the one with the higher index is appended to
// the other.
void ClipEngine::AddLocalMaxPoly(TEdge* e1, TEdge* e2, const IntPoint& pt) {
    AddOutPt(e1, pt);
    // An open edge writes its own end point, since a closed partner's point would not belong to
    // its line.
    if (e2->WindDelta == 0) AddOutPt(e2, pt);
    if (e1->OutIdx == e2->OutIdx) {
        e1->OutIdx = Unassigned;
        e2->OutIdx = Unassigned;
    } else if (e1->OutIdx < e2->OutIdx) {
        AppendPolygon(e1, e2);
    } else {
        AppendPolygon(e2, e1);
    }
}

// Starts a new ring at pt and gives both edges the same output index, one for its left side and
// one for its right. The returned point may be used for joins by the caller.
OutPt* ClipEngine::AddLocalMinPoly(TEdge* e1, TEdge* e2, const IntPoint& pt) {
    OutPt* result;
    TEdge* e;
    TEdge* prevE;
    // The larger Dx marks the edge that goes left above pt. A horizontal e2 is always taken as the
    // right side.
    if (IsHorizontal(*e2) || e1->Dx > e2->Dx) {
        result = AddOutPt(e1, pt);
        e2->OutIdx = e1->OutIdx;
        e1->Side = esLeft;
        e2->Side = esRight;
        e = e1;
        prevE = e->PrevInAEL == e2 ? e2->PrevInAEL : e->PrevInAEL;
    } else {
        result = AddOutPt(e2, pt);
        e1->OutIdx = e2->OutIdx;
        e1->Side = esRight;
        e2->Side = esLeft;
        e = e2;
        prevE = e->PrevInAEL == e1 ? e1->PrevInAEL : e->PrevInAEL;
    }

    // If the edge just left of the new pair runs along the same line and has output, the two
    // results share an edge. TopX gives both positions at pt.Y, and equal X with equal slope
    // confirms it.
    if (prevE != nullptr && prevE->OutIdx >= 0 && prevE->Top.Y < pt.Y && e->Top.Y < pt.Y) {
        const cInt xPrev = TopX(*prevE, pt.Y);
        const cInt xE = TopX(*e, pt.Y);
        if (xPrev == xE && e->WindDelta != 0 && prevE->WindDelta != 0 &&
            SlopesEqual(IntPoint(xPrev, pt.Y), prevE->Top, IntPoint(xE, pt.Y), e->Top, m_UseFullRange)) {
            OutPt* outPt = AddOutPt(prevE, pt);
            AddJoin(result, outPt, e->Top);
        }
    }
    return result;
}

// Adds a vertex to the edge's ring and returns it, starting a record when the edge has no output
// yet. Left edges extend the front and right edges the back: adding x to a, b, c gives x, a, b, c
// or a, b, c, x.
OutPt* ClipEngine::AddOutPt(TEdge* e, const IntPoint& pt) {
    if (e->OutIdx < 0) {
        OutRec* outRec = CreateOutRec();
        outRec->IsOpen = e->WindDelta == 0;
        OutPt* newOp = NewOutPt();
        outRec->Pts = newOp;
        // The single point links to itself, so later insertions need no special case for an empty
        // ring.
        newOp->Idx = outRec->Idx;
        newOp->Pt = pt;
        newOp->Next = newOp;
        newOp->Prev = newOp;
        if (!outRec->IsOpen) SetHoleState(e, outRec);
        e->OutIdx = outRec->Idx;
        return newOp;
    }
    OutRec* outRec = m_PolyOuts[e->OutIdx];
    // Pts is the left-most point, Pts->Prev the right-most.
    OutPt* op = outRec->Pts;
    const bool ToFront = e->Side == esLeft;
    // Repeating the point at the same end adds nothing; the existing one is returned so that joins
    // can still refer to it.
    if (ToFront && pt == op->Pt) return op;
    if (!ToFront && pt == op->Prev->Pt) return op->Prev;
    OutPt* newOp = NewOutPt();
    newOp->Idx = outRec->Idx;
    newOp->Pt = pt;
    newOp->Next = op;
    newOp->Prev = op->Prev;
    newOp->Prev->Next = newOp;
    op->Prev = newOp;
    // Front and back are the same gap in a ring, between Pts->Prev and Pts. Only the choice of Pts
    // tells which end has grown.
    if (ToFront) outRec->Pts = newOp;
    return newOp;
}

OutPt* ClipEngine::GetLastOutPt(TEdge* e) {
    OutRec* outRec = m_PolyOuts[e->OutIdx];
    return e->Side == esLeft ? outRec->Pts : outRec->Pts->Prev;
}

// Finds the ring that contains the new one by going left through active edges with output. Two
// edges of the same ring cancel out. With indexes 3, 3, 1 to the left, ring 3 pairs off and ring 1
// remains, so it becomes FirstLeft and the new ring takes the opposite hole state.
void ClipEngine::SetHoleState(TEdge* e, OutRec* outRec) {
    TEdge* e2 = e->PrevInAEL;
    TEdge* eTmp = nullptr;
    while (e2 != nullptr) {
        if (e2->OutIdx >= 0 && e2->WindDelta != 0) {
            if (eTmp == nullptr)
                eTmp = e2;
            else if (eTmp->OutIdx == e2->OutIdx)
                eTmp = nullptr;  // paired
        }
        e2 = e2->PrevInAEL;
    }
    if (eTmp == nullptr) {
        outRec->FirstLeft = nullptr;
        outRec->IsHole = false;
    } else {
        outRec->FirstLeft = m_PolyOuts[eTmp->OutIdx];
        outRec->IsHole = !outRec->FirstLeft->IsHole;
    }
}

// Picks the record whose bottom point is lower, then further left. BottomPt is cached in the
// record, so code that changes a ring has to reset it to null. A ring of one point loses a tie, as
// it has no edges to compare.
OutRec* ClipEngine::GetLowermostRec(OutRec* outRec1, OutRec* outRec2) {
    // The fragment whose hole state is right.
    if (outRec1->BottomPt == nullptr) outRec1->BottomPt = GetBottomPt(outRec1->Pts);
    if (outRec2->BottomPt == nullptr) outRec2->BottomPt = GetBottomPt(outRec2->Pts);
    OutPt* bPt1 = outRec1->BottomPt;
    OutPt* bPt2 = outRec2->BottomPt;
    if (bPt1->Pt.Y > bPt2->Pt.Y) return outRec1;
    if (bPt1->Pt.Y < bPt2->Pt.Y) return outRec2;
    if (bPt1->Pt.X < bPt2->Pt.X) return outRec1;
    if (bPt1->Pt.X > bPt2->Pt.X) return outRec2;
    if (bPt1->Next == bPt1) return outRec2;
    if (bPt2->Next == bPt2) return outRec1;
    if (FirstIsBottomPt(bPt1, bPt2)) return outRec1;
    return outRec2;
}

// Follows Idx until a record is found in its own slot. Absorbed records carry the index of the
// record that took them, so an old index still leads to the live one.
OutRec* ClipEngine::GetOutRec(int idx) {
    OutRec* outrec = m_PolyOuts[idx];
    while (outrec != m_PolyOuts[outrec->Idx]) outrec = m_PolyOuts[outrec->Idx];
    return outrec;
}

// Moves the whole ring of e2 into the record of e1. Which ends are connected depends on the sides
// of the two edges; when both are on the same side, e2's ring has to be reversed first so that the
// links run one way.
void ClipEngine::AppendPolygon(TEdge* e1, TEdge* e2) {
    OutRec* outRec1 = m_PolyOuts[e1->OutIdx];
    OutRec* outRec2 = m_PolyOuts[e2->OutIdx];

    OutRec* holeStateRec;
    if (OutRec1RightOfOutRec2(outRec1, outRec2))
        holeStateRec = outRec2;
    else if (OutRec1RightOfOutRec2(outRec2, outRec1))
        holeStateRec = outRec1;
    else
        holeStateRec = GetLowermostRec(outRec1, outRec2);

    // Join e2's ring onto e1's.
    OutPt* p1_lft = outRec1->Pts;
    OutPt* p1_rt = p1_lft->Prev;
    OutPt* p2_lft = outRec2->Pts;
    OutPt* p2_rt = p2_lft->Prev;

    if (e1->Side == esLeft) {
        if (e2->Side == esLeft) {
            // z y x a b c
            ReversePolyPtLinks(p2_lft);
            p2_lft->Next = p1_lft;
            p1_lft->Prev = p2_lft;
            p1_rt->Next = p2_rt;
            p2_rt->Prev = p1_rt;
            outRec1->Pts = p2_rt;
        } else {
            // x y z a b c
            p2_rt->Next = p1_lft;
            p1_lft->Prev = p2_rt;
            p2_lft->Prev = p1_rt;
            p1_rt->Next = p2_lft;
            outRec1->Pts = p2_lft;
        }
    } else {
        if (e2->Side == esRight) {
            // a b c z y x
            ReversePolyPtLinks(p2_lft);
            p1_rt->Next = p2_rt;
            p2_rt->Prev = p1_rt;
            p2_lft->Next = p1_lft;
            p1_lft->Prev = p2_lft;
        } else {
            // a b c x y z
            p1_rt->Next = p2_lft;
            p2_lft->Prev = p1_rt;
            p1_lft->Prev = p2_rt;
            p2_rt->Next = p1_lft;
        }
    }

    outRec1->BottomPt = nullptr;
    // The merged ring takes its hole state and container from the chosen record. The check on
    // FirstLeft keeps outRec1 from becoming its own container.
    if (holeStateRec == outRec2) {
        if (outRec2->FirstLeft != outRec1) outRec1->FirstLeft = outRec2->FirstLeft;
        outRec1->IsHole = outRec2->IsHole;
    }
    // The emptied record stays in m_PolyOuts as a forwarder: FirstLeft leads ParseFirstLeft to the
    // survivor, and the Idx set at the end does the same for GetOutRec.
    outRec2->Pts = nullptr;
    outRec2->BottomPt = nullptr;
    outRec2->FirstLeft = outRec1;

    const int OKIdx = e1->OutIdx;
    const int ObsoleteIdx = e2->OutIdx;

    e1->OutIdx = Unassigned;  // only reached through AddLocalMaxPoly
    e2->OutIdx = Unassigned;

    // The far end of the absorbed ring is still held by another active edge. That edge is moved to
    // the surviving index and takes the side that e1 gave up.
    for (TEdge* e = m_ActiveEdges; e != nullptr; e = e->NextInAEL) {
        if (e->OutIdx == ObsoleteIdx) {
            e->OutIdx = OKIdx;
            e->Side = e1->Side;
            break;
        }
    }
    outRec2->Idx = outRec1->Idx;
}

// Updates both edges when they cross at pt: first the winding counts, which decide what each edge
// bounds above the point, then the output. It does not reorder the active list; the caller swaps
// the edges, or has already placed them.
void ClipEngine::IntersectEdges(TEdge* e1, TEdge* e2, const IntPoint& pt) {
    // e1 is left of e2 below the point, except when e1 is being inserted at it.
    const bool e1Contributing = e1->OutIdx >= 0;
    const bool e2Contributing = e2->OutIdx >= 0;

    if (e1->WindDelta == 0 || e2->WindDelta == 0) {
        // Open paths: two open edges never meet in the output.
        if (e1->WindDelta == 0 && e2->WindDelta == 0) return;
        // In a union, an open subject line inside a closed subject polygon is covered. It gets a
        // point where it crosses an edge that has output, and lets go of its record if it had one,
        // so it starts or stops there.
        if (e1->PolyTyp == e2->PolyTyp && e1->WindDelta != e2->WindDelta && m_ClipType == ctUnion) {
            if (e1->WindDelta == 0) {
                if (e2Contributing) {
                    AddOutPt(e1, pt);
                    if (e1Contributing) e1->OutIdx = Unassigned;
                }
            } else {
                if (e1Contributing) {
                    AddOutPt(e2, pt);
                    if (e2Contributing) e2->OutIdx = Unassigned;
                }
            }
        } else if (e1->PolyTyp != e2->PolyTyp) {
            // Crossing the outline of the other type switches an open line on or off: without a
            // record AddOutPt starts one, and with a record the point closes the piece and the
            // index is cleared.
            if (e1->WindDelta == 0 && std::abs(e2->WindCnt) == 1 && (m_ClipType != ctUnion || e2->WindCnt2 == 0)) {
                AddOutPt(e1, pt);
                if (e1Contributing) e1->OutIdx = Unassigned;
            } else if (e2->WindDelta == 0 && std::abs(e1->WindCnt) == 1 &&
                       (m_ClipType != ctUnion || e1->WindCnt2 == 0)) {
                AddOutPt(e2, pt);
                if (e2Contributing) e2->OutIdx = Unassigned;
            }
        }
        return;
    }

    // Winding counts; e1 is right of e2 above the point.
    if (e1->PolyTyp == e2->PolyTyp) {
        if (IsEvenOddFillType(*e1)) {
            std::swap(e1->WindCnt, e2->WindCnt);
        } else {
            // Counts of closed edges skip zero. An edge with count 1 that meets a delta of -1
            // would reach 0; it now has its larger side on the other side, so its count becomes
            // -1.
            if (e1->WindCnt + e2->WindDelta == 0)
                e1->WindCnt = -e1->WindCnt;
            else
                e1->WindCnt += e2->WindDelta;
            if (e2->WindCnt - e1->WindDelta == 0)
                e2->WindCnt = -e2->WindCnt;
            else
                e2->WindCnt -= e1->WindDelta;
        }
    } else {
        // For edges of different types only the counts of the other type change. They move in
        // opposite directions, because each edge passes to the other side of its partner.
        if (!IsEvenOddFillType(*e2))
            e1->WindCnt2 += e2->WindDelta;
        else
            e1->WindCnt2 = e1->WindCnt2 == 0 ? 1 : 0;
        if (!IsEvenOddFillType(*e1))
            e2->WindCnt2 -= e1->WindDelta;
        else
            e2->WindCnt2 = e2->WindCnt2 == 0 ? 1 : 0;
    }

    PolyFillType e1FillType, e2FillType, e1FillType2, e2FillType2;
    if (e1->PolyTyp == ptSubject) {
        e1FillType = m_SubjFillType;
        e1FillType2 = m_ClipFillType;
    } else {
        e1FillType = m_ClipFillType;
        e1FillType2 = m_SubjFillType;
    }
    if (e2->PolyTyp == ptSubject) {
        e2FillType = m_SubjFillType;
        e2FillType2 = m_ClipFillType;
    } else {
        e2FillType = m_ClipFillType;
        e2FillType2 = m_SubjFillType;
    }

    // Brings the fill rules to one scale, on which 1 marks the border of filled area. The widening
    // to 64 bits keeps the negation and the absolute value free of overflow.
    auto count = [](PolyFillType ft, int32_t wc) -> int64_t {
        switch (ft) {
            case pftPositive: return wc;
            case pftNegative: return -static_cast<int64_t>(wc);
            default: return std::abs(static_cast<int64_t>(wc));
        }
    };
    const int64_t e1Wc = count(e1FillType, e1->WindCnt);
    const int64_t e2Wc = count(e2FillType, e2->WindCnt);

    if (e1Contributing && e2Contributing) {
        // Output ends here when either edge stops being a border of its own type, or when edges of
        // different types meet in any operation but xor. Otherwise both rings go on through the
        // point.
        if ((e1Wc != 0 && e1Wc != 1) || (e2Wc != 0 && e2Wc != 1) || (e1->PolyTyp != e2->PolyTyp && m_ClipType != ctXor)) {
            AddLocalMaxPoly(e1, e2, pt);
        } else {
            AddOutPt(e1, pt);
            AddOutPt(e2, pt);
            // The edges trade places at the crossing, so each ring goes on along the other edge.
            // Exchanging side and index does that without touching the rings.
            SwapSides(*e1, *e2);
            SwapPolyIndexes(*e1, *e2);
        }
    } else if (e1Contributing) {
        // Only e1 has output. If e2 borders its own filled area above the point, e2 carries the
        // ring on from here.
        if (e2Wc == 0 || e2Wc == 1) {
            AddOutPt(e1, pt);
            SwapSides(*e1, *e2);
            SwapPolyIndexes(*e1, *e2);
        }
    } else if (e2Contributing) {
        if (e1Wc == 0 || e1Wc == 1) {
            AddOutPt(e2, pt);
            SwapSides(*e1, *e2);
            SwapPolyIndexes(*e1, *e2);
        }
    } else if ((e1Wc == 0 || e1Wc == 1) && (e2Wc == 0 || e2Wc == 1)) {
        // Neither edge contributes yet.
        const int64_t e1Wc2 = count(e1FillType2, e1->WindCnt2);
        const int64_t e2Wc2 = count(e2FillType2, e2->WindCnt2);

        if (e1->PolyTyp != e2->PolyTyp) {
            // Two outlines of different types cross and neither is in the output below, so a new
            // piece of the result begins at this point.
            AddLocalMinPoly(e1, e2, pt);
        } else if (e1Wc == 1 && e2Wc == 1) {
            // Edges of the same type start a ring only when the other type's counts put the area
            // on the proper side: inside for intersection, outside for union.
            switch (m_ClipType) {
                case ctIntersection:
                    if (e1Wc2 > 0 && e2Wc2 > 0) AddLocalMinPoly(e1, e2, pt);
                    break;
                case ctUnion:
                    if (e1Wc2 <= 0 && e2Wc2 <= 0) AddLocalMinPoly(e1, e2, pt);
                    break;
                case ctDifference:
                    if ((e1->PolyTyp == ptClip && e1Wc2 > 0 && e2Wc2 > 0) ||
                        (e1->PolyTyp == ptSubject && e1Wc2 <= 0 && e2Wc2 <= 0))
                        AddLocalMinPoly(e1, e2, pt);
                    break;
                case ctXor: AddLocalMinPoly(e1, e2, pt); break;
            }
        } else {
            SwapSides(*e1, *e2);
        }
    }
}

// Empties the stack of waiting horizontals. Those not yet taken stay visible to
// JoinPendingHorizontals while one is being processed.
void ClipEngine::ProcessHorizontals() {
    TEdge* horzEdge;
    while (PopEdgeFromSEL(horzEdge)) ProcessHorizontal(horzEdge);
}

// Keeps the list sorted and free of repeats; ProcessHorizontal steps through it with a cursor and
// depends on both.
void ClipEngine::InsertMaxima(cInt X) {
    auto it = std::lower_bound(m_Maxima.begin(), m_Maxima.end(), X);
    if (it != m_Maxima.end() && *it == X) return;
    m_Maxima.insert(it, X);
}

void ClipEngine::JoinPendingHorizontals(TEdge* horzEdge, OutPt* op1) {
    // Output horizontals still waiting in the SEL that overlap this one join it.
    for (TEdge* eNextHorz = m_SortedEdges; eNextHorz != nullptr; eNextHorz = eNextHorz->NextInSEL) {
        if (eNextHorz->OutIdx >= 0 &&
            HorzSegmentsOverlap(horzEdge->Bot.X, horzEdge->Top.X, eNextHorz->Bot.X, eNextHorz->Top.X)) {
            OutPt* op2 = GetLastOutPt(eNextHorz);
            AddJoin(op2, op1, eNextHorz->Top);
        }
    }
}

// Moves a horizontal across the active list in its own direction and crosses each edge within its
// extent. Consecutive horizontals of the bound are handled in one call, and at the end the bound
// either goes on with the edge above or is closed.
void ClipEngine::ProcessHorizontal(TEdge* horzEdge) {
    Direction dir;
    cInt horzLeft, horzRight;
    const bool IsOpen = horzEdge->WindDelta == 0;

    GetHorzDirection(*horzEdge, dir, horzLeft, horzRight);

    TEdge* eLastHorz = horzEdge;
    TEdge* eMaxPair = nullptr;
    while (eLastHorz->NextInLML != nullptr && IsHorizontal(*eLastHorz->NextInLML)) eLastHorz = eLastHorz->NextInLML;
    // Only when the run of horizontals ends its bound can it meet a partner at a maximum.
    if (eLastHorz->NextInLML == nullptr) eMaxPair = GetMaximaPair(eLastHorz);

    // Index of the first maximum in range, or -1.
    const long maxCount = static_cast<long>(m_Maxima.size());
    long currMax = maxCount > 0 ? 0 : -1;
    if (currMax >= 0) {
        // Going right, the cursor starts at the first maximum beyond Bot.X and is dropped if that
        // is not before the end of the run. Going left, it starts at the last maximum before
        // Bot.X.
        if (dir == dLeftToRight) {
            while (currMax >= 0 && currMax < maxCount && m_Maxima[currMax] <= horzEdge->Bot.X) currMax++;
            if (currMax >= maxCount) currMax = -1;
            if (currMax >= 0 && m_Maxima[currMax] >= eLastHorz->Top.X) currMax = -1;
        } else {
            while (currMax + 1 < maxCount && m_Maxima[currMax + 1] < horzEdge->Bot.X) currMax++;
            if (m_Maxima[currMax] <= eLastHorz->Top.X) currMax = -1;
        }
    }

    OutPt* op1 = nullptr;
    for (;;) {  // consecutive horizontals
        const bool IsLastHorz = horzEdge == eLastHorz;
        TEdge* e = GetNextInAEL(horzEdge, dir);
        while (e != nullptr) {
            // Extra vertices where maxima touch the horizontal keep strictly
            // simple output simple.
            if (currMax >= 0) {
                if (dir == dLeftToRight) {
                    while (currMax >= 0 && m_Maxima[currMax] < e->Curr.X) {
                        if (horzEdge->OutIdx >= 0 && !IsOpen)
                            AddOutPt(horzEdge, IntPoint(m_Maxima[currMax], horzEdge->Bot.Y));
                        currMax = currMax + 1 < maxCount ? currMax + 1 : -1;
                    }
                } else {
                    while (currMax >= 0 && m_Maxima[currMax] > e->Curr.X) {
                        if (horzEdge->OutIdx >= 0 && !IsOpen)
                            AddOutPt(horzEdge, IntPoint(m_Maxima[currMax], horzEdge->Bot.Y));
                        currMax = currMax - 1;
                    }
                }
            }

            // Edges beyond the far end of the horizontal are not crossed, and as the list is
            // sorted none after them are either.
            if ((dir == dLeftToRight && e->Curr.X > horzRight) || (dir == dRightToLeft && e->Curr.X < horzLeft)) break;

            // End of an intermediate horizontal: smaller Dx lies right of
            // larger Dx above it.
            if (e->Curr.X == horzEdge->Top.X && horzEdge->NextInLML != nullptr && e->Dx < horzEdge->NextInLML->Dx)
                break;

            if (horzEdge->OutIdx >= 0 && !IsOpen) {
                // Adds a vertex at each edge it meets. Pending horizontals that overlap can then
                // be joined to it, and the ghost join leaves it open to minima starting at this Y.
                op1 = AddOutPt(horzEdge, e->Curr);
                JoinPendingHorizontals(horzEdge, op1);
                AddGhostJoin(op1, horzEdge->Bot);
            }

            // Meeting the maximum pair ends the last horizontal.
            if (e == eMaxPair && IsLastHorz) {
                if (horzEdge->OutIdx >= 0) AddLocalMaxPoly(horzEdge, eMaxPair, horzEdge->Top);
                DeleteFromAEL(horzEdge);
                DeleteFromAEL(eMaxPair);
                return;
            }

            if (dir == dLeftToRight) {
                const IntPoint Pt(e->Curr.X, horzEdge->Curr.Y);
                // IntersectEdges expects the edge that is on the left first. Going right that is
                // the horizontal; going left, as below, it is the edge being crossed.
                IntersectEdges(horzEdge, e, Pt);
            } else {
                const IntPoint Pt(e->Curr.X, horzEdge->Curr.Y);
                IntersectEdges(e, horzEdge, Pt);
            }
            // Must be read before the swap, which changes the links of e so that its neighbour in
            // this direction becomes the horizontal.
            TEdge* eNext = GetNextInAEL(e, dir);
            SwapPositionsInAEL(horzEdge, e);
            e = eNext;
        }

        if (horzEdge->NextInLML == nullptr || !IsHorizontal(*horzEdge->NextInLML)) break;

        UpdateEdgeIntoAEL(horzEdge);
        if (horzEdge->OutIdx >= 0) AddOutPt(horzEdge, horzEdge->Bot);
        GetHorzDirection(*horzEdge, dir, horzLeft, horzRight);
    }

    // No edge was crossed, so no joins were recorded on the way. The last point written stands in
    // for the missing op1.
    if (horzEdge->OutIdx >= 0 && op1 == nullptr) {
        op1 = GetLastOutPt(horzEdge);
        JoinPendingHorizontals(horzEdge, op1);
        AddGhostJoin(op1, horzEdge->Top);
    }

    // The bound goes on above the horizontal. After the update horzEdge is the next edge, and a
    // neighbour that starts at the same point with the same slope and has output shares an edge
    // with it.
    if (horzEdge->NextInLML != nullptr) {
        if (horzEdge->OutIdx >= 0) {
            op1 = AddOutPt(horzEdge, horzEdge->Top);
            UpdateEdgeIntoAEL(horzEdge);
            if (horzEdge->WindDelta == 0) return;
            // horzEdge is no longer horizontal here.
            TEdge* ePrev = horzEdge->PrevInAEL;
            TEdge* eNext = horzEdge->NextInAEL;
            if (ePrev != nullptr && ePrev->Curr.X == horzEdge->Bot.X && ePrev->Curr.Y == horzEdge->Bot.Y &&
                ePrev->WindDelta != 0 && ePrev->OutIdx >= 0 && ePrev->Curr.Y > ePrev->Top.Y &&
                SlopesEqual(*horzEdge, *ePrev, m_UseFullRange)) {
                OutPt* op2 = AddOutPt(ePrev, horzEdge->Bot);
                AddJoin(op1, op2, horzEdge->Top);
            } else if (eNext != nullptr && eNext->Curr.X == horzEdge->Bot.X && eNext->Curr.Y == horzEdge->Bot.Y &&
                       eNext->WindDelta != 0 && eNext->OutIdx >= 0 && eNext->Curr.Y > eNext->Top.Y &&
                       SlopesEqual(*horzEdge, *eNext, m_UseFullRange)) {
                OutPt* op2 = AddOutPt(eNext, horzEdge->Bot);
                AddJoin(op1, op2, horzEdge->Top);
            }
        } else {
            UpdateEdgeIntoAEL(horzEdge);
        }
    } else {
        // The bound ends here without a partner having been met, so the edge writes its last point
        // and leaves the list.
        if (horzEdge->OutIdx >= 0) AddOutPt(horzEdge, horzEdge->Top);
        DeleteFromAEL(horzEdge);
    }
}

// Returns false when no valid order of the crossings exists, which makes the whole run fail.
// Anything thrown inside is reported as a ClipException, after the sorted list and the crossings
// are cleared.
bool ClipEngine::ProcessIntersections(cInt topY) {
    if (m_ActiveEdges == nullptr) return true;
    try {
        BuildIntersectList(topY);
        if (m_IntersectList.empty()) return true;
        // A single crossing is between neighbours by construction, so there is nothing to reorder.
        if (m_IntersectList.size() == 1 || FixupIntersectionOrder())
            ProcessIntersectList();
        else
            return false;
    } catch (...) {
        m_SortedEdges = nullptr;
        m_IntersectList.clear();
        throw ClipException("ProcessIntersections error");
    }
    m_SortedEdges = nullptr;
    return true;
}

void ClipEngine::BuildIntersectList(cInt topY) {
    if (m_ActiveEdges == nullptr) return;

    TEdge* e = m_ActiveEdges;
    m_SortedEdges = e;
    while (e != nullptr) {
        e->PrevInSEL = e->PrevInAEL;
        e->NextInSEL = e->NextInAEL;
        // Curr.X moves to the top of the beam while Curr.Y stays at the bottom, where
        // IntersectPoint needs it as the lower limit.
        e->Curr.X = TopX(*e, topY);
        e = e->NextInAEL;
    }

    // Bubble sort by x at the top of the beam; every swap is an intersection.
    bool isModified = true;
    // With X values 9, 4, 6 at the top, the first edge is swapped past the second and then the
    // third, which records two crossings and leaves 4, 6, 9.
    while (isModified && m_SortedEdges != nullptr) {
        isModified = false;
        e = m_SortedEdges;
        while (e->NextInSEL != nullptr) {
            TEdge* eNext = e->NextInSEL;
            if (e->Curr.X > eNext->Curr.X) {
                IntPoint pt;
                IntersectPoint(*e, *eNext, pt);
                // Rounding may lift the point above the beam, so it is brought back to topY with
                // the X of e at that height.
                if (pt.Y < topY) pt = IntPoint(TopX(*e, topY), topY);
                m_IntersectList.push_back(IntersectNode{e, eNext, pt});
                SwapPositionsInSEL(e, eNext);
                isModified = true;
            } else {
                e = eNext;
            }
        }
        // The last edge of a pass is in its final place. Cutting it off makes the next pass
        // shorter, and the loop ends when only one edge is left.
        if (e->PrevInSEL != nullptr)
            e->PrevInSEL->NextInSEL = nullptr;
        else
            break;
    }
    m_SortedEdges = nullptr;
}

bool ClipEngine::FixupIntersectionOrder() {
    // Intersections are processed bottom-most first, and only between edges
    // adjacent at that moment, so the order may need adjusting. The sort is
    // stable: equal Y keep the order they were found in.
    std::stable_sort(m_IntersectList.begin(), m_IntersectList.end(),
                     [](const IntersectNode& a, const IntersectNode& b) { return a.Pt.Y > b.Pt.Y; });
    // Replays the crossings on a copy of the active order, so the real list stays untouched until
    // the order is known to work.
    CopyAELToSEL();
    const size_t cnt = m_IntersectList.size();
    for (size_t i = 0; i < cnt; i++) {
        // When the pair is not adjacent, the nearest later crossing whose edges are adjacent takes
        // its place and this one is tried again later. If there is none, the order cannot be
        // repaired.
        if (!EdgesAdjacent(m_IntersectList[i].Edge1, m_IntersectList[i].Edge2)) {
            size_t j = i + 1;
            while (j < cnt && !EdgesAdjacent(m_IntersectList[j].Edge1, m_IntersectList[j].Edge2)) j++;
            if (j == cnt) return false;
            std::swap(m_IntersectList[i], m_IntersectList[j]);
        }
        SwapPositionsInSEL(m_IntersectList[i].Edge1, m_IntersectList[i].Edge2);
    }
    return true;
}

// Each crossing is followed by its swap at once, because the next crossing relies on its two edges
// being neighbours in the active list.
void ClipEngine::ProcessIntersectList() {
    for (const IntersectNode& iNode : m_IntersectList) {
        IntersectEdges(iNode.Edge1, iNode.Edge2, iNode.Pt);
        SwapPositionsInAEL(iNode.Edge1, iNode.Edge2);
    }
    m_IntersectList.clear();
}

// Finishes the beam at topY in four steps. Maxima go first, then edges move to the top, then
// horizontals run, and last the remaining bounds go on to their next edge. Horizontals thus meet
// neighbours whose Curr is already at topY.
void ClipEngine::ProcessEdgesAtTopOfScanbeam(cInt topY) {
    TEdge* e = m_ActiveEdges;
    while (e != nullptr) {
        // 1. Maxima, treated as bent horizontals, except those with a horizontal.
        bool IsMaximaEdge = IsMaxima(e, topY);
        if (IsMaximaEdge) {
            TEdge* eMaxPair = GetMaximaPairEx(e);
            // A maximum whose partner is horizontal is left to ProcessHorizontal, which closes it
            // on reaching the partner.
            IsMaximaEdge = eMaxPair == nullptr || !IsHorizontal(*eMaxPair);
        }

        if (IsMaximaEdge) {
            if (m_StrictlySimple) InsertMaxima(e->Top.X);
            // DoMaxima removes e and possibly others, so the walk resumes from the edge before it,
            // or from the front if there was none.
            TEdge* ePrev = e->PrevInAEL;
            DoMaxima(e);
            e = ePrev == nullptr ? m_ActiveEdges : ePrev->NextInAEL;
        } else {
            // 2. Promote horizontals, otherwise move Curr to the top.
            if (IsIntermediate(e, topY) && IsHorizontal(*e->NextInLML)) {
                // Replaces e with the horizontal above it and queues that for step 3. Its first
                // output point is written now, while the position is known.
                UpdateEdgeIntoAEL(e);
                if (e->OutIdx >= 0) AddOutPt(e, e->Bot);
                AddEdgeToSEL(e);
            } else {
                e->Curr.X = TopX(*e, topY);
                e->Curr.Y = topY;
            }

            // Strictly simple: two touching edges both get a vertex here.
            if (m_StrictlySimple) {
                TEdge* ePrev = e->PrevInAEL;
                if (e->OutIdx >= 0 && e->WindDelta != 0 && ePrev != nullptr && ePrev->OutIdx >= 0 &&
                    ePrev->Curr.X == e->Curr.X && ePrev->WindDelta != 0) {
                    const IntPoint ip = e->Curr;
                    OutPt* op = AddOutPt(ePrev, ip);
                    OutPt* op2 = AddOutPt(e, ip);
                    AddJoin(op, op2, ip);  // strictly simple join
                }
            }
            e = e->NextInAEL;
        }
    }

    // 3. Horizontals at the top of the beam.
    ProcessHorizontals();
    m_Maxima.clear();

    // 4. Promote intermediate vertices.
    e = m_ActiveEdges;
    while (e != nullptr) {
        if (IsIntermediate(e, topY)) {
            OutPt* op = nullptr;
            // The vertex is written before the update, while e still is the lower edge.
            if (e->OutIdx >= 0) op = AddOutPt(e, e->Top);
            UpdateEdgeIntoAEL(e);

            // Output sharing an edge will need joining.
            TEdge* ePrev = e->PrevInAEL;
            TEdge* eNext = e->NextInAEL;
            if (ePrev != nullptr && ePrev->Curr.X == e->Bot.X && ePrev->Curr.Y == e->Bot.Y && op != nullptr &&
                ePrev->OutIdx >= 0 && ePrev->Curr.Y > ePrev->Top.Y &&
                SlopesEqual(e->Curr, e->Top, ePrev->Curr, ePrev->Top, m_UseFullRange) && e->WindDelta != 0 &&
                ePrev->WindDelta != 0) {
                OutPt* op2 = AddOutPt(ePrev, e->Bot);
                AddJoin(op, op2, e->Top);
            } else if (eNext != nullptr && eNext->Curr.X == e->Bot.X && eNext->Curr.Y == e->Bot.Y && op != nullptr &&
                       eNext->OutIdx >= 0 && eNext->Curr.Y > eNext->Top.Y &&
                       SlopesEqual(e->Curr, e->Top, eNext->Curr, eNext->Top, m_UseFullRange) && e->WindDelta != 0 &&
                       eNext->WindDelta != 0) {
                OutPt* op2 = AddOutPt(eNext, e->Bot);
                AddJoin(op, op2, e->Top);
            }
        }
        e = e->NextInAEL;
    }
}

// Closes a local maximum. Edges standing between e and its partner are crossed first, which moves
// e next to the partner, and then both leave the active list.
void ClipEngine::DoMaxima(TEdge* e) {
    TEdge* eMaxPair = GetMaximaPairEx(e);
    if (eMaxPair == nullptr) {
        if (e->OutIdx >= 0) AddOutPt(e, e->Top);
        DeleteFromAEL(e);
        return;
    }

    TEdge* eNext = e->NextInAEL;
    while (eNext != nullptr && eNext != eMaxPair) {
        IntersectEdges(e, eNext, e->Top);
        SwapPositionsInAEL(e, eNext);
        // After the swap e has moved one place on, so its own Next is the following candidate.
        eNext = e->NextInAEL;
    }

    if (e->OutIdx == Unassigned && eMaxPair->OutIdx == Unassigned) {
        DeleteFromAEL(e);
        DeleteFromAEL(eMaxPair);
    } else if (e->OutIdx >= 0 && eMaxPair->OutIdx >= 0) {
        AddLocalMaxPoly(e, eMaxPair, e->Top);
        DeleteFromAEL(e);
        // Only open paths may have output on just one of the two edges, and each then ends on its
        // own. For closed edges that state would leave a ring open, and it is treated as an error
        // below.
        DeleteFromAEL(eMaxPair);
    } else if (e->WindDelta == 0) {
        if (e->OutIdx >= 0) {
            AddOutPt(e, e->Top);
            e->OutIdx = Unassigned;
        }
        DeleteFromAEL(e);
        if (eMaxPair->OutIdx >= 0) {
            AddOutPt(eMaxPair, e->Top);
            eMaxPair->OutIdx = Unassigned;
        }
        DeleteFromAEL(eMaxPair);
    } else {
        throw ClipException("DoMaxima error");
    }
}

void ClipEngine::ReversePaths(Paths& polys) {
    for (Path& p : polys) std::reverse(p.begin(), p.end());
}

// Copies each ring along Prev, starting from the last point, so the paths have the direction that
// ClipEngine::Area reports as positive for outer rings when the solution is not reversed.
void ClipEngine::BuildResult(Paths& polyg) {
    // Each path is refilled from a spare when there is one, reusing its storage.
    for (OutRec* outRec : m_PolyOuts) {
        if (outRec->Pts == nullptr) continue;
        OutPt* p = outRec->Pts->Prev;
        const int cnt = PointCount(p);
        if (cnt < 2) continue;
        if (m_SpareResults.empty()) {
            polyg.emplace_back();
        } else {
            polyg.push_back(std::move(m_SpareResults.back()));
            m_SpareResults.pop_back();
        }
        Path& pg = polyg.back();
        pg.clear();
        pg.reserve(cnt);
        for (int j = 0; j < cnt; j++) {
            pg.push_back(p->Pt);
            p = p->Prev;
        }
    }
}

// Works in two passes, because a ring can be linked under a container that comes later in the
// list. The first creates all nodes, the second attaches them. Records with too few points get no
// node, and the tree owns the nodes through m_AllPolys.
void ClipEngine::BuildResult2(PolyTree& polytree) {
    polytree.Clear();
    polytree.m_AllPolys.reserve(m_PolyOuts.size());
    for (OutRec* outRec : m_PolyOuts) {
        const int cnt = PointCount(outRec->Pts);
        if ((outRec->IsOpen && cnt < 2) || (!outRec->IsOpen && cnt < 3)) continue;
        FixHoleLinkage(outRec);
        auto pn = std::make_unique<PolyNode>();
        outRec->PolyNode = pn.get();
        pn->m_polygon.reserve(cnt);
        OutPt* op = outRec->Pts->Prev;
        for (int j = 0; j < cnt; j++) {
            pn->m_polygon.push_back(op->Pt);
            op = op->Prev;
        }
        polytree.m_AllPolys.push_back(std::move(pn));
    }

    FixMisplacedFirstLefts();

    polytree.m_Childs.reserve(m_PolyOuts.size());
    for (OutRec* outRec : m_PolyOuts) {
        if (outRec->PolyNode == nullptr) continue;
        if (outRec->IsOpen) {
            outRec->PolyNode->m_IsOpen = true;
            // Open paths hang directly under the root, which is where OpenPathsFromPolyTree looks
            // for them.
            polytree.AddChild(outRec->PolyNode);
        } else if (outRec->FirstLeft != nullptr && outRec->FirstLeft->PolyNode != nullptr) {
            outRec->FirstLeft->PolyNode->AddChild(outRec->PolyNode);
        } else {
            polytree.AddChild(outRec->PolyNode);
        }
    }
}

void ClipEngine::FixMisplacedFirstLefts() {
    // Splitting strictly simple polygons can leave a contour linked under a
    // ring that does not hold it. Such a contour moves to the smallest ring
    // of the other kind that does hold it (or to the top when none does).
    std::vector<IntRect> bounds(m_PolyOuts.size());
    auto boundsOf = [](OutPt* pts) {
        IntRect r{pts->Pt.X, pts->Pt.Y, pts->Pt.X, pts->Pt.Y};
        OutPt* p = pts;
        do {
            r.left = std::min(r.left, p->Pt.X);
            r.right = std::max(r.right, p->Pt.X);
            r.top = std::min(r.top, p->Pt.Y);
            r.bottom = std::max(r.bottom, p->Pt.Y);
            p = p->Next;
        } while (p != pts);
        return r;
    };
    // Comparing boxes is cheap and rules out most candidates before the walk over the points.
    auto inside = [](const IntRect& a, const IntRect& b) {
        return a.left >= b.left && a.right <= b.right && a.top >= b.top && a.bottom <= b.bottom;
    };
    for (size_t i = 0; i < m_PolyOuts.size(); ++i)
        if (m_PolyOuts[i]->PolyNode != nullptr) bounds[i] = boundsOf(m_PolyOuts[i]->Pts);

    for (size_t i = 0; i < m_PolyOuts.size(); ++i) {
        OutRec* outRec = m_PolyOuts[i];
        if (outRec->PolyNode == nullptr || outRec->IsOpen || outRec->FirstLeft == nullptr) continue;
        OutRec* fl = outRec->FirstLeft;
        // A live record sits at its own index. The full test is only needed
        // after strictly simple splitting, which is quadratic anyway.
        if (fl->PolyNode != nullptr && m_PolyOuts[fl->Idx] == fl && inside(bounds[i], bounds[fl->Idx]) &&
            (!m_StrictlySimple || Poly2ContainsPoly1(outRec->Pts, fl->Pts)))
            continue;
        OutRec* best = nullptr;
        double bestArea = 0;
        for (size_t j = 0; j < m_PolyOuts.size(); ++j) {
            OutRec* cand = m_PolyOuts[j];
            if (j == i || cand->PolyNode == nullptr || cand->IsOpen || cand->IsHole == outRec->IsHole) continue;
            if (!inside(bounds[i], bounds[j]) || !Poly2ContainsPoly1(outRec->Pts, cand->Pts)) continue;
            // Several rings may contain the contour; the one with the smallest area is the
            // innermost and so the direct container.
            const double a = std::fabs(AreaOf(*cand));
            if (best == nullptr || a < bestArea) {
                best = cand;
                bestArea = a;
            }
        }
        outRec->FirstLeft = best;
    }
}

// Removes repeated neighbours from an open line. The first and last points are not compared with
// each other, so a line may end where it began. A line reduced to one point is dropped by clearing
// Pts.
void ClipEngine::FixupOutPolyline(OutRec* outrec) {
    OutPt* pp = outrec->Pts;
    OutPt* lastPP = pp->Prev;
    while (pp != lastPP) {
        pp = pp->Next;
        if (pp->Pt == pp->Prev->Pt) {
            if (pp == lastPP) lastPP = pp->Prev;
            OutPt* tmpPP = pp->Prev;
            tmpPP->Next = pp->Next;
            pp->Next->Prev = tmpPP;
            pp = tmpPP;
        }
    }
    if (pp == pp->Prev) outrec->Pts = nullptr;
}

void ClipEngine::FixupOutPolygon(OutRec* outRec) {
    // Removes duplicate points and the middle vertex of collinear edges.
    OutPt* lastOK = nullptr;
    outRec->BottomPt = nullptr;
    OutPt* pp = outRec->Pts;
    const bool preserveCol = m_PreserveCollinear || m_StrictlySimple;
    for (;;) {
        // One or two points enclose nothing, so the record is emptied; later steps skip records
        // without Pts.
        if (pp->Prev == pp || pp->Prev == pp->Next) {
            outRec->Pts = nullptr;
            return;
        }
        // With collinear points preserved, only repeats and spikes go. Strictly simple mode also
        // preserves them, since ProcessHorizontal adds such points on purpose where contours
        // touch.
        if (pp->Pt == pp->Next->Pt || pp->Pt == pp->Prev->Pt ||
            (SlopesEqual(pp->Prev->Pt, pp->Pt, pp->Next->Pt, m_UseFullRange) &&
             (!preserveCol || !Pt2IsBetweenPt1AndPt3(pp->Prev->Pt, pp->Pt, pp->Next->Pt)))) {
            lastOK = nullptr;
            pp->Prev->Next = pp->Next;
            pp->Next->Prev = pp->Prev;
            pp = pp->Prev;
        } else if (pp == lastOK) {
            break;
        } else {
            // Remembers the first vertex that passed since the last removal. Coming back to it
            // means a full round without changes.
            if (lastOK == nullptr) lastOK = pp;
            pp = pp->Next;
        }
    }
    outRec->Pts = pp;
}

// Inserts a copy next to the point, carrying the same position and record index. Splicing needs
// two points at one place, one for each of the resulting rings.
OutPt* ClipEngine::DupOutPt(OutPt* outPt, bool InsertAfter) {
    OutPt* result = NewOutPt();
    result->Pt = outPt->Pt;
    result->Idx = outPt->Idx;
    if (InsertAfter) {
        result->Next = outPt->Next;
        result->Prev = outPt;
        outPt->Next->Prev = result;
        outPt->Next = result;
    } else {
        result->Prev = outPt->Prev;
        result->Next = outPt;
        outPt->Prev->Next = result;
        outPt->Prev = result;
    }
    return result;
}

// Connects two overlapping horizontals at Pt. They must run in opposite directions, as the borders
// of two areas on either side of a common edge do. Returns false before changing anything
// otherwise.
bool ClipEngine::JoinHorz(OutPt* op1, OutPt* op1b, OutPt* op2, OutPt* op2b, IntPoint Pt, bool DiscardLeft) {
    const Direction Dir1 = op1->Pt.X > op1b->Pt.X ? dRightToLeft : dLeftToRight;
    const Direction Dir2 = op2->Pt.X > op2b->Pt.X ? dRightToLeft : dLeftToRight;
    if (Dir1 == Dir2) return false;

    // With DiscardLeft, opb goes left of op, otherwise right; the walk stops
    // at or right of Pt.
    auto place = [&](OutPt*& op, OutPt*& opb, Direction dir) {
        // Walks along the horizontal as far as Pt without leaving its Y or turning back, then
        // makes sure there are two points at Pt, inserting a vertex if none was there.
        if (dir == dLeftToRight) {
            while (op->Next->Pt.X <= Pt.X && op->Next->Pt.X >= op->Pt.X && op->Next->Pt.Y == Pt.Y) op = op->Next;
            if (DiscardLeft && op->Pt.X != Pt.X) op = op->Next;
        } else {
            while (op->Next->Pt.X >= Pt.X && op->Next->Pt.X <= op->Pt.X && op->Next->Pt.Y == Pt.Y) op = op->Next;
            if (!DiscardLeft && op->Pt.X != Pt.X) op = op->Next;
        }
        const bool after = (dir == dLeftToRight) != DiscardLeft;
        opb = DupOutPt(op, after);
        if (opb->Pt != Pt) {
            op = opb;
            op->Pt = Pt;
            opb = DupOutPt(op, after);
        }
    };
    place(op1, op1b, Dir1);
    place(op2, op2b, Dir2);

    // Links the kept side of one ring to the other and likewise the two discarded stubs. The
    // direction of the first horizontal decides whether that goes through Next or Prev.
    if ((Dir1 == dLeftToRight) == DiscardLeft) {
        op1->Prev = op2;
        op2->Next = op1;
        op1b->Next = op2b;
        op2b->Prev = op1b;
    } else {
        op1->Next = op2;
        op2->Prev = op1;
        op1b->Prev = op2b;
        op2b->Next = op1b;
    }
    return true;
}

// Connects the rings at a recorded join, which merges two records or splits one. On success the
// two points in j lie on the parts to be kept, and the caller reads them. All failing paths return
// before any ring is changed.
bool ClipEngine::JoinPoints(Join& j, OutRec* outRec1, OutRec* outRec2) {
    OutPt* op1 = j.OutPt1;
    OutPt* op1b;
    OutPt* op2 = j.OutPt2;
    OutPt* op2b;

    // Three kinds of join: horizontal (points anywhere along collinear
    // horizontals, OffPt on the same line); non-horizontal (both points at the
    // bottom of the overlap, OffPt above); strictly simple (all three equal).
    const bool isHorizontal = j.OutPt1->Pt.Y == j.OffPt.Y;

    if (isHorizontal && j.OffPt == j.OutPt1->Pt && j.OffPt == j.OutPt2->Pt) {
        // Touching at a single point only matters within one ring, where it leads to a split;
        // separate rings may touch.
        if (outRec1 != outRec2) return false;
        op1b = j.OutPt1->Next;
        while (op1b != op1 && op1b->Pt == j.OffPt) op1b = op1b->Next;
        const bool reverse1 = op1b->Pt.Y > j.OffPt.Y;
        op2b = j.OutPt2->Next;
        while (op2b != op2 && op2b->Pt == j.OffPt) op2b = op2b->Next;
        const bool reverse2 = op2b->Pt.Y > j.OffPt.Y;
        // One strand must come from below and the other from above, or else cutting here would not
        // give two proper rings.
        if (reverse1 == reverse2) return false;
        SpliceAtJoin(j, op1, op2, reverse1);
        return true;
    }

    if (isHorizontal) {
        // Where the horizontals overlap is not known yet.
        op1b = op1;
        while (op1->Prev->Pt.Y == op1->Pt.Y && op1->Prev != op1b && op1->Prev != op2) op1 = op1->Prev;
        while (op1b->Next->Pt.Y == op1b->Pt.Y && op1b->Next != op1 && op1b->Next != op2) op1b = op1b->Next;
        // Walking along the horizontal came back round to its start or to the other point, so
        // there is no separate stretch to join.
        if (op1b->Next == op1 || op1b->Next == op2) return false;  // a flat polygon

        op2b = op2;
        while (op2->Prev->Pt.Y == op2->Pt.Y && op2->Prev != op2b && op2->Prev != op1b) op2 = op2->Prev;
        while (op2b->Next->Pt.Y == op2b->Pt.Y && op2b->Next != op2 && op2b->Next != op1) op2b = op2b->Next;
        if (op2b->Next == op2 || op2b->Next == op1) return false;  // a flat polygon

        cInt Left, Right;
        if (!GetOverlap(op1->Pt.X, op1b->Pt.X, op2->Pt.X, op2b->Pt.X, Left, Right)) return false;

        // Joining overlapping edges makes a spike that is cleaned later;
        // op1 and op2 must stay off the discarded side for other joins.
        IntPoint Pt;
        bool DiscardLeftSide;
        // The join point is the first of the four ends found inside the overlap. The side to
        // discard is the one its own segment runs towards, so that the remaining points stay
        // usable for later joins.
        if (op1->Pt.X >= Left && op1->Pt.X <= Right) {
            Pt = op1->Pt;
            DiscardLeftSide = op1->Pt.X > op1b->Pt.X;
        } else if (op2->Pt.X >= Left && op2->Pt.X <= Right) {
            Pt = op2->Pt;
            DiscardLeftSide = op2->Pt.X > op2b->Pt.X;
        } else if (op1b->Pt.X >= Left && op1b->Pt.X <= Right) {
            Pt = op1b->Pt;
            DiscardLeftSide = op1b->Pt.X > op1->Pt.X;
        } else {
            Pt = op2b->Pt;
            DiscardLeftSide = op2b->Pt.X > op2->Pt.X;
        }
        j.OutPt1 = op1;
        j.OutPt2 = op2;
        return JoinHorz(op1, op1b, op2, op2b, Pt, DiscardLeftSide);
    }

    // Non-horizontal: both points share Y, OffPt is above them.
    op1b = op1->Next;
    while (op1b->Pt == op1->Pt && op1b != op1) op1b = op1b->Next;
    // Looks for the neighbour that rises from op1 along the line to OffPt, first by Next and then
    // by Prev. If neither fits, earlier joins have changed the ring and this join no longer
    // applies.
    const bool Reverse1 = op1b->Pt.Y > op1->Pt.Y || !SlopesEqual(op1->Pt, op1b->Pt, j.OffPt, m_UseFullRange);
    if (Reverse1) {
        op1b = op1->Prev;
        while (op1b->Pt == op1->Pt && op1b != op1) op1b = op1b->Prev;
        if (op1b->Pt.Y > op1->Pt.Y || !SlopesEqual(op1->Pt, op1b->Pt, j.OffPt, m_UseFullRange)) return false;
    }
    op2b = op2->Next;
    while (op2b->Pt == op2->Pt && op2b != op2) op2b = op2b->Next;
    const bool Reverse2 = op2b->Pt.Y > op2->Pt.Y || !SlopesEqual(op2->Pt, op2b->Pt, j.OffPt, m_UseFullRange);
    if (Reverse2) {
        op2b = op2->Prev;
        while (op2b->Pt == op2->Pt && op2b != op2) op2b = op2b->Prev;
        if (op2b->Pt.Y > op2->Pt.Y || !SlopesEqual(op2->Pt, op2b->Pt, j.OffPt, m_UseFullRange)) return false;
    }

    // Within a single ring the two strands must run in opposite directions. Equal directions would
    // not separate it into two rings.
    if (op1b == op1 || op2b == op2 || op1b == op2b || (outRec1 == outRec2 && Reverse1 == Reverse2)) return false;

    SpliceAtJoin(j, op1, op2, Reverse1);
    return true;
}

// After cross-linking, op1 and its copy op1b lie on different strands. For a single ring they mark
// the two parts it was split into, which is why they are stored back into the join.
void ClipEngine::SpliceAtJoin(Join& j, OutPt* op1, OutPt* op2, bool reverse) {
    // Cross-links the rings at op1 and op2 through duplicates of both points.
    OutPt* op1b = DupOutPt(op1, !reverse);
    OutPt* op2b = DupOutPt(op2, reverse);
    if (reverse) {
        op1->Prev = op2;
        op2->Next = op1;
        op1b->Next = op2b;
        op2b->Prev = op1b;
    } else {
        op1->Next = op2;
        op2->Prev = op1;
        op1b->Prev = op2b;
        op2b->Next = op1b;
    }
    j.OutPt1 = op1;
    j.OutPt2 = op1b;
}

// After a ring splits into two parts side by side, contours contained in the old record are tested
// against the new part and moved if they lie in it.
void ClipEngine::FixupFirstLefts1(OutRec* OldOutRec, OutRec* NewOutRec) {
    for (OutRec* outRec : m_PolyOuts) {
        OutRec* firstLeft = ParseFirstLeft(outRec->FirstLeft);
        if (outRec->Pts != nullptr && firstLeft == OldOutRec) {
            if (Poly2ContainsPoly1(outRec->Pts, NewOutRec->Pts)) outRec->FirstLeft = NewOutRec;
        }
    }
}

void ClipEngine::FixupFirstLefts2(OutRec* innerOutRec, OutRec* outerOutRec) {
    // A polygon split so that one part is inside the other: the polygons that
    // shared the outer's container may now sit inside either part.
    OutRec* orfl = outerOutRec->FirstLeft;
    for (OutRec* outRec : m_PolyOuts) {
        if (outRec->Pts == nullptr || outRec == outerOutRec || outRec == innerOutRec) continue;
        OutRec* firstLeft = ParseFirstLeft(outRec->FirstLeft);
        // Only contours linked to one of the two parts, or to their common container, can be
        // affected.
        if (firstLeft != orfl && firstLeft != innerOutRec && firstLeft != outerOutRec) continue;
        if (Poly2ContainsPoly1(outRec->Pts, innerOutRec->Pts))
            outRec->FirstLeft = innerOutRec;
        else if (Poly2ContainsPoly1(outRec->Pts, outerOutRec->Pts))
            outRec->FirstLeft = outerOutRec;
        else if (outRec->FirstLeft == innerOutRec || outRec->FirstLeft == outerOutRec)
            outRec->FirstLeft = orfl;
    }
}

// After a merge the old record's contents all belong to the new one, so no containment test is
// needed.
void ClipEngine::FixupFirstLefts3(OutRec* OldOutRec, OutRec* NewOutRec) {
    for (OutRec* outRec : m_PolyOuts) {
        OutRec* firstLeft = ParseFirstLeft(outRec->FirstLeft);
        if (outRec->Pts != nullptr && firstLeft == OldOutRec) outRec->FirstLeft = NewOutRec;
    }
}

// Turns the joins collected in the sweep into actual merges and splits. Points carry the index
// they had when created, so GetOutRec is used to find the record that holds them after earlier
// joins.
void ClipEngine::JoinCommonEdges() {
    for (size_t i = 0; i < m_Joins.size(); i++) {
        Join& join = m_Joins[i];

        OutRec* outRec1 = GetOutRec(join.OutPt1->Idx);
        OutRec* outRec2 = GetOutRec(join.OutPt2->Idx);

        if (outRec1->Pts == nullptr || outRec2->Pts == nullptr) continue;
        if (outRec1->IsOpen || outRec2->IsOpen) continue;

        // The fragment with the right hole state, taken before joining.
        OutRec* holeStateRec;
        if (outRec1 == outRec2)
            holeStateRec = outRec1;
        else if (OutRec1RightOfOutRec2(outRec1, outRec2))
            holeStateRec = outRec2;
        else if (OutRec1RightOfOutRec2(outRec2, outRec1))
            holeStateRec = outRec1;
        else
            holeStateRec = GetLowermostRec(outRec1, outRec2);

        if (!JoinPoints(join, outRec1, outRec2)) continue;

        if (outRec1 == outRec2) {
            // One polygon split into two.
            outRec1->Pts = join.OutPt1;
            outRec1->BottomPt = nullptr;
            outRec2 = CreateOutRec();
            outRec2->Pts = join.OutPt2;

            // Must be done before the next join, which may refer to points that have just moved to
            // this record.
            UpdateOutPtIdxs(*outRec2);

            // The split gives one of three shapes: the new part inside the old, the old inside the
            // new, or both side by side. A part inside the other gets the opposite hole state and
            // is turned if its direction does not fit.
            if (Poly2ContainsPoly1(outRec2->Pts, outRec1->Pts)) {
                outRec2->IsHole = !outRec1->IsHole;
                outRec2->FirstLeft = outRec1;
                if (m_UsingPolyTree) FixupFirstLefts2(outRec2, outRec1);
                if ((outRec2->IsHole ^ m_ReverseSolution) == (AreaOf(*outRec2) > 0)) ReversePolyPtLinks(outRec2->Pts);
            } else if (Poly2ContainsPoly1(outRec1->Pts, outRec2->Pts)) {
                outRec2->IsHole = outRec1->IsHole;
                // The old record turned out to be the inner part, so the two exchange roles: the
                // new one takes over hole state and container, and the old one becomes its
                // content.
                outRec1->IsHole = !outRec2->IsHole;
                outRec2->FirstLeft = outRec1->FirstLeft;
                outRec1->FirstLeft = outRec2;
                if (m_UsingPolyTree) FixupFirstLefts2(outRec1, outRec2);
                if ((outRec1->IsHole ^ m_ReverseSolution) == (AreaOf(*outRec1) > 0)) ReversePolyPtLinks(outRec1->Pts);
            } else {
                outRec2->IsHole = outRec1->IsHole;
                outRec2->FirstLeft = outRec1->FirstLeft;
                if (m_UsingPolyTree) FixupFirstLefts1(outRec1, outRec2);
            }
        } else {
            // Two polygons joined into one.
            outRec2->Pts = nullptr;
            outRec2->BottomPt = nullptr;
            // The absorbed record forwards to the survivor through Idx for GetOutRec, and through
            // FirstLeft for ParseFirstLeft.
            outRec2->Idx = outRec1->Idx;

            outRec1->IsHole = holeStateRec->IsHole;
            if (holeStateRec == outRec2) outRec1->FirstLeft = outRec2->FirstLeft;
            outRec2->FirstLeft = outRec1;

            if (m_UsingPolyTree) FixupFirstLefts3(outRec2, outRec1);
        }
    }
}

// Splits rings that touch themselves at a vertex. The loop uses an index because each split
// appends a record to m_PolyOuts, and these new rings need the same check.
void ClipEngine::DoSimplePolygons() {
    size_t i = 0;
    while (i < m_PolyOuts.size()) {
        OutRec* outrec = m_PolyOuts[i++];
        OutPt* op = outrec->Pts;
        if (op == nullptr || outrec->IsOpen) continue;
        do {  // each point until a duplicate is found
            OutPt* op2 = op->Next;
            while (op2 != outrec->Pts) {
                // Neighbouring points are excluded, since cutting between them would leave a ring
                // with a single point.
                if (op->Pt == op2->Pt && op2->Next != op && op2->Prev != op) {
                    // Split the polygon in two.
                    OutPt* op3 = op->Prev;
                    OutPt* op4 = op2->Prev;
                    // Exchanges the predecessors of the two equal points. The ring X, c, d, X', a,
                    // b becomes X, c, d and X', a, b.
                    op->Prev = op4;
                    op4->Next = op;
                    op2->Prev = op3;
                    op3->Next = op2;

                    outrec->Pts = op;
                    OutRec* outrec2 = CreateOutRec();
                    outrec2->Pts = op2;
                    UpdateOutPtIdxs(*outrec2);
                    if (Poly2ContainsPoly1(outrec2->Pts, outrec->Pts)) {
                        outrec2->IsHole = !outrec->IsHole;
                        outrec2->FirstLeft = outrec;
                        if (m_UsingPolyTree) FixupFirstLefts2(outrec2, outrec);
                    } else if (Poly2ContainsPoly1(outrec->Pts, outrec2->Pts)) {
                        outrec2->IsHole = outrec->IsHole;
                        outrec->IsHole = !outrec2->IsHole;
                        outrec2->FirstLeft = outrec->FirstLeft;
                        outrec->FirstLeft = outrec2;
                        if (m_UsingPolyTree) FixupFirstLefts2(outrec, outrec2);
                    } else {
                        outrec2->IsHole = outrec->IsHole;
                        outrec2->FirstLeft = outrec->FirstLeft;
                        if (m_UsingPolyTree) FixupFirstLefts1(outrec, outrec2);
                    }
                    op2 = op;  // ready for the next iteration
                }
                op2 = op2->Next;
            }
            op = op->Next;
        } while (op != outrec->Pts);
    }
}

// ---------------------------------------------------------------- statics

double ClipEngine::Area(const Path& poly) {
    const size_t cnt = poly.size();
    if (cnt < 3) return 0;
    double a = 0;
    for (size_t i = 0, j = cnt - 1; i < cnt; ++i) {
        // The coordinates become doubles before they are added, so large values cannot overflow.
        // The factor -0.5 at the end makes (0,0), (10,0), (10,10), (0,10) come out as +100.
        a += (static_cast<double>(poly[j].X) + static_cast<double>(poly[i].X)) *
             (static_cast<double>(poly[j].Y) - static_cast<double>(poly[i].Y));
        j = i;
    }
    return -a * 0.5;
}

// Returns 0 outside, 1 inside and -1 on the boundary; fewer than three points count as outside.
// The last round uses path[0] again, which supplies the closing edge.
int ClipEngine::PointInPolygon(const IntPoint& pt, const Path& path) {
    // Differences are taken exactly, so no input can overflow.
    int result = 0;
    const size_t cnt = path.size();
    if (cnt < 3) return 0;
    IntPoint ip = path[0];
    for (size_t i = 1; i <= cnt; ++i) {
        const IntPoint ipNext = i == cnt ? path[0] : path[i];
        if (ipNext.Y == pt.Y) {
            if (ipNext.X == pt.X || (ip.Y == pt.Y && ((ipNext.X > pt.X) == (ip.X < pt.X)))) return -1;
        }
        // Counts an end at exactly pt.Y as not less, so a vertex on the line does not toggle the
        // result twice.
        if ((ip.Y < pt.Y) != (ipNext.Y < pt.Y)) {
            if (ip.X >= pt.X) {
                if (ipNext.X > pt.X) {
                    result = 1 - result;
                } else {
                    const double d = DiffD(ip.X, pt.X) * DiffD(ipNext.Y, pt.Y) - DiffD(ipNext.X, pt.X) * DiffD(ip.Y, pt.Y);
                    if (d == 0) return -1;
                    if ((d > 0) == (ipNext.Y > ip.Y)) result = 1 - result;
                }
            } else if (ipNext.X > pt.X) {
                const double d = DiffD(ip.X, pt.X) * DiffD(ipNext.Y, pt.Y) - DiffD(ipNext.X, pt.X) * DiffD(ip.Y, pt.Y);
                if (d == 0) return -1;
                if ((d > 0) == (ipNext.Y > ip.Y)) result = 1 - result;
            }
        }
        ip = ipNext;
    }
    return result;
}

// A union of the polygon with nothing else resolves its self-intersections under the given fill
// rule, and strictly simple mode also splits rings that touch themselves. Too few usable points
// give an empty result.
Paths ClipEngine::SimplifyPolygon(const Path& poly, PolyFillType fillType) {
    Paths result;
    ClipEngine c;
    c.SetStrictlySimple(true);
    c.AddPath(poly, ptSubject, true);
    c.Execute(ctUnion, result, fillType, fillType);
    return result;
}

Paths ClipEngine::SimplifyPolygons(const Paths& polys, PolyFillType fillType) {
    Paths result;
    ClipEngine c;
    c.SetStrictlySimple(true);
    c.AddPaths(polys, ptSubject, true);
    c.Execute(ctUnion, result, fillType, fillType);
    return result;
}

namespace {

double DistanceFromLineSqrd(const IntPoint& pt, const IntPoint& ln1, const IntPoint& ln2) {
    // Line through ln1 and ln2 as Ax + By + C = 0; the distance is
    // (Ax + By + C) / sqrt(A^2 + B^2), squared here.
    const double A = DiffD(ln1.Y, ln2.Y);
    const double B = DiffD(ln2.X, ln1.X);
    double C = A * static_cast<double>(ln1.X) + B * static_cast<double>(ln1.Y);
    C = A * static_cast<double>(pt.X) + B * static_cast<double>(pt.Y) - C;
    // ln1 and ln2 must be different points, otherwise A and B are both 0 and so is the divisor.
    return (C * C) / (A * A + B * B);
}

bool SlopesNearCollinear(const IntPoint& pt1, const IntPoint& pt2, const IntPoint& pt3, double distSqrd) {
    // Most accurate when the point geometrically between the others is tested;
    // with spikes that is pt1 or pt3.
    auto absDiff = [](cInt a, cInt b) {
        const i128 d = static_cast<i128>(a) - static_cast<i128>(b);
        return d < 0 ? -d : d;
    };
    // Compares along the axis on which pt1 and pt2 differ more, since there the order of the
    // points is clearest.
    if (absDiff(pt1.X, pt2.X) > absDiff(pt1.Y, pt2.Y)) {
        if ((pt1.X > pt2.X) == (pt1.X < pt3.X)) return DistanceFromLineSqrd(pt1, pt2, pt3) < distSqrd;
        if ((pt2.X > pt1.X) == (pt2.X < pt3.X)) return DistanceFromLineSqrd(pt2, pt1, pt3) < distSqrd;
        return DistanceFromLineSqrd(pt3, pt1, pt2) < distSqrd;
    }
    if ((pt1.Y > pt2.Y) == (pt1.Y < pt3.Y)) return DistanceFromLineSqrd(pt1, pt2, pt3) < distSqrd;
    if ((pt2.Y > pt1.Y) == (pt2.Y < pt3.Y)) return DistanceFromLineSqrd(pt2, pt1, pt3) < distSqrd;
    return DistanceFromLineSqrd(pt3, pt1, pt2) < distSqrd;
}

// The comparison is inclusive, so identical points are close even for a distance of 0.
bool PointsAreClose(const IntPoint& pt1, const IntPoint& pt2, double distSqrd) {
    const double dx = static_cast<double>(pt1.X) - static_cast<double>(pt2.X);
    const double dy = static_cast<double>(pt1.Y) - static_cast<double>(pt2.Y);
    return dx * dx + dy * dy <= distSqrd;
}

// Unlinks the point and returns the one before it. Setting that one's Idx to 0 makes CleanPolygon
// check it again, as its neighbour has changed.
OutPt* ExcludeOp(OutPt* op) {
    OutPt* result = op->Prev;
    result->Next = op->Next;
    op->Next->Prev = result;
    result->Idx = 0;
    return result;
}

// Places a copy of the pattern at each path point, added or subtracted, then spans a quad between
// each pair of matching edges in consecutive copies. A closed path of 3 points with a pattern of 4
// gives 12 quads, an open one 8. The caller unites the quads.
Paths Minkowski(const Path& pattern, const Path& path, bool IsSum, bool IsClosed) {
    const int delta = IsClosed ? 1 : 0;
    const size_t polyCnt = pattern.size();
    const size_t pathCnt = path.size();
    Paths result;
    result.reserve(pathCnt);
    for (size_t i = 0; i < pathCnt; i++) {
        Path p;
        p.reserve(polyCnt);
        for (const IntPoint& ip : pattern)
            p.emplace_back(IsSum ? WrapAdd(path[i].X, ip.X) : WrapSub(path[i].X, ip.X),
                           IsSum ? WrapAdd(path[i].Y, ip.Y) : WrapSub(path[i].Y, ip.Y));
        result.push_back(std::move(p));
    }

    Paths quads;
    if (pathCnt == 0 || polyCnt == 0) return quads;
    quads.reserve((pathCnt + delta) * (polyCnt + 1));
    for (size_t i = 0; i + 1 < pathCnt + delta; i++)
        for (size_t j = 0; j < polyCnt; j++) {
            Path quad;
            quad.reserve(4);
            quad.push_back(result[i % pathCnt][j % polyCnt]);
            quad.push_back(result[(i + 1) % pathCnt][j % polyCnt]);
            quad.push_back(result[(i + 1) % pathCnt][(j + 1) % polyCnt]);
            quad.push_back(result[i % pathCnt][(j + 1) % polyCnt]);
            // All quads get the same orientation, so overlapping ones add up in a non-zero union
            // and do not cancel each other.
            if (!ClipEngine::Orientation(quad)) std::reverse(quad.begin(), quad.end());
            quads.push_back(std::move(quad));
        }
    return quads;
}

Path TranslatePath(const Path& path, const IntPoint& delta) {
    Path outPath;
    outPath.reserve(path.size());
    for (const IntPoint& p : path) outPath.emplace_back(WrapAdd(p.X, delta.X), WrapAdd(p.Y, delta.Y));
    return outPath;
}

void AddPolyNodeToPaths(const PolyNode& root, ClipEngine::NodeType nt, Paths& paths) {
    // Depth first, parents before children, without recursion.
    if (nt == ClipEngine::ntOpen) return;
    // Children are pushed in reverse, so they come off the stack in their stored order.
    std::vector<const PolyNode*> stack{&root};
    while (!stack.empty()) {
        const PolyNode* node = stack.back();
        stack.pop_back();
        const bool match = nt != ClipEngine::ntClosed || !node->IsOpen();
        if (!node->m_polygon.empty() && match) paths.push_back(node->m_polygon);
        for (auto it = node->m_Childs.rbegin(); it != node->m_Childs.rend(); ++it) stack.push_back(*it);
    }
}

}  // namespace

Path ClipEngine::CleanPolygon(const Path& path, double distance) {
    // Strips vertices closer than distance to a neighbour or to the line
    // through their neighbours; ~sqrt(2) strips points within one unit in x and y.
    size_t cnt = path.size();
    if (cnt == 0) return Path();

    // Sized once and not changed afterwards, because the links are addresses of its elements.
    std::vector<OutPt> outPts(cnt);
    for (size_t i = 0; i < cnt; ++i) {
        outPts[i].Pt = path[i];
        outPts[i].Next = &outPts[(i + 1) % cnt];
        outPts[i].Next->Prev = &outPts[i];
        outPts[i].Idx = 0;
    }

    const double distSqrd = distance * distance;
    OutPt* op = &outPts[0];
    // Idx 1 marks a vertex that passed all tests. The loop ends on reaching a marked one, or when
    // at most two points remain linked.
    while (op->Idx == 0 && op->Next != op->Prev) {
        if (PointsAreClose(op->Pt, op->Prev->Pt, distSqrd)) {
            op = ExcludeOp(op);
            cnt--;
        } else if (PointsAreClose(op->Prev->Pt, op->Next->Pt, distSqrd)) {
            // The neighbours on both sides nearly coincide, so op is the tip of a spike; the tip
            // and one of the two neighbours go.
            ExcludeOp(op->Next);
            op = ExcludeOp(op);
            cnt -= 2;
        } else if (SlopesNearCollinear(op->Prev->Pt, op->Pt, op->Next->Pt, distSqrd)) {
            op = ExcludeOp(op);
            cnt--;
        } else {
            op->Idx = 1;
            op = op->Next;
        }
    }

    // Fewer than three points make no polygon, and the result is empty.
    if (cnt < 3) cnt = 0;
    Path result;
    result.reserve(cnt);
    for (size_t i = 0; i < cnt; ++i) {
        result.push_back(op->Pt);
        op = op->Next;
    }
    return result;
}

Paths ClipEngine::CleanPolygons(const Paths& polys, double distance) {
    Paths result;
    result.reserve(polys.size());
    for (const Path& p : polys) result.push_back(CleanPolygon(p, distance));
    return result;
}

Paths ClipEngine::MinkowskiSum(const Path& pattern, const Path& path, bool pathIsClosed) {
    Paths paths = Minkowski(pattern, path, true, pathIsClosed);
    ClipEngine c;
    c.AddPaths(paths, ptSubject, true);
    // The engine has already copied the quads as edges, so the same variable can take the result.
    c.Execute(ctUnion, paths, pftNonZero, pftNonZero);
    return paths;
}

Paths ClipEngine::MinkowskiSum(const Path& pattern, const Paths& paths, bool pathIsClosed) {
    Paths solution;
    ClipEngine c;
    // Gathers the quads of all paths in one engine, so that sums which overlap are merged by a
    // single union. The temporary quads are copied as they are added.
    for (const Path& p : paths) {
        Paths tmp = Minkowski(pattern, p, true, pathIsClosed);
        c.AddPaths(tmp, ptSubject, true);
        // The path itself, moved by the pattern's first point, fills the middle.
        if (pathIsClosed && !pattern.empty()) c.AddPath(TranslatePath(p, pattern[0]), ptClip, true);
    }
    c.Execute(ctUnion, solution, pftNonZero, pftNonZero);
    return solution;
}

// Subtracts each point of poly1 from each point of poly2, treating poly2 as closed, and unites the
// resulting quads.
Paths ClipEngine::MinkowskiDiff(const Path& poly1, const Path& poly2) {
    Paths paths = Minkowski(poly1, poly2, false, true);
    ClipEngine c;
    c.AddPaths(paths, ptSubject, true);
    c.Execute(ctUnion, paths, pftNonZero, pftNonZero);
    return paths;
}

Paths ClipEngine::PolyTreeToPaths(const PolyTree& polytree) {
    Paths result;
    result.reserve(polytree.Total());
    AddPolyNodeToPaths(polytree, ntAny, result);
    return result;
}

// Looks only at the direct children of the root, because BuildResult2 places open paths there and
// nowhere deeper.
Paths ClipEngine::OpenPathsFromPolyTree(const PolyTree& polytree) {
    Paths result;
    result.reserve(polytree.ChildCount());
    for (const PolyNode* child : polytree.m_Childs)
        if (child->IsOpen()) result.push_back(child->m_polygon);
    return result;
}

// Visits the whole tree and leaves out open nodes. Nesting is lost, but outer contours and holes
// still differ in orientation.
Paths ClipEngine::ClosedPathsFromPolyTree(const PolyTree& polytree) {
    Paths result;
    result.reserve(polytree.Total());
    AddPolyNodeToPaths(polytree, ntClosed, result);
    return result;
}

}  // namespace Ostrel
