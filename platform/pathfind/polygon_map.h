// The polygon-map path-finding package: a map of one outer polygon with
// obstacle polygons inside it, shortest paths over the map's visibility
// graph, and an agent component that walks them.
//
//   PolygonMap::SetCurrent(PolygonMap{{{-10, -10}, {10, -10}, {10, 10}, {-10, 10}}, {hole}});
//   auto a = go->AddComponent<PolygonMapAgent>();
//   a->OnDestinationReached += Delegate<void()>([] { ... });
//   a->SetDestination({3, 4});
//
// Paths run along straight lines between mutually visible corners (the
// outer polygon's inward corners and every obstacle corner). Main thread only.
#pragma once

#include <optional>
#include <vector>

#include "platform/base/delegate.h"
#include "platform/scene/math_types.h"
#include "platform/scene/scene_object.h"

namespace Corvane::Platform {

class PolygonMap {
public:
    PolygonMap() = default;
    PolygonMap(std::vector<Vector2> outer, std::vector<std::vector<Vector2>> obstacles);

    const std::vector<Vector2>& Outer() const { return m_outer; }
    const std::vector<std::vector<Vector2>>& Obstacles() const { return m_obstacles; }

    // Inside the outer polygon and outside every obstacle (boundaries count as inside).
    bool IsWalkable(Vector2 p) const;
    // The shortest path from a to b, both ends included; false when either end
    // is not walkable or b cannot be reached.
    bool FindPath(Vector2 a, Vector2 b, std::vector<Vector2>& path) const;

    // The map agents use; none until set.
    static const std::optional<PolygonMap>& Current();
    static void SetCurrent(std::optional<PolygonMap> map);

private:
    bool Visible(Vector2 a, Vector2 b) const;
    std::vector<Vector2> m_outer;
    std::vector<std::vector<Vector2>> m_obstacles;
    std::vector<Vector2> m_nodes;
};

class PolygonMapAgent : public Component {
public:
    float maxSpeed = 3.5f;
    // Closer than this to the destination counts as reached.
    float stoppingDistance = 0.1f;

    MulticastDelegate<void()> OnDestinationReached;
    MulticastDelegate<void()> OnDestinationInvalid;

    // Plans on the current map; an unreachable point raises OnDestinationInvalid.
    bool SetDestination(Vector2 goal);
    bool hasPath() const { return m_next < m_path.size(); }
    Vector2 primeGoal() const { return m_goal; }
    // Unit direction of the current move; zero when standing.
    Vector2 movingDirection() const { return m_direction; }
    void Stop();

    void Update() override;

private:
    std::vector<Vector2> m_path;
    std::size_t m_next = 0;
    Vector2 m_goal{};
    Vector2 m_direction{};
};

}  // namespace Corvane::Platform
