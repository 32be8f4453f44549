// Island: the bodies, contacts and joints solved together in one pass of the
// world step. Its arrays grow to the largest island seen and are reused, so a
// steady step allocates nothing. Internal to World.
#pragma once

#include <vector>

#include "physics/dynamics/contacts/contact_solver.h"
#include "physics/dynamics/world_callbacks.h"

namespace Ostrel::Physics2D::Dynamics {

class Body;
namespace Joints {
class Joint;
}

class Island {
public:
    std::vector<Body*> Bodies;
    int32_t BodyCount = 0;
    int32_t ContactCount = 0;
    IContactListener* ContactListener = nullptr;
    std::vector<Contacts::Contact*> Contacts;
    int32_t JointCount = 0;
    std::vector<Joints::Joint*> Joints;
    std::vector<Dynamics::Position> Positions;
    std::vector<Dynamics::Velocity> Velocities;

    void Setup(int bodyCapacity, int contactCapacity, int jointCapacity, IContactListener* listener);
    void Reset() { Clear(); ContactListener = nullptr; }
    void Clear() { BodyCount = 0; ContactCount = 0; JointCount = 0; }
    void Add(Body* body);
    void Add(Contacts::Contact* contact) { Contacts[static_cast<size_t>(ContactCount++)] = contact; }
    void Add(Joints::Joint* joint) { Joints[static_cast<size_t>(JointCount++)] = joint; }

    void Solve(Profile& profile, const TimeStep& step, FixedVector2 gravity, bool allowSleep);
    void SolveTOI(const TimeStep& subStep, int toiIndexA, int toiIndexB);
    void Report(const std::vector<Contacts::ContactVelocityConstraint>& constraints);

private:
    Contacts::ContactSolver _solveContactSolver;
    Contacts::ContactSolver _solveToiContactSolver;
};

}  // namespace Ostrel::Physics2D::Dynamics
