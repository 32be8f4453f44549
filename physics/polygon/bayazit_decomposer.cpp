/*
 * Cuts an outline into convex pieces with an explicit work stack instead of recursion.
 * ConvexPartition forces counter-clockwise order, which the side tests rely on. Run then pops a
 * polygon, lets Split cut it in two and pushes both parts back, until Split finds neither a reflex
 * vertex nor too many vertices. Finished pieces pass through CheckCollinear last, so collinear
 * points still take part in the splitting.
 */
#include "physics/polygon/bayazit_decomposer.h"

#include "physics/polygon/line_tools.h"

namespace Ostrel::Physics2D::Common {

namespace {

// Wraps an index from either side: with 4 vertices, -1 and -5 both give 3, and 5 gives 1. The list
// must not be empty, since its count is the divisor.
const FixedVector2& At(int i, const Vertices& v) {
    const int s = v.Count();
    return v[i < 0 ? s - 1 - ((-i - 1) % s) : i % s];
}

bool Left(const FixedVector2& a, const FixedVector2& b, const FixedVector2& c) { return MathUtils::Area(a, b, c) > Fixed(0); }
bool LeftOn(const FixedVector2& a, const FixedVector2& b, const FixedVector2& c) { return MathUtils::Area(a, b, c) >= Fixed(0); }
bool Right(const FixedVector2& a, const FixedVector2& b, const FixedVector2& c) { return MathUtils::Area(a, b, c) < Fixed(0); }
bool RightOn(const FixedVector2& a, const FixedVector2& b, const FixedVector2& c) { return MathUtils::Area(a, b, c) <= Fixed(0); }

Fixed SquareDist(const FixedVector2& a, const FixedVector2& b) {
    const Fixed dx = b.x - a.x;
    const Fixed dy = b.y - a.y;
    return dx * dx + dy * dy;
}

// The strict test leaves straight corners out, so a collinear vertex does not cause a split. In a
// clockwise list the convex corners would test as reflex.
bool Reflex(int i, const Vertices& v) { return Right(At(i - 1, v), At(i, v), At(i + 1, v)); }

// Vertices i to j inclusive, wrapping.
Vertices Copy(int i, int j, const Vertices& v) {
    while (j < i) j += v.Count();
    Vertices p;
    for (; i <= j; ++i) p.push_back(At(i, v));
    return p;
}

bool CanSee(int i, int j, const Vertices& v) {
    // j must lie inside the interior angle at i. At a reflex corner the excluded wedge is under
    // 180 degrees, so both edge tests must reject j; at a convex corner either one is enough.
    if (Reflex(i, v)) {
        if (LeftOn(At(i, v), At(i - 1, v), At(j, v)) && RightOn(At(i, v), At(i + 1, v), At(j, v))) return false;
    } else if (RightOn(At(i, v), At(i + 1, v), At(j, v)) || LeftOn(At(i, v), At(i - 1, v), At(j, v))) {
        return false;
    }
    if (Reflex(j, v)) {
        if (LeftOn(At(j, v), At(j - 1, v), At(i, v)) && RightOn(At(j, v), At(j + 1, v), At(i, v))) return false;
    } else if (RightOn(At(j, v), At(j + 1, v), At(i, v)) || LeftOn(At(j, v), At(j - 1, v), At(i, v))) {
        return false;
    }
    for (int k = 0; k < v.Count(); ++k) {
        if ((k + 1) % v.Count() == i || k == i || (k + 1) % v.Count() == j || k == j) continue;
        FixedVector2 point;
        if (LineTools::LineIntersect(At(i, v), At(j, v), At(k, v), At(k + 1, v), point)) return false;
    }
    return true;
}

// Drops every vertex whose neighbours make it collinear (within Epsilon).
Vertices CheckCollinear(Vertices piece) {
    // Walking down keeps the indices still to visit valid after an erase. Neighbours come from the
    // shortened list, so a piece flattened onto a line loses vertex after vertex and ends up
    // empty.
    for (int k = piece.Count() - 1; k >= 0 && piece.Count() > 0; --k) {
        if (k >= piece.Count()) continue;
        const int n = piece.Count();
        const FixedVector2& a = piece[(k - 1 + n) % n];
        const FixedVector2& b = piece[k];
        const FixedVector2& c = piece[(k + 1) % n];
        if (MathUtils::FPEquals((b.x - a.x) * (c.y - a.y), (c.x - a.x) * (b.y - a.y))) piece.erase(piece.begin() + k);
    }
    return piece;
}

struct Decomposer {
    std::vector<Vertices> out;
    // Each split costs one unit; a hostile outline (self-crossing) may split
    // without ever shrinking, so the budget ends it with its pieces as they are.
    long budget;

    void Run(Vertices root) {
        std::vector<Vertices> stack;
        stack.push_back(std::move(root));
        while (!stack.empty()) {
            Vertices v = std::move(stack.back());
            stack.pop_back();
            Vertices lower, upper;
            if (budget > 0 && Split(v, lower, upper)) {
                --budget;
                stack.push_back(std::move(upper));
                stack.push_back(std::move(lower));
            } else {
                out.push_back(std::move(v));
            }
        }
    }

    // True when v was split into lower and upper.
    static bool Split(const Vertices& v, Vertices& lowerPoly, Vertices& upperPoly) {
        const int n = v.Count();
        if (n < 3) return false;
        for (int i = 0; i < n; ++i) {
            if (!Reflex(i, v)) continue;
            Fixed upperDist = Fixed::MaxValue(), lowerDist = Fixed::MaxValue();
            FixedVector2 lowerInt, upperInt;
            int lowerIndex = 0, upperIndex = 0;
            for (int j = 0; j < n; ++j) {
                // Extends the edge from i-1 through i and looks for an edge j-1 to j that goes
                // from its right side to its left. The extended line has no ends, so the next side
                // test drops hits behind i, and the nearest remaining hit wins.
                if (Left(At(i - 1, v), At(i, v), At(j, v)) && RightOn(At(i - 1, v), At(i, v), At(j - 1, v))) {
                    const FixedVector2 p = LineTools::LineIntersect(At(i - 1, v), At(i, v), At(j, v), At(j - 1, v));
                    if (Right(At(i + 1, v), At(i, v), p)) {
                        const Fixed d = SquareDist(At(i, v), p);
                        if (d < lowerDist) {
                            lowerDist = d;
                            lowerInt = p;
                            lowerIndex = j;
                        }
                    }
                }
                // The mirror case, extending the edge from i+1 through i. Here upperIndex is the
                // start of the edge hit, while lowerIndex is the end of its edge.
                if (Left(At(i + 1, v), At(i, v), At(j + 1, v)) && RightOn(At(i + 1, v), At(i, v), At(j, v))) {
                    const FixedVector2 p = LineTools::LineIntersect(At(i + 1, v), At(i, v), At(j, v), At(j + 1, v));
                    if (Left(At(i - 1, v), At(i, v), p)) {
                        const Fixed d = SquareDist(At(i, v), p);
                        if (d < upperDist) {
                            upperDist = d;
                            upperIndex = j;
                            upperInt = p;
                        }
                    }
                }
            }
            if (lowerIndex == (upperIndex + 1) % n) {
                // No vertex between the two hits: cut at their midpoint.
                const FixedVector2 p = (lowerInt + upperInt) / Fixed(2);
                if (i < upperIndex) {
                    lowerPoly = Copy(i, upperIndex, v);
                    lowerPoly.push_back(p);
                    upperPoly.push_back(p);
                    // Index 0 means nothing is left before the wrap; copying from begin() would
                    // add the whole outline.
                    if (lowerIndex != 0) upperPoly.insert(upperPoly.end(), v.begin() + lowerIndex, v.end());
                    upperPoly.insert(upperPoly.end(), v.begin(), v.begin() + i + 1);
                } else {
                    if (i != 0) lowerPoly.insert(lowerPoly.end(), v.begin() + i, v.end());
                    lowerPoly.insert(lowerPoly.end(), v.begin(), v.begin() + upperIndex + 1);
                    lowerPoly.push_back(p);
                    upperPoly.push_back(p);
                    upperPoly.insert(upperPoly.end(), v.begin() + lowerIndex, v.begin() + i + 1);
                }
            } else {
                // Cut to the best visible vertex between the hits.
                if (lowerIndex > upperIndex) upperIndex += n;
                Fixed bestScore = Fixed(0);
                int bestIndex = lowerIndex;
                for (int j = lowerIndex; j <= upperIndex; ++j) {
                    if (!CanSee(i, j, v)) continue;
                    // The distance term never exceeds 1, and the added one keeps the divisor from
                    // zero. The kind of vertex therefore ranks first: 3 for a reflex vertex whose
                    // own notch this cut also resolves, 2 for another reflex one, 1 for a convex
                    // one.
                    Fixed score = Fixed::One() / (SquareDist(At(i, v), At(j, v)) + Fixed::One());
                    if (Reflex(j, v)) {
                        if (RightOn(At(j - 1, v), At(j, v), At(i, v)) && LeftOn(At(j + 1, v), At(j, v), At(i, v)))
                            score += Fixed(3);
                        else
                            score += Fixed(2);
                    } else {
                        score += Fixed(1);
                    }
                    if (score > bestScore) {
                        bestIndex = j;
                        bestScore = score;
                    }
                }
                // In the L (0,0), (2,0), (2,1), (1,1), (1,2), (0,2) vertex 3 is reflex. Both hits
                // give index 0, which scores 1/3 + 1, and the pieces are 3,4,5,0 and 0,1,2,3,
                // sharing the two ends of the cut.
                lowerPoly = Copy(i, bestIndex, v);
                upperPoly = Copy(bestIndex, i, v);
            }
            return true;
        }
        // Reached only when no vertex is reflex. Halving a convex polygon keeps both parts convex:
        // 12 vertices, if over the limit, become 0 to 6 and 6 to 0, 7 each.
        if (n > Settings::MaxPolygonVertices) {
            lowerPoly = Copy(0, n / 2, v);
            upperPoly = Copy(n / 2, 0, v);
            return true;
        }
        return false;
    }
};

}  // namespace

std::vector<Vertices> BayazitDecomposer::ConvexPartition(Vertices& vertices) {
    vertices.ForceCounterClockWise();
    // For 10 vertices this allows 336 splits. Once they are spent, polygons still on the stack are
    // output uncut and may be concave or over the vertex limit.
    Decomposer d{{}, 8L * vertices.Count() + 256};
    Vertices root(vertices.begin(), vertices.end());
    d.Run(std::move(root));
    std::vector<Vertices> result;
    result.reserve(d.out.size());
    for (Vertices& piece : d.out) result.push_back(CheckCollinear(std::move(piece)));
    return result;
}

}  // namespace Ostrel::Physics2D::Common
