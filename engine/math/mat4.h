// 4x4 matrix, column-major (m[col][row]), acting on column vectors. Used for
// local-to-world poses and, in the renderer, view and projection.
#pragma once

#include "engine/math/quat.h"
#include "engine/math/vec3.h"

namespace wobble {

// Products read right to left: (a * b) applied to a point gives a applied to b's result, so a
// parent's pose goes on the left of its child's. TRS builds a pose, MultiplyPoint and
// MultiplyVector carry positions and directions through it, and Inverse leads back.
struct Mat4 {
    // Each inner brace is a column, not a row, so a translation belongs in the last brace.
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    static Mat4 Identity() { return {}; }

    // Scales first, then rotates, then translates. Each of the first three columns is where a
    // scaled local axis lands after rotation, and the fourth is the origin's new place. With no
    // rotation, scale 2 and t = (5, 0, 0), the point (1, 0, 0) goes to 2 * 1 + 5 = 7 on x.
    static Mat4 TRS(const Vec3& t, const Quat& r, const Vec3& s) {
        Mat4 out;
        Vec3 cx = r * Vec3{s.x, 0, 0};
        Vec3 cy = r * Vec3{0, s.y, 0};
        Vec3 cz = r * Vec3{0, 0, s.z};
        out.m[0][0] = cx.x; out.m[0][1] = cx.y; out.m[0][2] = cx.z; out.m[0][3] = 0;
        out.m[1][0] = cy.x; out.m[1][1] = cy.y; out.m[1][2] = cy.z; out.m[1][3] = 0;
        out.m[2][0] = cz.x; out.m[2][1] = cz.y; out.m[2][2] = cz.z; out.m[2][3] = 0;
        out.m[3][0] = t.x;  out.m[3][1] = t.y;  out.m[3][2] = t.z;  out.m[3][3] = 1;
        return out;
    }

    // Column c of the result is this matrix applied to column c of b. The sum goes into a separate
    // matrix, so an assignment such as a = a * b reads only old values.
    Mat4 operator*(const Mat4& b) const {
        Mat4 r;
        for (int c = 0; c < 4; ++c) {
            for (int row = 0; row < 4; ++row) {
                float s = 0.0f;
                for (int k = 0; k < 4; ++k) s += m[k][row] * b.m[c][k];
                r.m[c][row] = s;
            }
        }
        return r;
    }

    // Treats p as having w = 1, so translation applies. A pose from TRS keeps w at 1 and skips the
    // division; a perspective projection needs it. When w is 0 there is no finite point, and the
    // undivided x, y, z are returned.
    Vec3 MultiplyPoint(const Vec3& p) const {
        float x = m[0][0] * p.x + m[1][0] * p.y + m[2][0] * p.z + m[3][0];
        float y = m[0][1] * p.x + m[1][1] * p.y + m[2][1] * p.z + m[3][1];
        float z = m[0][2] * p.x + m[1][2] * p.y + m[2][2] * p.z + m[3][2];
        float w = m[0][3] * p.x + m[1][3] * p.y + m[2][3] * p.z + m[3][3];
        if (w != 1.0f && w != 0.0f) return {x / w, y / w, z / w};
        return {x, y, z};
    }
    // Treats v as having w = 0: translation drops out, while rotation and scale still apply, so a
    // unit direction may come back with another length.
    Vec3 MultiplyVector(const Vec3& v) const {
        return {m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z,
                m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z,
                m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z};
    }

    // General inverse (cofactor expansion); returns identity for a singular matrix.
    Mat4 Inverse() const;
    // Sixteen contiguous floats, column after column, with the translation at indices 12 to 14.
    // The pointer refers into this matrix and must not outlive it.
    const float* Data() const { return &m[0][0]; }
};

inline Mat4 Mat4::Inverse() const {
    // Flat index is column * 4 + row. The inv array is filled with the adjugate in that same
    // layout, which is the inverse still to be divided by the determinant.
    const float* a = &m[0][0];
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Reuses the cofactors above. For scale 2 and translation 5 on x, det is 8, inv[0] is 4 and
    // inv[12] is -20, giving 0.5 and -2.5, which takes 7 back to 1.
    float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    // Compares with exact zero because small determinants are ordinary: a uniform scale of 0.01
    // already gives about 0.000001 and still inverts.
    if (det == 0.0f) return Identity();
    Mat4 r;
    float* o = &r.m[0][0];
    for (int i = 0; i < 16; ++i) o[i] = inv[i] / det;
    return r;
}

}  // namespace wobble
