// Rope: a position-based rope of point masses with stretch and bend
// constraints, stepped on its own (it is not part of a world).
//
//   RopeDef def;  def.Vertices = points;  def.Count = n;  def.Masses = masses;
//   Rope rope;  rope.Create(def);
//   rope.Step(dt, 4, anchorPosition);   // points of mass 0 follow the anchor
//
// Create throws ArgumentException for fewer than 3 points or short arrays.
// One thread.
#pragma once

#include <cstdint>
#include <vector>

#include "physics/common/drawer.h"
#include "physics/common/math_utils.h"

namespace Ostrel::Physics2D::Ropes {

enum class StretchingModel : int32_t { PbdStretchingModel = 0, XpbdStretchingModel = 1 };

enum class BendingModel : int32_t {
    SpringAngleBendingModel = 0,
    PbdAngleBendingModel = 1,
    XpdAngleBendingModel = 2,
    PbdDistanceBendingModel = 3,
    PbdHeightBendingModel = 4,
    PbdTriangleBendingModel = 5,
};

struct RopeTuning {
    Ropes::StretchingModel StretchingModel = Ropes::StretchingModel::PbdStretchingModel;
    Ropes::BendingModel BendingModel = Ropes::BendingModel::PbdAngleBendingModel;
    Fixed Damping;
    Fixed StretchStiffness = Fixed(1);
    Fixed StretchHertz;
    Fixed StretchDamping;
    Fixed BendStiffness = Fixed::Half();
    Fixed BendHertz = Fixed(1);
    Fixed BendDamping;
    bool Isometric = false;
    bool FixedEffectiveMass = false;
    bool WarmStart = false;
};

struct RopeDef {
    FixedVector2 Position;
    std::vector<FixedVector2> Vertices;
    int32_t Count = 0;
    std::vector<Fixed> Masses;
    FixedVector2 Gravity;
    RopeTuning Tuning;
};

struct RopeStretch {
    int32_t I1 = 0, I2 = 0;
    Fixed InvMass1, InvMass2;
    Fixed L;
    Fixed Lambda;
    Fixed Spring;
    Fixed Damper;
};

struct RopeBend {
    int32_t I1 = 0, I2 = 0, I3 = 0;
    Fixed InvMass1, InvMass2, InvMass3;
    Fixed InvEffectiveMass;
    Fixed Lambda;
    Fixed L1, L2;
    Fixed Alpha1, Alpha2;
    Fixed Spring;
    Fixed Damper;
};

class Rope {
public:
    void Create(const RopeDef& def);
    void SetTuning(const RopeTuning& tuning);
    void Step(Fixed dt, int32_t iterations, FixedVector2 position);
    // Puts every point back on its bind position relative to position.
    void Reset(FixedVector2 position);
    void Draw(Common::IDrawer& drawer) const;

    int32_t Count() const { return _count; }
    const std::vector<FixedVector2>& Positions() const { return _ps; }
    const std::vector<FixedVector2>& Velocities() const { return _vs; }

private:
    void SolveStretchPbd();
    void SolveStretchXpbd(Fixed dt);
    void SolveBendPbdAngle();
    void SolveBendXpbdAngle(Fixed dt);
    void SolveBendPbdDistance();
    void SolveBendPbdHeight();
    void SolveBendPbdTriangle();
    void ApplyBendForces(Fixed dt);

    FixedVector2 _position;
    int32_t _count = 0;
    std::vector<RopeStretch> _stretchConstraints;
    std::vector<RopeBend> _bendConstraints;
    std::vector<FixedVector2> _bindPositions;
    std::vector<FixedVector2> _ps;
    std::vector<FixedVector2> _p0s;
    std::vector<FixedVector2> _vs;
    std::vector<Fixed> _invMasses;
    FixedVector2 _gravity;
    RopeTuning _tuning;
};

}  // namespace Ostrel::Physics2D::Ropes
