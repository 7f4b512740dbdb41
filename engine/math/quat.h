// Rotation quaternion (x, y, z, w), single precision. Ordinary algebra: the
// Hamilton product composes (a * b turns by b, then by a) and v' = q * v * q^-1.
// Euler angles are degrees, applied as a turn about z, then x, then y.
#pragma once

#include <cmath>

#include "engine/math/mathf.h"
#include "engine/math/portable_trig.h"
#include "engine/math/vec3.h"

namespace wobble {

struct Quat {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quat Identity() { return {0, 0, 0, 1}; }

    constexpr Quat operator*(const Quat& b) const {
        return {w * b.x + x * b.w + y * b.z - z * b.y,
                w * b.y - x * b.z + y * b.w + z * b.x,
                w * b.z + x * b.y - y * b.x + z * b.w,
                w * b.w - x * b.x - y * b.y - z * b.z};
    }
    Vec3 operator*(const Vec3& v) const {
        // t = 2 * cross(q.xyz, v); v' = v + w * t + cross(q.xyz, t)
        Vec3 u{x, y, z};
        Vec3 t = Vec3::Cross(u, v) * 2.0f;
        return v + t * w + Vec3::Cross(u, t);
    }
    constexpr bool operator==(const Quat& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
    constexpr bool operator!=(const Quat& o) const { return !(*this == o); }

    static float Dot(const Quat& a, const Quat& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    constexpr Quat Conjugate() const { return {-x, -y, -z, w}; }
    Quat Inverse() const {
        float n = x * x + y * y + z * z + w * w;
        if (n <= 0.0f) return Identity();
        return {-x / n, -y / n, -z / n, w / n};
    }
    Quat Normalized() const {
        float n = std::sqrt(x * x + y * y + z * z + w * w);
        if (n < 1e-12f) return Identity();
        return {x / n, y / n, z / n, w / n};
    }

    // Axis need not be unit length; a zero axis gives the identity.
    static Quat AngleAxis(float degrees, const Vec3& axis) {
        Vec3 a = axis.Normalized();
        if (a.SqrMagnitude() == 0.0f) return Identity();
        float half = degrees * mathf::kDeg2Rad * 0.5f;
        float s = mathf::Sin(half);
        return {a.x * s, a.y * s, a.z * s, mathf::Cos(half)};
    }
    // Angle in radians in [0, 2*pi]; for rotations with w >= 0 it lies in [0, pi].
    void ToAngleAxis(float& radians, Vec3& axis) const {
        Quat q = Normalized();
        float cw = mathf::Clamp(q.w, -1.0f, 1.0f);
        radians = 2.0f * mathf::Acos(cw);
        float s = std::sqrt(std::fmax(0.0f, 1.0f - cw * cw));
        if (s < 1e-6f) {
            axis = {1, 0, 0};
        } else {
            axis = {q.x / s, q.y / s, q.z / s};
        }
    }

    static Quat Euler(float xDeg, float yDeg, float zDeg) {
        return AngleAxis(yDeg, {0, 1, 0}) * AngleAxis(xDeg, {1, 0, 0}) * AngleAxis(zDeg, {0, 0, 1});
    }
    static Quat Euler(const Vec3& e) { return Euler(e.x, e.y, e.z); }
    // Degrees in [0, 360), the inverse of Euler() for the z-x-y order.
    Vec3 ToEuler() const;

    static Quat Slerp(const Quat& a, const Quat& b, float t);
    // Rotation whose +z looks along forward with +y as close to up as possible.
    static Quat LookRotation(const Vec3& forward, const Vec3& up = Vec3::Up());
    static Quat FromToRotation(const Vec3& from, const Vec3& to);
};

inline Vec3 Quat::ToEuler() const {
    Quat q = Normalized();
    // Rotation matrix entries needed for the z-x-y decomposition R = Ry * Rx * Rz.
    float m12 = 2.0f * (q.y * q.z - q.w * q.x);
    float sx = mathf::Clamp(-m12, -1.0f, 1.0f);
    float ex = mathf::Asin(sx);
    float ey, ez;
    if (std::fabs(sx) < 0.9999f) {
        float m02 = 2.0f * (q.x * q.z + q.w * q.y);
        float m22 = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
        float m10 = 2.0f * (q.x * q.y + q.w * q.z);
        float m11 = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);
        ey = mathf::Atan2(m02, m22);
        ez = mathf::Atan2(m10, m11);
    } else {
        float m20 = 2.0f * (q.x * q.z - q.w * q.y);
        float m00 = 1.0f - 2.0f * (q.y * q.y + q.z * q.z);
        ey = mathf::Atan2(-m20, m00);
        ez = 0.0f;
    }
    auto wrap = [](float d) {
        d = std::fmod(d, 360.0f);
        if (d < 0.0f) d += 360.0f;
        if (d >= 360.0f) d -= 360.0f;
        return d;
    };
    return {wrap(ex * mathf::kRad2Deg), wrap(ey * mathf::kRad2Deg), wrap(ez * mathf::kRad2Deg)};
}

inline Quat Quat::Slerp(const Quat& a, const Quat& bIn, float t) {
    t = mathf::Clamp01(t);
    Quat b = bIn;
    float d = Dot(a, b);
    if (d < 0.0f) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    if (d > 0.9995f) {
        Quat r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
        return r.Normalized();
    }
    float th = mathf::Acos(d);
    float s = mathf::Sin(th);
    float wa = mathf::Sin((1.0f - t) * th) / s;
    float wb = mathf::Sin(t * th) / s;
    return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.Normalized();
}

inline Quat Quat::FromToRotation(const Vec3& from, const Vec3& to) {
    Vec3 f = from.Normalized();
    Vec3 t = to.Normalized();
    float d = Vec3::Dot(f, t);
    if (d >= 1.0f - 1e-6f) return Identity();
    if (d <= -1.0f + 1e-6f) {
        Vec3 axis = Vec3::Cross({1, 0, 0}, f);
        if (axis.SqrMagnitude() < 1e-6f) axis = Vec3::Cross({0, 1, 0}, f);
        return AngleAxis(180.0f, axis);
    }
    Vec3 c = Vec3::Cross(f, t);
    return Quat{c.x, c.y, c.z, 1.0f + d}.Normalized();
}

inline Quat Quat::LookRotation(const Vec3& forward, const Vec3& up) {
    Vec3 f = forward.Normalized();
    if (f.SqrMagnitude() == 0.0f) return Identity();
    Vec3 r = Vec3::Cross(up, f).Normalized();
    if (r.SqrMagnitude() == 0.0f) return FromToRotation({0, 0, 1}, f);
    Vec3 u = Vec3::Cross(f, r);
    // Columns r, u, f form the rotation matrix; convert to a quaternion.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quat q;
    if (trace > 0.0f) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.Normalized();
}

}  // namespace wobble
