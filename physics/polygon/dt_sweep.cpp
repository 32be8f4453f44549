/*
 * Grows a triangle mesh upward from an artificial base edge and then picks out the triangles that
 * belong to the polygon. PrepareTriangulation must run first: it fills the context with sorted,
 * merged points, rings and constraints, which Sweep::Run then takes point by point. Rotate changes
 * triangles in place, so three kinds of links have to agree after each step: neighbours with each
 * other, a point with one triangle around it, and a front node with the triangle under its edge.
 * The walks, flips and front lookups rely on them.
 */
#include "physics/polygon/dt_sweep.h"

#include <algorithm>
#include <utility>

#include "physics/polygon/exact_predicates.h"
#include "physics/polygon/polygon_log.h"

namespace Ostrel::Physics2D::Common::Triangulation {

using Corvane::Platform::InvalidOperationException;

AdvancingFront::AdvancingFront(AdvancingFrontNode* head, AdvancingFrontNode* tail) : Head(head), Tail(tail) {
    for (AdvancingFrontNode* n = head; n != nullptr; n = n->Next) m_byX.emplace(n->Value.RawValue(), n);
}

// Finds the last node whose key is not above x. With keys 0, 4 and 9, both x = 4 and x = 7 give
// the node at 4.
AdvancingFrontNode* AdvancingFront::LocateNode(Fixed x) const {
    auto it = m_byX.upper_bound(x.RawValue());
    return it == m_byX.begin() ? Head : std::prev(it)->second;
}

AdvancingFrontNode* AdvancingFront::LocatePoint(const TriangulationPoint* point) const {
    const auto it = m_byX.find(point->X.RawValue());
    AdvancingFrontNode* node = it == m_byX.end() ? nullptr : it->second;
    // A new point straight above a node shares its x until the node is covered.
    if (node != nullptr && node->Point != point && node->Next != nullptr && node->Next->Value == node->Value) node = node->Next;
    if (node == nullptr || node->Point != point) throw InvalidOperationException("Failed to find Node for given afront point");
    return node;
}

void AdvancingFront::InsertAfter(AdvancingFrontNode* node, AdvancingFrontNode* added) {
    added->Next = node->Next;
    added->Prev = node;
    node->Next->Prev = added;
    node->Next = added;
    m_byX.emplace(added->Value.RawValue(), added);  // kept by node when both have one x
}

void AdvancingFront::Remove(AdvancingFrontNode* node) {
    node->Prev->Next = node->Next;
    node->Next->Prev = node->Prev;
    const auto it = m_byX.find(node->Value.RawValue());
    if (it == m_byX.end() || it->second != node) return;
    // The map holds one entry per x. When a point was added straight above this node, the entry
    // still names this node and passes to the upper one here; erasing it would leave the upper
    // node impossible to locate.
    if (node->Next->Value == node->Value) {
        it->second = node->Next;
    } else {
        m_byX.erase(it);
    }
}

namespace {

// Coordinates within +-2^28 keep every difference the sweep forms (the
// artificial points included) below 2^30, where the tests are exact.
constexpr int64_t kLimitRaw = int64_t(1) << 60;

int Orient(const TriangulationPoint* a, const TriangulationPoint* b, const TriangulationPoint* c) {
    return Exact::Orient(a->Position(), b->Position(), c->Position());
}

// One hop is enough, because MergedInto is set only to points kept in Points, and those have it
// null.
TriangulationPoint* Canonical(TriangulationPoint* p) { return p->MergedInto != nullptr ? p->MergedInto : p; }

// No three of the points make a turn (repeats allowed).
template <class List>
bool AllCollinear(const List& points) {
    // Tests the points against the line through the first point and the first one that differs
    // from it. If all are equal, b stays null and the result is true. The list must not be empty.
    const TriangulationPoint* a = &*points[0];
    const TriangulationPoint* b = nullptr;
    for (const auto& p : points) {
        if (b == nullptr && (p->X != a->X || p->Y != a->Y)) b = &*p;
        if (b != nullptr && Orient(a, b, &*p) != 0) return false;
    }
    return true;
}

void Trace(const char* line) {
    if (PolygonLog::Enabled()) PolygonLog::Debug(line);
}

class Sweep {
public:
    explicit Sweep(DTSweepContext& tcx) : m_tcx(tcx) {}

    // The first point is already a corner of the starting triangle, so the loop begins at the
    // second. An edge waits for its upper end, when both ends are in the mesh. The node stays on
    // the front through all edges of its point, because no fill in between removes it.
    void Run() {
        if (m_tcx.Degenerate) return;
        CreateAdvancingFront();
        const auto& points = m_tcx.Points;
        for (size_t i = 1; i < points.size(); ++i) {
            AdvancingFrontNode* node = PointEvent(points[i]);
            for (DTSweepConstraint* e : points[i]->Edges) EdgeEvent(e, node);
        }
        FinalizationPolygon();
    }

private:
    using Edge = std::pair<DelaunayTriangle*, int>;

    AdvancingFront& Front() { return *m_tcx.Front; }

    void CreateAdvancingFront() {
        const auto& points = m_tcx.Points;
        int64_t xmin = points[0]->X.RawValue(), xmax = xmin, ymin = points[0]->Y.RawValue(), ymax = ymin;
        for (const TriangulationPoint* p : points) {
            xmin = std::min(xmin, p->X.RawValue());
            xmax = std::max(xmax, p->X.RawValue());
            ymin = std::min(ymin, p->Y.RawValue());
            ymax = std::max(ymax, p->Y.RawValue());
        }
        // The margin is about 30 percent of the larger extent, and the 1 keeps it above zero. For
        // points spanning the full 2^29, head and tail are 1.6 * 2^29 = 0.8 * 2^30 apart, still
        // under the bound the exact tests need.
        const int64_t d = std::max(xmax - xmin, ymax - ymin) / 10 * 3 + 1;
        m_tcx.HeadPoint = TriangulationPoint(Fixed::FromRaw(xmin - d), Fixed::FromRaw(ymin - d));
        m_tcx.TailPoint = TriangulationPoint(Fixed::FromRaw(xmax + d), Fixed::FromRaw(ymin - d));
        TriangulationPoint* first = points[0];
        DelaunayTriangle* t = m_tcx.NewTriangle(&m_tcx.HeadPoint, &m_tcx.TailPoint, first);
        AdvancingFrontNode* head = m_tcx.NewNode(&m_tcx.HeadPoint);
        AdvancingFrontNode* middle = m_tcx.NewNode(first);
        AdvancingFrontNode* tail = m_tcx.NewNode(&m_tcx.TailPoint);
        head->Next = middle;
        middle->Prev = head;
        middle->Next = tail;
        tail->Prev = middle;
        head->Triangle = t;
        middle->Triangle = t;
        m_tcx.FrontStorage = std::make_unique<AdvancingFront>(head, tail);
        m_tcx.Front = m_tcx.FrontStorage.get();
    }

    AdvancingFrontNode* PointEvent(TriangulationPoint* p) {
        // LocateNode gives a node at or left of p, so the test below holds only when both x are
        // equal. That node cannot be Head, which lies left of every point, so Fill finds a
        // neighbour on both sides.
        AdvancingFrontNode* node = Front().LocateNode(p->X);
        AdvancingFrontNode* added = NewFrontTriangle(p, node);
        // A node straight below p would end up under the front: cover it.
        if (p->X <= node->Point->X) Fill(node);
        FillAdvancingFront(added);
        return added;
    }

    AdvancingFrontNode* NewFrontTriangle(TriangulationPoint* p, AdvancingFrontNode* node) {
        // The left node is no higher than p, and the right one is strictly lower, or it would come
        // later in (y, x) order. So p is above the front edge and t is counter-clockwise.
        DelaunayTriangle* t = m_tcx.NewTriangle(p, node->Point, node->Next->Point);
        t->MarkNeighbor(node->Triangle);
        AdvancingFrontNode* added = m_tcx.NewNode(p);
        // The front must hold p before Legalize runs, because a flip looks up the nodes of open
        // edges. Edge 0, opposite p, is the only one with a triangle behind it.
        Front().InsertAfter(node, added);
        added->Triangle = t;
        node->Triangle = t;
        Legalize({{t, 0}});
        return added;
    }

    // Closes the dip at node with a triangle over its two front edges.
    void Fill(AdvancingFrontNode* node) {
        AdvancingFrontNode* prev = node->Prev;
        AdvancingFrontNode* next = node->Next;
        // Callers pass a valley or the node straight below a new point, which makes these corners
        // counter-clockwise. Edge 1, opposite node, becomes the new front edge, so only edges 0
        // and 2 are tested, and only after the front has been updated for the lookups a flip
        // makes.
        DelaunayTriangle* t = m_tcx.NewTriangle(prev->Point, node->Point, next->Point);
        t->MarkNeighbor(prev->Triangle);
        t->MarkNeighbor(node->Triangle);
        prev->Triangle = t;
        Front().Remove(node);
        Legalize({{t, 0}, {t, 2}});
    }

    static bool IsValley(const AdvancingFrontNode* n) { return Orient(n->Prev->Point, n->Point, n->Next->Point) > 0; }
    static bool Acute(const AdvancingFrontNode* n) {
        return Exact::Dot(n->Point->Position(), n->Prev->Point->Position(), n->Next->Point->Position()) > 0;
    }
    // m lies below n by more than their horizontal distance.
    static bool Steep(const AdvancingFrontNode* n, const AdvancingFrontNode* m) {
        const Fixed dx = m->Value > n->Value ? m->Value - n->Value : n->Value - m->Value;
        return n->Point->Y - m->Point->Y > dx;
    }

    // Each Fill removes the neighbour it is given, so the loops read n->Next and n->Prev afresh.
    // They stop at Tail and Head, and n itself stays in place for the edge events that follow.
    void FillAdvancingFront(AdvancingFrontNode* n) {
        // Small holes beside the new point.
        for (AdvancingFrontNode* r = n->Next; r->Next != nullptr && IsValley(r) && Acute(r); r = n->Next) Fill(r);
        for (AdvancingFrontNode* l = n->Prev; l->Prev != nullptr && IsValley(l) && Acute(l); l = n->Prev) Fill(l);
        // Deep basins on either side.
        if (n->Next->Next != nullptr && Steep(n, n->Next->Next)) FillBasin(n, true);
        if (n->Prev->Prev != nullptr && Steep(n, n->Prev->Prev)) FillBasin(n, false);
    }

    // Serves both sides through step. LeftNode is n and RightNode the far rim even when the basin
    // lies to the left of n.
    void FillBasin(AdvancingFrontNode* n, bool right) {
        auto step = [right](AdvancingFrontNode* x) { return right ? x->Next : x->Prev; };
        auto& basin = m_tcx.Basin;
        // Walks down to the last node before the front rises, then up to the top of that rise.
        // Reaching the end of the front on the way down means there is no far rim and nothing to
        // fill.
        AdvancingFrontNode* bottom = step(n);
        while (step(bottom) != nullptr && step(bottom)->Point->Y <= bottom->Point->Y) bottom = step(bottom);
        if (step(bottom) == nullptr) return;
        AdvancingFrontNode* rim = bottom;
        while (step(rim) != nullptr && rim->Point->Y < step(rim)->Point->Y) rim = step(rim);
        if (rim == bottom) return;
        basin.LeftNode = n;
        basin.BottomNode = bottom;
        basin.RightNode = rim;
        basin.Width = rim->Value > n->Value ? rim->Value - n->Value : n->Value - rim->Value;
        basin.LeftHighest = n->Point->Y > rim->Point->Y;
        // Depth is measured from the lower rim. With n at (0,10), the far rim at (4,8) and the
        // bottom at (2,1), the width is 4 and the depth 7, so filling starts; a node at y = 5 has
        // depth 3 and ends it.
        const Fixed top = basin.LeftHighest ? rim->Point->Y : n->Point->Y;
        auto rimNode = [&](const AdvancingFrontNode* x) { return x == n || x == rim; };
        AdvancingFrontNode* node = bottom;
        // Each fill takes one node off the front, so this ends.
        while (!rimNode(node)) {
            if (basin.Width > top - node->Point->Y || !IsValley(node)) return;  // shallow, or filled
            AdvancingFrontNode* prev = node->Prev;
            AdvancingFrontNode* next = node->Next;
            Fill(node);
            // Goes on with the lower neighbour, but passes over a rim while another node is left.
            // When both are rims, node becomes one of them and the loop ends.
            if (rimNode(prev)) {
                node = next;
            } else if (rimNode(next)) {
                node = prev;
            } else {
                node = prev->Point->Y < next->Point->Y ? prev : next;
            }
        }
    }

    // Goes from cheap to costly: the edge may exist already, filling may create it, and otherwise
    // flips force it in. InsertEdge needs the second test, since with q and p already joined it
    // would take p itself for a point lying on the edge.
    void EdgeEvent(DTSweepConstraint* e, AdvancingFrontNode* node) {
        m_tcx.EdgeEvent.ConstrainedEdge = e;
        m_tcx.EdgeEvent.Right = e->P->X > e->Q->X;
        if (MarkIfEdge(e->Q, e->P)) return;
        FillEdgeEvent(e, node);
        if (MarkIfEdge(e->Q, e->P)) return;
        InsertEdge(e->Q, e->P);
    }

    // Fills the front nodes under the edge so that it runs through triangles.
    void FillEdgeEvent(DTSweepConstraint* e, AdvancingFrontNode* node) {
        TriangulationPoint* q = e->Q;
        TriangulationPoint* p = e->P;
        if (p->X == q->X) return;  // straight down: already under the front
        const bool right = m_tcx.EdgeEvent.Right;
        // Ordering the ends by x makes a negative Orient mean below the edge, whichever way it
        // runs.
        const TriangulationPoint* left = right ? q : p;
        const TriangulationPoint* rightEnd = right ? p : q;
        auto step = [right](AdvancingFrontNode* x) { return right ? x->Next : x->Prev; };
        auto back = [right](AdvancingFrontNode* x) { return right ? x->Prev : x->Next; };
        auto inRange = [&](const AdvancingFrontNode* x) { return right ? x->Value < p->X : x->Value > p->X; };
        AdvancingFrontNode* r = step(node);
        while (r != nullptr && inRange(r)) {
            if (Orient(left, rightEnd, r->Point) < 0 && IsValley(r)) {
                // Filling r can turn the node before it into a valley, so the walk steps back one,
                // though not onto node, which later edges of this point still need. Each fill
                // shortens the front, so the walk ends.
                AdvancingFrontNode* before = back(r);
                Fill(r);
                r = before == node ? step(node) : before;
            } else {
                r = step(r);
            }
        }
    }

    // Calls f on the triangles around a until one returns true. The first walk goes
    // counter-clockwise; if it meets an open edge instead of coming back to start, a second one
    // goes clockwise from start. a->Triangle must be set and have a as a corner.
    template <class F>
    bool AnyAround(TriangulationPoint* a, F f) {
        DelaunayTriangle* start = a->Triangle;
        for (DelaunayTriangle* t = start; t != nullptr;) {
            if (f(t)) return true;
            t = t->Neighbors[(t->IndexOf(a) + 1) % 3];
            if (t == start) return false;  // closed fan
        }
        for (DelaunayTriangle* t = start->Neighbors[(start->IndexOf(a) + 2) % 3]; t != nullptr;
             t = t->Neighbors[(t->IndexOf(a) + 2) % 3]) {
            if (f(t)) return true;
        }
        return false;
    }

    // A triangle with the edge ab and the index of its corner opposite ab.
    Edge FindEdge(TriangulationPoint* a, TriangulationPoint* b) {
        Edge found{nullptr, -1};
        AnyAround(a, [&](DelaunayTriangle* t) {
            const int k = t->EdgeIndex(a, b);
            if (k >= 0) found = {t, k};
            return k >= 0;
        });
        return found;
    }

    bool MarkIfEdge(TriangulationPoint* a, TriangulationPoint* b) {
        const Edge e = FindEdge(a, b);
        if (e.first == nullptr) return false;
        e.first->MarkConstrainedEdge(e.second);
        return true;
    }

    void InsertEdge(TriangulationPoint* q, TriangulationPoint* p) {
        // The triangle at q that the edge leaves q through.
        DelaunayTriangle* start = nullptr;
        TriangulationPoint* l = nullptr;
        TriangulationPoint* r = nullptr;
        AnyAround(q, [&](DelaunayTriangle* t) {
            const int i = t->IndexOf(q);
            TriangulationPoint* b = t->Points[(i + 1) % 3];
            TriangulationPoint* c = t->Points[(i + 2) % 3];
            // In a counter-clockwise triangle (q, b, c) the edge leaves between b and c when p is
            // left of qb and right of qc. With q (0,0), p (0,-4), b (-1,-1) and c (1,-1) the signs
            // are plus and minus, so b becomes the right end.
            const int ob = Orient(q, b, p), oc = Orient(q, c, p);
            for (const auto& [x, o] : {std::pair{b, ob}, std::pair{c, oc}}) {
                if (o == 0 && Exact::Dot(q->Position(), x->Position(), p->Position()) > 0) {
                    throw PointOnEdgeException("EdgeEvent - Point on constrained edge not supported yet");
                }
            }
            if (ob > 0 && oc < 0) {
                start = t;
                r = b;
                l = c;
            }
            return start != nullptr;
        });
        if (start == nullptr) throw InvalidOperationException("Intersecting Constraints");

        // Walk to p, collecting the edges it crosses (left end, right end).
        std::vector<std::pair<TriangulationPoint*, TriangulationPoint*>> crossed;
        for (DelaunayTriangle* t = start;;) {
            // l stays left and r right of the line from q to p, so their edge is the one crossed
            // next. The corner v behind it then replaces the end on its own side.
            const int k = t->EdgeIndex(l, r);
            if (t->EdgeIsConstrained[k]) throw InvalidOperationException("Intersecting Constraints");
            crossed.emplace_back(l, r);
            DelaunayTriangle* ot = t->Neighbors[k];
            if (ot == nullptr) throw InvalidOperationException("Intersecting Constraints");
            TriangulationPoint* v = ot->Points[ot->Neighbors.IndexOf(t)];
            if (v == p) break;
            const int o = Orient(q, p, v);
            if (o == 0) throw PointOnEdgeException("Point on constrained edge not supported yet");
            (o > 0 ? l : r) = v;
            t = ot;
        }

        // Flip crossing edges until none is left; an edge whose quadrilateral
        // is not convex waits for its neighbours to be flipped first.
        std::deque<std::pair<TriangulationPoint*, TriangulationPoint*>> queue(crossed.begin(), crossed.end());
        std::vector<std::pair<TriangulationPoint*, TriangulationPoint*>> made;
        // An edge can be put back many times, so the rounds are capped: 2 crossed edges allow 8 *
        // 6 * 6 = 288, and going past that throws instead of looping on.
        const size_t budget = 8 * (crossed.size() + 4) * (crossed.size() + 4);
        for (size_t round = 0; !queue.empty(); ++round) {
            if (round > budget) throw InvalidOperationException("Intersecting Constraints");
            const auto [a, b] = queue.front();
            queue.pop_front();
            // Edges are queued as point pairs because a flip rewrites its triangles in place; a
            // stored triangle and index could by now mean another edge.
            const auto [t, k] = FindEdge(a, b);
            DelaunayTriangle* ot = t->Neighbors[k];
            TriangulationPoint* c = t->Points[k];
            TriangulationPoint* d = ot->Points[ot->Neighbors.IndexOf(t)];
            // A flip needs a and b strictly on opposite sides of cd. Otherwise one of the new
            // triangles would be flat or turned over.
            if (Orient(c, d, a) * Orient(c, d, b) >= 0) {
                queue.emplace_back(a, b);
                continue;
            }
            Rotate(t, k, false);
            if ((c == q && d == p) || (c == p && d == q)) continue;
            // The new diagonal still crosses when each segment separates the ends of the other.
            // One that touches q or p gives a zero sign and goes to made.
            if (Orient(q, p, c) * Orient(q, p, d) < 0 && Orient(c, d, q) * Orient(c, d, p) < 0) {
                Trace("[FLIP] - flipping and continuing with triangle still crossing edge");
                queue.emplace_back(c, d);
            } else {
                made.emplace_back(c, d);
            }
        }
        // Marked before Legalize, which leaves constrained edges alone and could otherwise flip
        // this one away again.
        if (!MarkIfEdge(q, p)) throw InvalidOperationException("Intersecting Constraints");
        Trace("[FLIP] - constrained edge done");

        std::vector<Edge> check;
        for (const auto& [c, d] : made) {
            const Edge e = FindEdge(c, d);
            if (e.first != nullptr) check.push_back(e);
        }
        Legalize(std::move(check));
    }

    // Flips unconstrained edges until each passes the empty-circle test.
    void Legalize(std::vector<Edge> stack) {
        // An entry can change meaning when its triangle is rotated, but each rotation pushes the
        // four outer edges again, so none escapes the test.
        while (!stack.empty()) {
            const auto [t, i] = stack.back();
            stack.pop_back();
            if (t->EdgeIsConstrained[i] || t->EdgeIsDelaunay[i]) continue;
            DelaunayTriangle* ot = t->Neighbors[i];
            if (ot == nullptr) continue;
            const int j = ot->Neighbors.IndexOf(t);
            if (!TriangulationUtil::InCircle(*t->Points[0], *t->Points[1], *t->Points[2], *ot->Points[j])) {
                // The mark saves a second test from either side, until a rotation beside the edge
                // clears it.
                t->EdgeIsDelaunay[i] = true;
                ot->EdgeIsDelaunay[j] = true;
                continue;
            }
            Rotate(t, i, true);
            // The new diagonal, edge 1 of t and edge 2 of ot, is left out because Rotate has
            // marked it as passed.
            stack.insert(stack.end(), {{t, 0}, {t, 2}, {ot, 0}, {ot, 1}});
        }
    }

    static void Relink(DelaunayTriangle* n, DelaunayTriangle* from, DelaunayTriangle* to) {
        if (n == nullptr) return;
        const int k = n->Neighbors.IndexOf(from);
        n->Neighbors[k] = to;
        n->EdgeIsDelaunay[k] = false;
    }

    // t = (a, b, c) and its neighbour across bc, (d, c, b), become (a, b, d)
    // and (a, d, c).
    void Rotate(DelaunayTriangle* t, int i, bool diagonalIsDelaunay) {
        DelaunayTriangle* ot = t->Neighbors[i];
        const int j = ot->Neighbors.IndexOf(t);
        // Everything is read before the first write, since both triangles are rewritten in place.
        // With i = 1, the corners a, b, c are 1, 2, 0, and ab has index 0, opposite c.
        TriangulationPoint* a = t->Points[i];
        TriangulationPoint* b = t->Points[(i + 1) % 3];
        TriangulationPoint* c = t->Points[(i + 2) % 3];
        TriangulationPoint* d = ot->Points[j];
        DelaunayTriangle* nAB = t->Neighbors[(i + 2) % 3];
        DelaunayTriangle* nCA = t->Neighbors[(i + 1) % 3];
        DelaunayTriangle* nBD = ot->Neighbors[(j + 1) % 3];
        DelaunayTriangle* nDC = ot->Neighbors[(j + 2) % 3];
        const bool cAB = t->EdgeIsConstrained[(i + 2) % 3], cCA = t->EdgeIsConstrained[(i + 1) % 3];
        const bool cBD = ot->EdgeIsConstrained[(j + 1) % 3], cDC = ot->EdgeIsConstrained[(j + 2) % 3];

        t->Points.Items = {a, b, d};
        t->Neighbors.Items = {nBD, ot, nAB};
        t->EdgeIsConstrained.Bits = {cBD, false, cAB};
        ot->Points.Items = {a, d, c};
        ot->Neighbors.Items = {nDC, nCA, t};
        ot->EdgeIsConstrained.Bits = {cDC, cCA, false};
        t->EdgeIsDelaunay.Clear();
        ot->EdgeIsDelaunay.Clear();
        t->EdgeIsDelaunay[1] = diagonalIsDelaunay;
        ot->EdgeIsDelaunay[2] = diagonalIsDelaunay;
        Relink(nBD, ot, t);
        Relink(nCA, t, ot);
        // ab and dc keep their triangles; these two calls only clear the passed mark on the far
        // side.
        Relink(nAB, t, t);
        Relink(nDC, ot, ot);
        // AnyAround starts from these links, so no point may keep a triangle it has left: b is no
        // longer in ot, nor c in t.
        a->Triangle = t;
        b->Triangle = t;
        d->Triangle = t;
        c->Triangle = ot;
        if (nBD == nullptr || nAB == nullptr) MapTriangleToNodes(t);
        if (nDC == nullptr || nCA == nullptr) MapTriangleToNodes(ot);
    }

    // Points the front nodes above t's open edges at t.
    void MapTriangleToNodes(DelaunayTriangle* t) {
        for (int i = 0; i < 3; ++i) {
            if (t->Neighbors[i] != nullptr) continue;
            // Corners run counter-clockwise, so a front edge goes right to left and corner i + 2
            // is its left end. The base edge is open too; there the lookup finds Tail, which has
            // no Next and is skipped.
            AdvancingFrontNode* node = Front().LocatePoint(t->Points[(i + 2) % 3]);
            if (node->Next != nullptr && node->Next->Point == t->Points[(i + 1) % 3]) node->Triangle = t;
        }
    }

    // Marks the triangles inside the outline and outside the holes, starting
    // beside every ring edge and never crossing a kept edge.
    void FinalizationPolygon() {
        Polygon& polygon = *m_tcx.Target;
        std::vector<DelaunayTriangle*> stack;
        for (size_t r = 0; r < m_tcx.Rings.size(); ++r) {
            const auto& ring = m_tcx.Rings[r];
            // The wanted side is left of a counter-clockwise outline or a clockwise hole, and
            // right of the opposite ones. Swapping a and b in those cases puts it left of ab for
            // every ring.
            const bool insideLeft = (Exact::RingTurn(ring, [](const TriangulationPoint* p) { return p->Position(); }) > 0) == (r == 0);
            for (size_t k = 0; k < ring.size(); ++k) {
                TriangulationPoint* a = insideLeft ? ring[k] : ring[(k + 1) % ring.size()];
                TriangulationPoint* b = insideLeft ? ring[(k + 1) % ring.size()] : ring[k];
                const Edge e = FindEdge(a, b);
                if (e.first == nullptr) continue;
                // Only in the triangle left of ab does b follow a counter-clockwise; if FindEdge
                // gave the other one, its neighbour is meant.
                stack.push_back(e.first->PointCCW(a) == b ? e.first : e.first->Neighbors[e.second]);
            }
        }
        while (!stack.empty()) {
            DelaunayTriangle* t = stack.back();
            stack.pop_back();
            // The stack can hold null for open edges and one triangle several times; IsInterior
            // makes sure it is added once.
            if (t == nullptr || t->IsInterior) continue;
            if (std::any_of(t->Points.begin(), t->Points.end(), [&](const TriangulationPoint* p) { return m_tcx.IsArtificial(p); })) {
                continue;
            }
            t->IsInterior = true;
            polygon.AddTriangle(t);
            for (int i = 0; i < 3; ++i) {
                if (!t->EdgeIsConstrained[i]) stack.push_back(t->Neighbors[i]);
            }
        }
    }

    DTSweepContext& m_tcx;
};

}  // namespace

DelaunayTriangle* DTSweepContext::NewTriangle(TriangulationPoint* a, TriangulationPoint* b, TriangulationPoint* c) {
    // A deque leaves its elements in place when it grows at the end, so pointers held by points,
    // front nodes and neighbours stay valid.
    DelaunayTriangle& t = Triangles.emplace_back(a, b, c);
    a->Triangle = &t;
    b->Triangle = &t;
    c->Triangle = &t;
    return &t;
}

AdvancingFrontNode* DTSweepContext::NewNode(TriangulationPoint* point) { return &Nodes.emplace_back(point); }

void DTSweepContext::PrepareTriangulation(Polygon& polygon) {
    Target = &polygon;
    Mode = TriangulationMode::Polygon;
    polygon.ClearTriangles();

    // Rings without area keep nothing apart: a flat outline leaves nothing to
    // triangulate, a flat hole is left out with its points.
    std::vector<std::vector<TriangulationPoint*>> rings;
    std::vector<TriangulationPoint*> all;
    auto addRing = [&](const Polygon& p) {
        if (AllCollinear(p.Points())) return false;
        auto& ring = rings.emplace_back();
        for (const auto& point : p.Points()) ring.push_back(point.get());
        all.insert(all.end(), ring.begin(), ring.end());
        return true;
    };
    Points.clear();
    Rings.clear();
    // Stays true on every early way out, an exception included, so that Run then does nothing.
    Degenerate = true;
    if (!addRing(polygon)) return;
    for (const Polygon& hole : polygon.Holes()) addRing(hole);
    // These points join the sweep but no ring, so they bring no edges of their own.
    for (const auto& s : polygon.SteinerPoints()) all.push_back(s.get());
    for (const TriangulationPoint* p : all) {
        for (const Fixed c : {p->X, p->Y}) {
            if (c.RawValue() > kLimitRaw || c.RawValue() < -kLimitRaw) {
                throw Corvane::Platform::ArgumentOutOfRangeException(
                    "Coordinates must lie between -268435456 and 268435456.", "points");
            }
        }
    }

    // Sweep order, equal coordinates merged into their first point.
    std::stable_sort(all.begin(), all.end(), [](const TriangulationPoint* a, const TriangulationPoint* b) {
        return a->Y < b->Y || (a->Y == b->Y && a->X < b->X);
    });
    // Equal points are adjacent after the sort, so comparing with the last kept one finds them
    // all. The sort is stable, so an outline point is kept in preference to a hole point, and that
    // to a Steiner point.
    for (TriangulationPoint* p : all) {
        p->Edges.clear();
        p->Triangle = nullptr;
        if (!Points.empty() && Points.back()->X == p->X && Points.back()->Y == p->Y) {
            p->MergedInto = Points.back();
        } else {
            p->MergedInto = nullptr;
            Points.push_back(p);
        }
    }

    // Rings over merged points.
    for (auto& raw : rings) {
        std::vector<TriangulationPoint*> ring;
        for (TriangulationPoint* p : raw) {
            // Merging can leave repeats in a row, which would give edges without length: corners
            // A, A, B, C, A become A, B, C.
            TriangulationPoint* c = Canonical(p);
            if (ring.empty() || ring.back() != c) ring.push_back(c);
        }
        while (ring.size() > 1 && ring.back() == ring.front()) ring.pop_back();
        // The last corner joins the first, so 4 corners give the edges 0-1, 1-2, 2-3 and 3-0.
        for (size_t k = 0; k < ring.size(); ++k) Constraints.emplace_back(ring[k], ring[(k + 1) % ring.size()]);
        Rings.push_back(std::move(ring));
    }
    Degenerate = false;
}

void DTSweep::Triangulate(DTSweepContext& tcx) { Sweep(tcx).Run(); }

}  // namespace Ostrel::Physics2D::Common::Triangulation
