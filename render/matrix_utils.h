// Taking a 4x4 transformation apart into scale, rotation and position.
//
//   Vector3 s = MatrixUtils::GetScale(m);      // lengths of the rows of the 3x3 part
//   Quaternion r = MatrixUtils::GetRotation(m);
#pragma once

#include "platform/scene/math_types.h"
#include "platform/scene/scene_object.h"

namespace Corvane {

// Row-major float 4x4: m[r][c], translation in column 3.
struct Matrix4x4 {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    static Matrix4x4 TRS(Platform::Vector3 pos, Platform::Quaternion rot, Platform::Vector3 scale);
    Platform::Vector3 Column(int c) const { return {m[0][c], m[1][c], m[2][c]}; }
};

// Look rotation: forward along f, up as close to u as f allows.
Platform::Quaternion LookRotation(Platform::Vector3 f, Platform::Vector3 u);

class MatrixUtils {
public:
    static Platform::Vector3 GetScale(const Corvane::Matrix4x4& m);
    static Platform::Quaternion GetRotation(const Corvane::Matrix4x4& m);
    static Platform::Vector3 GetPosition(const Corvane::Matrix4x4& m) { return {m.m[0][3], m.m[1][3], m.m[2][3]}; }
    // Sets local scale, then world rotation, then world position.
    static void Matrix4x4(Platform::Transform& transform, const Corvane::Matrix4x4& m);
    static bool IsMirrored(const Corvane::Matrix4x4& m);
};

}  // namespace Corvane
