// Data components of 2D drawing: a sprite renderer's colour and a line
// renderer's points, and the scene's ambient light colour.
//
//   go->AddComponent<SpriteRenderer>()->color = {1, 1, 1, 0.5f};
//   line->SetPositionCount(2);  line->SetPosition(1, {3, 4, 0});
//
// They hold values only. Main thread only.
#pragma once

#include <algorithm>
#include <vector>

#include "platform/base/errors.h"
#include "platform/scene/math_types.h"
#include "platform/scene/scene_object.h"

namespace Corvane::Platform {

class SpriteRenderer : public Component {
public:
    Color color = Color::White();
    bool WantsFrameCalls() const override { return false; }
};

class LineRenderer : public Component {
public:
    int PositionCount() const { return static_cast<int>(m_points.size()); }
    // New points are (0, 0, 0); fewer drops the last ones; below 0 is 0.
    void SetPositionCount(int count) { m_points.resize(count > 0 ? static_cast<std::size_t>(count) : 0); }
    // Throws IndexOutOfRangeException outside [0, PositionCount).
    Vector3 GetPosition(int index) const { return m_points.at(Check(index)); }
    void SetPosition(int index, Vector3 p) { m_points[Check(index)] = p; }
    // Copies min(count, array size) points into `positions`; answers how many.
    int GetPositions(std::vector<Vector3>& positions) const {
        std::size_t n = std::min(positions.size(), m_points.size());
        std::copy_n(m_points.begin(), n, positions.begin());
        return static_cast<int>(n);
    }
    // Sets the first min(count, array size) points.
    void SetPositions(const std::vector<Vector3>& positions) {
        std::size_t n = std::min(positions.size(), m_points.size());
        std::copy_n(positions.begin(), n, m_points.begin());
    }
    bool WantsFrameCalls() const override { return false; }

private:
    std::size_t Check(int index) const {
        if (index < 0 || static_cast<std::size_t>(index) >= m_points.size()) throw IndexOutOfRangeException();
        return static_cast<std::size_t>(index);
    }
    std::vector<Vector3> m_points;
};

class RenderSettings {
public:
    static Color AmbientLight();
    static void SetAmbientLight(Color c);
};

}  // namespace Corvane::Platform
