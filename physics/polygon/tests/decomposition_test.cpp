/*
 * Tests the polygon decomposers, both directly and through Triangulate::ConvexPartition, on small
 * hand-made shapes and seeded random stars. The checks rest on properties that hold however an
 * outline is cut, such as total area and triangle count, and on exact vertices where the answer is
 * unique. The fixture resets the process-wide statics before each test, so a random outline
 * depends only on the Seed call and the draws within that test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "physics/polygon/bayazit_decomposer.h"
#include "physics/polygon/cdt_decomposer.h"
#include "physics/polygon/earclip_decomposer.h"
#include "physics/polygon/flipcode_decomposer.h"
#include "physics/polygon/polygon_generator.h"
#include "physics/polygon/seidel_decomposer.h"
#include "physics/polygon/tests/polygon_test_util.h"
#include "physics/polygon/triangulate.h"
#include "platform/base/errors.h"
#include "testing/throws.h"
#include "platform/base/statics.h"

using namespace Ostrel::Physics2D::Common;
using namespace PolygonTest;
using Corvane::Testing::ThrowsExactly;

namespace {

class DecompositionTest : public ::testing::Test {
protected:
    void SetUp() override { Corvane::Platform::ResetAllStatics(); }
};

// The tests that loop over algorithms take them from here, so a new one is covered only once it is
// listed.
constexpr TriangulationAlgorithm kAll[] = {TriangulationAlgorithm::Earclip,  TriangulationAlgorithm::Bayazit,
                                           TriangulationAlgorithm::Flipcode, TriangulationAlgorithm::Seidel,
                                           TriangulationAlgorithm::SeidelTrapezoids, TriangulationAlgorithm::Delauny};

double TotalArea(const std::vector<Vertices>& pieces) {
    double a = 0;
    for (const Vertices& p : pieces) a += Area(p);
    return a;
}

}  // namespace

TEST_F(DecompositionTest, EveryAlgorithmCoversTheOutlineWithConvexCounterClockwisePiecesInEitherWinding) {
    PolygonGenerator::Seed(11);
    const Vertices star = PolygonGenerator::RandomCircleSweep(Fixed(10), 40);
    for (const Vertices& outline : {LShape(), star}) {
        for (const bool reversed : {false, true}) {
            const Vertices input = reversed ? Vertices::ReverseWindingOrder(outline) : outline;
            for (const auto algorithm : kAll) {
                SCOPED_TRACE(std::to_string(static_cast<int>(algorithm)) + (reversed ? " clockwise" : ""));
                const Vertices before = input;
                // Trapezoids of the sheared map include slivers (a wall on each end of a
                // nearly vertical edge) that the validity check drops; they are kept here.
                const bool trapezoids = algorithm == TriangulationAlgorithm::SeidelTrapezoids;
                const auto pieces = Triangulate::ConvexPartition(input, algorithm, !trapezoids);
                EXPECT_EQ(input, before);  // the dispatch hands the decomposers copies
                // The expected area comes from the outline before reversal, so both windings must
                // reach the same figure. The tolerance is relative: for the L, with area 3, it is
                // 3e-6.
                EXPECT_NEAR(TotalArea(pieces), Area(outline), 1e-6 * std::abs(Area(outline)));
                if (trapezoids) continue;
                for (const Vertices& p : pieces) {
                    EXPECT_TRUE(p.IsConvex());
                    EXPECT_TRUE(p.IsCounterClockWise());
                    EXPECT_LE(p.Count(), Ostrel::Physics2D::Settings::MaxPolygonVertices);
                }
            }
        }
    }
}

TEST_F(DecompositionTest, FewerThanFourVerticesComeBackAsTheOnlyPieceAndUnknownAlgorithmsAreRefused) {
    const Vertices clockwiseTriangle = Poly({{0, 0}, {0, 1}, {1, 0}});
    for (const auto algorithm : kAll) {
        const auto pieces = Triangulate::ConvexPartition(clockwiseTriangle, algorithm);
        ASSERT_EQ(pieces.size(), 1u);
        // The triangle is clockwise and is expected back just as given: an input this short is not
        // turned.
        EXPECT_EQ(pieces[0], clockwiseTriangle);
    }
    // The L has more than three vertices, so the short-input case cannot answer for the unknown
    // value 6.
    EXPECT_THAT([] { Triangulate::ConvexPartition(LShape(), static_cast<TriangulationAlgorithm>(6)); },
                ThrowsExactly<Corvane::Platform::ArgumentOutOfRangeException>(
                    "Specified argument was out of the range of valid values.", "algorithm"));
}

TEST_F(DecompositionTest, TrianglesComeOutAsNMinusTwoFromEachTriangulator) {
    PolygonGenerator::Seed(5);
    const Vertices star = PolygonGenerator::RandomCircleSweep2(Fixed(20), 60);
    // Read from the outline instead of assuming 60, because RandomCircleSweep2 drops repeated
    // angles.
    const size_t n = star.size();
    // A simple polygon with n vertices always splits into n - 2 triangles when no vertices are
    // added: 60 vertices give 58.
    EXPECT_EQ(FlipcodeDecomposer::ConvexPartition(star).size(), n - 2);
    EXPECT_EQ(SeidelDecomposer::ConvexPartition(star, Fixed::FromDouble(0.001)).size(), n - 2);
    EXPECT_EQ(CDTDecomposer::ConvexPartition(star).size(), n - 2);
}

TEST_F(DecompositionTest, BayazitSplitsAClockwiseLIntoTwoConvexPiecesAndTurnsTheCallersList) {
    Vertices l = Vertices::ReverseWindingOrder(LShape());
    const auto pieces = BayazitDecomposer::ConvexPartition(l);
    EXPECT_TRUE(l.IsCounterClockWise());  // kept as designed: the caller's list is turned
    // An L has a single reflex corner, so one cut is enough to leave two convex pieces.
    ASSERT_EQ(pieces.size(), 2u);
    for (const Vertices& p : pieces) {
        EXPECT_EQ(p.CheckPolygon(), PolygonError::NoError) << p.ToString();
    }
    EXPECT_DOUBLE_EQ(TotalArea(pieces), 3.0);
}

TEST_F(DecompositionTest, BayazitDropsCollinearVerticesAndSplitsLargeConvexOutlines) {
    Vertices square = Poly({{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}});
    const auto one = BayazitDecomposer::ConvexPartition(square);
    ASSERT_EQ(one.size(), 1u);
    // Only (1, 0) disappears: it lies on the edge from (0, 0) to (2, 0), so the square's shape is
    // unchanged.
    EXPECT_EQ(one[0], Poly({{0, 0}, {2, 0}, {2, 2}, {0, 2}}));

    // This outline is already convex, so only the vertex limit forces a split. A cut along a
    // diagonal puts both of its ends in both pieces, making 72 vertices out of 70.
    Vertices big = Circle(70, 10);
    const auto pieces = Triangulate::ConvexPartition(big, TriangulationAlgorithm::Bayazit);
    ASSERT_EQ(pieces.size(), 2u);
    for (const Vertices& p : pieces) EXPECT_LE(p.Count(), Ostrel::Physics2D::Settings::MaxPolygonVertices);
    EXPECT_NEAR(TotalArea(pieces), Area(big), 1e-6);
}

TEST_F(DecompositionTest, ValidatePolygonDiscardsBadPiecesAndFixesWinding) {
    // ValidatePolygon may change the piece it is handed, so a row states both the verdict and the
    // piece afterwards. The refused pieces must be left untouched; of the accepted ones, only the
    // clockwise square is altered.
    struct Case {
        const char* name;
        Vertices piece;
        bool valid;
        Vertices after;  // the piece after the call
    } cases[] = {
        {"zero-length edge", Poly({{0, 0}, {1, 0}, {1, 0}, {1, 1}}), false, Poly({{0, 0}, {1, 0}, {1, 0}, {1, 1}})},
        {"clockwise: reversed in place", Poly({{0, 0}, {0, 1}, {1, 1}, {1, 0}}), true, Poly({{1, 0}, {1, 1}, {0, 1}, {0, 0}})},
        // Its hull is valid, so it passes, and the piece itself is left as it was.
        {"non-convex with a valid hull", LShape(), true, LShape()},
        {"crossing", Poly({{0, 0}, {2, 2}, {2, 0}, {0, 2}}), false, Poly({{0, 0}, {2, 2}, {2, 0}, {0, 2}})},
        {"two points", Poly({{0, 0}, {1, 0}}), false, Poly({{0, 0}, {1, 0}})},
    };
    // A non-const reference, because the call may reverse the piece stored in the row.
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Triangulate::ValidatePolygon(c.piece), c.valid);
        EXPECT_EQ(c.piece, c.after);
    }
}

TEST_F(DecompositionTest, EarclipResolvesPinchPointsAndRefusesAnOutlineWithoutEars) {
    // Two squares touching at (2, 2), as one clockwise outline.
    const Vertices pinch = Vertices::ReverseWindingOrder(
        Poly({{0, 0}, {2, 0}, {2, 2}, {4, 2}, {4, 4}, {2, 4}, {2, 2}, {0, 2}}));
    const auto pieces = EarclipDecomposer::ConvexPartition(pinch, Fixed(0));
    // Two pieces mean that the ears were joined again after clipping: two squares cut into
    // triangles would give four. Each square has side 2, hence the total area of 8.
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_DOUBLE_EQ(TotalArea(pieces), 8.0);
    for (const Vertices& p : pieces) EXPECT_EQ(p.CheckPolygon(), PolygonError::NoError);

    // A figure eight whose small loop winds the other way: once the big loop
    // is clipped nothing left is an ear.
    const Vertices eight = Poly({{0, 0}, {6, 6}, {6, 4}, {0, 6}});
    // The edges (0, 0)-(6, 6) and (6, 4)-(0, 6) cross at (4.5, 4.5). The loop on the left has area
    // 13.5 and runs counter-clockwise; the one on the right has area 1.5 and runs clockwise.
    EXPECT_THAT([&] { EarclipDecomposer::ConvexPartition(eight, Fixed(0)); },
                ThrowsExactly<Corvane::Platform::Exception>("Can't triangulate your polygon."));
}

TEST_F(DecompositionTest, SeidelTrapezoidsTileTheOutline) {
    const Vertices l = LShape();
    const auto traps = SeidelDecomposer::ConvexPartitionTrapezoid(l, Fixed::FromDouble(0.001));
    EXPECT_NEAR(TotalArea(traps), 3.0, 1e-6);
    for (const Vertices& t : traps) {
        // Three corners occur where the top and bottom edges meet at one end, since
        // ConvexPartitionTrapezoid leaves out the repeated corner.
        EXPECT_TRUE(t.Count() == 3 || t.Count() == 4);
        EXPECT_GT(Area(t), 0);
    }
    // The two diagonals of this outline cross at (2, 2), where it has no vertex.
    EXPECT_THAT([] { SeidelDecomposer::ConvexPartition(Poly({{0, 0}, {4, 4}, {4, 0}, {0, 4}}), Fixed(0)); },
                ThrowsExactly<Corvane::Platform::InvalidOperationException>("Invalid polygon for trapezoidation"));

    // A clockwise outline whose area overflows Fixed: its winding is still read right.
    const Vertices large = Poly({{33554432, 0}, {140544, 33554432}, {0, 140544}, {0, 512}});
    // 33554432 is 2^25, so the first cross product of the area sum is already 2^50, while a Fixed
    // with 32 fraction bits in 64 ends below 2^31. The winding therefore has to come from the
    // exact turn in ShearedRing. Four vertices give two triangles.
    const auto pieces = SeidelDecomposer::ConvexPartition(large, Fixed(0));
    EXPECT_EQ(pieces.size(), 2u);
    EXPECT_NEAR(TotalArea(pieces), std::abs(Area(large)), 1e-9 * std::abs(Area(large)));
}

TEST_F(DecompositionTest, DelaunayPicksTheShortDiagonalAndKeepsHoleEdges) {
    // A flat rhombus: only the short diagonal (2, -1)-(2, 1) has empty circumcircles.
    const auto rhombus = CDTDecomposer::ConvexPartition(Poly({{0, 0}, {2, -1}, {4, 0}, {2, 1}}));
    // The long diagonal would give the triangle (0, 0), (2, -1), (4, 0), whose circumcircle has
    // centre (2, 1.5) and radius 2.5. The fourth corner (2, 1) is only 0.5 from that centre, so
    // that cut is not Delaunay.
    ASSERT_EQ(rhombus.size(), 2u);
    // Finding both points in both triangles proves that the short diagonal is their shared edge.
    for (const Vertices& t : rhombus) {
        EXPECT_NE(std::find(t.begin(), t.end(), P(2, -1)), t.end());
        EXPECT_NE(std::find(t.begin(), t.end(), P(2, 1)), t.end());
    }

    Vertices framed = Poly({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    framed.Holes.push_back(Poly({{1, 1}, {3, 1}, {3, 3}, {1, 3}}));
    const auto ring = CDTDecomposer::ConvexPartition(framed);
    // With 8 vertices and one hole, a triangulation has 8 + 2 - 2 = 8 triangles. The area is the
    // outer 16 less the hole's 4.
    EXPECT_EQ(ring.size(), 8u);
    EXPECT_DOUBLE_EQ(TotalArea(ring), 12.0);
    for (const Vertices& t : ring) {
        EXPECT_GT(Area(t), 0);
        // No triangle lies in the hole.
        const FixedVector2 c((t[0].x + t[1].x + t[2].x) / Fixed(3), (t[0].y + t[1].y + t[2].y) / Fixed(3));
        // Here -1 means outside. The centroid can speak for the whole triangle because the hole's
        // edges are kept, so no triangle lies partly in the hole.
        EXPECT_EQ(framed.Holes[0].PointInPolygon(c), -1);
    }
}
