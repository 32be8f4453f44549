// The game bridge: integer game values (lengths and quantities in 1/10000
// units, angles in 1/10000 degree) to Fixed and back. n becomes Fixed(n) * EN4,
// which is not exact (10000 gives raw 0x100000A90); values handed back as
// int64 are raw Fixed values.
//
//   PhysicsBodyExtensions::UpdateBodyTransform(*body, 15000, 0, 900000);  // (1.5, 0), 90 degrees
//   int64_t x, y, r;  PhysicsBodyExtensions::GetXYAndAngle(*body, x, y, r);
//
// While the world is locked the body operations act as the body's own do
// (nothing happens, fixtures come back null). World thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "physics/collision/distance.h"
#include "physics/common/transform.h"
#include "physics/dynamics/body.h"
#include "physics/dynamics/fixture.h"

namespace Ostrel {

using Physics2D::Fixed;
using Physics2D::FixedVector2;
using Physics2D::Dynamics::Body;
using Physics2D::Dynamics::Fixture;

// An integer game value as Fixed: Fixed(n) * EN4.
Fixed FromGameUnits(int n);

struct PhysicsBodyExtensions {
    static void DestroyWeakness(Body& body);
    // Destroys every fixture whose user data is a string equal to userData.
    static void DestroyFixtureByUserData(Body& body, const std::string& userData);
    static void SetRestitutionFrictionWindScale(Body& body, Fixed r, Fixed f, Fixed ws);
    // Enables the "body_state_" hierarchy child named state and disables the others.
    static void SetChildBodyActive(Body& body, const std::string& state);
    static void UpdateBodyInfo(Body& body, int linearDamping, int angularDamping, int gravityScale, int mass,
                               const std::string& userData, int inertia = 0);
    static void UpdateBodyTransform(Body& body, int x, int y, int r);
    static std::shared_ptr<Fixture> CreateCircleFixture(Body& body, int x, int y, int radius);
    static std::shared_ptr<Fixture> CreatePolygonFixture(Body& body, const FixedVector2* arr, int count);
    static void UpdateFixtureInfo(Fixture& fixture, bool isSensor, int friction, int bounciness, const std::string& name);
    static void GetGravityScale(const Body& body, Fixed& result);
    static void GetXY(const Body& body, int64_t& x, int64_t& y);
    static void GetXYAndAngle(const Body& body, int64_t& x, int64_t& y, int64_t& r);
    static void GetTransform(const Body& body, FixedVector2& position, Fixed& rotation, int64_t& x, int64_t& y);
    static void GetPosition(const Body& body, FixedVector2& position);
    static void GetAngle(const Body& body, Fixed& rotation);
    static void GetVelocity(const Body& body, FixedVector2& result, int64_t& x, int64_t& y);
    // The live list, not a copy.
    static std::vector<std::shared_ptr<Fixture>>& GetInternalFixtures(Body& body);
};

// On a fixture whose shape should be an edge; other shapes log
// "not is edgeShape!" and compute with zero end points.
struct PhysicsFixtureExtensions {
    static void GetVertexes(const Fixture& fixture, FixedVector2& v1, FixedVector2& v2);
    static void GetEdgeNormal(const Fixture& fixture, FixedVector2& normal);
    // Degrees, the direction from v2 to v1.
    static void GetEdgeSlope(const Fixture& fixture, Fixed& angle);
};

struct ShapeCastOutputExtensions {
    using Output = Physics2D::Collision::ShapeCastOutput;
    static void GetNormal(const Output& output, FixedVector2& v) { v = output.Normal; }
    static void GetPoint(const Output& output, FixedVector2& v) { v = output.Point; }
    static void GetEndPos(const Output& output, FixedVector2 begin, FixedVector2 end, FixedVector2& result);
};

struct Matrix2x2Extensions {
    using Matrix2x2 = Physics2D::Common::Matrix2x2;
    // m = R(degree) * S(scale).
    static void SetRS(Fixed degree, FixedVector2 scale, Matrix2x2& m);
    static void CreateRotationZS(Fixed degree, Fixed scaleX, Matrix2x2& result);
    static void Mul(const Matrix2x2& m, FixedVector2 v, FixedVector2& result);
};

}  // namespace Ostrel
