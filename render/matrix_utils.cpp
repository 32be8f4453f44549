/*
 * Builds a 4x4 matrix from position, rotation and scale, and takes such a matrix apart to set a
 * transform. Rotation is recovered through LookRotation, which makes an orthonormal basis from a
 * forward and an up vector and turns it into a quaternion.
 */
#include "render/matrix_utils.h"

#include <cmath>

namespace Corvane {

using Platform::Quaternion;
using Platform::Vector3;

namespace {
float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vector3 Cross(Vector3 a, Vector3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
// Vectors of length 1e-5 or less become zero.
Vector3 Normalized(Vector3 v) {
    float len = std::sqrt(Dot(v, v));
    return len > 1e-5f ? v * (1.0f / len) : Vector3{};
}
}  // namespace

Matrix4x4 Matrix4x4::TRS(Vector3 pos, Quaternion q, Vector3 s) {
    Matrix4x4 r;
    float x = q.x, y = q.y, z = q.z, w = q.w;
    float rot[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
                       {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
                       {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)}};
    float sc[3] = {s.x, s.y, s.z};
    // Scaling column j applies the scale before the rotation, along the object's own axes.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.m[i][j] = rot[i][j] * sc[j];
    r.m[0][3] = pos.x;
    r.m[1][3] = pos.y;
    r.m[2][3] = pos.z;
    return r;
}

Quaternion LookRotation(Vector3 f, Vector3 u) {
    Vector3 z = Normalized(f);
    if (Dot(z, z) == 0) return Quaternion::Identity();
    Vector3 x = Normalized(Cross(u, z));
    if (Dot(x, x) == 0) {
        // Up along forward: any perpendicular will do.
        x = Normalized(Cross(std::fabs(z.y) < 0.9f ? Vector3{0, 1, 0} : Vector3{1, 0, 0}, z));
    }
    // z and x are perpendicular unit vectors, so y needs no normalizing.
    Vector3 y = Cross(z, x);
    // Columns x, y, z of the rotation matrix.
    float m00 = x.x, m11 = y.y, m22 = z.z;
    float tr = m00 + m11 + m22;
    Quaternion q;
    // The branches keep the divisor s, four times one quaternion component, away from zero.
    // Forward (1, 0, 0) with up (0, 1, 0) has trace 1, so s is about 2.83 and y and w are both
    // about 0.71, a quarter turn. A half turn has trace -1 and w = 0, so the largest diagonal
    // entry picks the component instead.
    if (tr > 0) {
        float s = std::sqrt(tr + 1) * 2;
        q = {(y.z - z.y) / s, (z.x - x.z) / s, (x.y - y.x) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1 + m00 - m11 - m22) * 2;
        q = {0.25f * s, (y.x + x.y) / s, (z.x + x.z) / s, (y.z - z.y) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1 + m11 - m00 - m22) * 2;
        q = {(y.x + x.y) / s, 0.25f * s, (z.y + y.z) / s, (z.x - x.z) / s};
    } else {
        float s = std::sqrt(1 + m22 - m00 - m11) * 2;
        q = {(z.x + x.z) / s, (z.y + y.z) / s, 0.25f * s, (x.y - y.x) / s};
    }
    return q;
}

// Lengths carry no sign, so a mirrored axis reads as positive here; IsMirrored detects the flip.
Vector3 MatrixUtils::GetScale(const Corvane::Matrix4x4& m) {
    auto row = [&](int r) {
        return std::sqrt(m.m[r][0] * m.m[r][0] + m.m[r][1] * m.m[r][1] + m.m[r][2] * m.m[r][2]);
    };
    return {row(0), row(1), row(2)};
}

Quaternion MatrixUtils::GetRotation(const Corvane::Matrix4x4& m) {
    Vector3 u = m.Column(1), f = m.Column(2);
    Vector3 fp{f.x, f.y, std::fabs(f.z)};
    if (Dot(fp, fp) < 1e-10f) return Quaternion::Identity();
    Quaternion r = LookRotation(fp, {u.x, std::fabs(u.y), u.z});
    return (u.y < 0 || f.z < 0) ? Platform::Conjugate(r) : r;
}

void MatrixUtils::Matrix4x4(Platform::Transform& t, const Corvane::Matrix4x4& m) {
    t.SetLocalScale(GetScale(m));
    t.SetRotation(GetRotation(m));
    t.SetPosition(GetPosition(m));
}

// The triple product of the rows has the sign of the 3x3 determinant. A scale of (-1, 1, 1)
// without rotation gives -1, hence true; two negative axes cancel out to false, and a row that
// normalizes to zero also gives false.
bool MatrixUtils::IsMirrored(const Corvane::Matrix4x4& m) {
    Vector3 r0 = Normalized({m.m[0][0], m.m[0][1], m.m[0][2]});
    Vector3 r1 = Normalized({m.m[1][0], m.m[1][1], m.m[1][2]});
    Vector3 r2 = Normalized({m.m[2][0], m.m[2][1], m.m[2][2]});
    return Dot(Cross(r0, r1), r2) < 0;
}

}  // namespace Corvane
