/*
 * Answers three geometric questions about world-space boxes, spheres and capsules: which
 * axis-aligned box encloses one, where its surface lies nearest a point, and whether two of them
 * meet. Capsules are reduced to a centre segment plus a radius, so their tests become distance
 * checks against that segment. Box tests move points or axes into the box's own frame, where its
 * faces line up with the coordinates. Nothing is kept between calls; each result depends on its
 * arguments alone.
 */
#include "engine/physics/collider_shape.h"

#include <algorithm>
#include <cmath>

namespace wobble {

namespace {

// Columns of the rotation matrix: the shape's local axes in world space.
struct Basis {
    Vec3 ax, ay, az;
    explicit Basis(const Quat& q) : ax(q * Vec3{1, 0, 0}), ay(q * Vec3{0, 1, 0}), az(q * Vec3{0, 0, 1}) {}
    Vec3 operator[](int i) const { return i == 0 ? ax : (i == 1 ? ay : az); }
    // Dot products undo the rotation only while the three axes are perpendicular and of unit
    // length, so the quaternion must be normalised.
    Vec3 ToLocal(const Vec3& d) const { return {Vec3::Dot(d, ax), Vec3::Dot(d, ay), Vec3::Dot(d, az)}; }
    Vec3 ToWorld(const Vec3& l) const { return ax * l.x + ay * l.y + az * l.z; }
};

float Clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Distance from p to the box when outside, 0 inside (convex along any line).
float BoxOutsideDistance(const WorldShape& box, const Basis& b, const Vec3& p) {
    Vec3 l = b.ToLocal(p - box.center);
    float dx = std::fmax(std::fabs(l.x) - box.halfExtents.x, 0.0f);
    float dy = std::fmax(std::fabs(l.y) - box.halfExtents.y, 0.0f);
    float dz = std::fmax(std::fabs(l.z) - box.halfExtents.z, 0.0f);
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

Vec3 ClosestOnSegment(const Vec3& a, const Vec3& b, const Vec3& p) {
    Vec3 ab = b - a;
    float len2 = ab.SqrMagnitude();
    // A capsule with zero halfHeight has both ends at one point; returning it here avoids 0 / 0
    // below.
    if (len2 <= 0.0f) return a;
    // The clamp keeps the answer between the ends: for a = (0,0,0), b = (0,4,0), p = (1,6,0) the
    // ratio is 24 / 16 = 1.5, so t becomes 1 and the result is b.
    float t = Clampf(Vec3::Dot(p - a, ab) / len2, 0.0f, 1.0f);
    return a + ab * t;
}

// Squared distance between segments p1q1 and p2q2 (closest points of both).
float SegmentSegmentDistSq(const Vec3& p1, const Vec3& q1, const Vec3& p2, const Vec3& q2) {
    Vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    float a = Vec3::Dot(d1, d1), e = Vec3::Dot(d2, d2), f = Vec3::Dot(d2, r);
    float s = 0.0f, t = 0.0f;
    // Compared with squared lengths, so a segment of about 1e-6 or shorter counts as a point and
    // is never divided by.
    const float eps = 1e-12f;
    if (a <= eps && e <= eps) return r.SqrMagnitude();
    if (a <= eps) {
        t = Clampf(f / e, 0.0f, 1.0f);
    } else {
        float c = Vec3::Dot(d1, r);
        if (e <= eps) {
            s = Clampf(-c / a, 0.0f, 1.0f);
        } else {
            float b = Vec3::Dot(d1, d2);
            float denom = a * e - b * b;
            // Parallel segments make denom vanish, and any s then serves as a start, so 0 is taken
            // and the steps below correct it. With (0,0,0)-(2,0,0) and (1,1,0)-(3,1,0), s = 0
            // gives t = -0.5; t is clamped to 0 and s becomes 0.5, for a squared distance of 1.
            s = denom > eps ? Clampf((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            // Once t is clamped, the earlier s no longer belongs to the closest pair, so s is
            // solved again for that fixed end of the second segment.
            if (t < 0.0f) {
                t = 0.0f;
                s = Clampf(-c / a, 0.0f, 1.0f);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = Clampf((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    Vec3 c1 = p1 + d1 * s, c2 = p2 + d2 * t;
    return (c1 - c2).SqrMagnitude();
}

// The ends are the centres of the round caps, not the tips; callers account for the radius
// themselves.
void CapsuleEnds(const WorldShape& c, Vec3& a, Vec3& b) {
    a = c.center - c.axis * c.halfHeight;
    b = c.center + c.axis * c.halfHeight;
}

// Smallest distance from the segment ab to the box (0 when they meet). The
// distance along the segment is convex, so a golden-section search finds it.
float SegmentBoxDistance(const WorldShape& box, const Vec3& a, const Vec3& b) {
    Basis basis(box.rotation);
    const float g = 0.6180339887f;
    float lo = 0.0f, hi = 1.0f;
    // The golden ratio places the probes at about 0.382 and 0.618, so after each cut one old probe
    // lands where a new one is needed and only one distance is computed per round.
    float x1 = hi - g * (hi - lo), x2 = lo + g * (hi - lo);
    float f1 = BoxOutsideDistance(box, basis, Vec3::Lerp(a, b, x1));
    float f2 = BoxOutsideDistance(box, basis, Vec3::Lerp(a, b, x2));
    // Each round keeps about 61.8% of the interval, so 1e-6 is reached after some 29 rounds; the
    // cap of 40 bounds the loop if rounding or a NaN stalls it.
    for (int i = 0; i < 40 && hi - lo > 1e-6f; ++i) {
        if (f1 <= f2) {
            hi = x2;
            x2 = x1;
            f2 = f1;
            x1 = hi - g * (hi - lo);
            f1 = BoxOutsideDistance(box, basis, Vec3::Lerp(a, b, x1));
        } else {
            lo = x1;
            x1 = x2;
            f1 = f2;
            x2 = lo + g * (hi - lo);
            f2 = BoxOutsideDistance(box, basis, Vec3::Lerp(a, b, x2));
        }
    }
    float best = std::fmin(f1, f2);
    // The probes stay strictly inside the segment at the start and only approach its ends, so the
    // ends are measured too for when the minimum lies there.
    best = std::fmin(best, BoxOutsideDistance(box, basis, a));
    best = std::fmin(best, BoxOutsideDistance(box, basis, b));
    return best;
}

// Separating-axis test of two oriented boxes (15 axes).
bool BoxesOverlap(const WorldShape& A, const WorldShape& B) {
    Basis a(A.rotation), b(B.rotation);
    float ea[3] = {A.halfExtents.x, A.halfExtents.y, A.halfExtents.z};
    float eb[3] = {B.halfExtents.x, B.halfExtents.y, B.halfExtents.z};
    float R[3][3], AbsR[3][3];
    const float eps = 1e-6f;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            R[i][j] = Vec3::Dot(a[i], b[j]);
            // Nearly parallel edges give a cross product close to zero, where rounding alone could
            // look like a gap; the small addition widens the radii so that it does not.
            AbsR[i][j] = std::fabs(R[i][j]) + eps;
        }
    }
    Vec3 tw = B.center - A.center;
    float t[3] = {Vec3::Dot(tw, a.ax), Vec3::Dot(tw, a.ay), Vec3::Dot(tw, a.az)};
    for (int i = 0; i < 3; ++i) {
        float ra = ea[i];
        float rb = eb[0] * AbsR[i][0] + eb[1] * AbsR[i][1] + eb[2] * AbsR[i][2];
        // Both boxes are projected on one axis of A; a gap there proves them apart. Aligned cubes
        // with half extents 0.5 and centres 1.2 apart on x give 1.2 > about 1.0, hence false.
        // Equality passes, so touching counts as overlap.
        if (std::fabs(t[i]) > ra + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        float ra = ea[0] * AbsR[0][j] + ea[1] * AbsR[1][j] + ea[2] * AbsR[2][j];
        float rb = eb[j];
        if (std::fabs(t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j]) > ra + rb) return false;
    }
    for (int i = 0; i < 3; ++i) {
        int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            float ra = ea[i1] * AbsR[i2][j] + ea[i2] * AbsR[i1][j];
            float rb = eb[j1] * AbsR[i][j2] + eb[j2] * AbsR[i][j1];
            // This is the centre offset projected on the cross product of A's axis i and B's axis
            // j, written out in A's frame. The axis is not normalised, which is harmless because
            // ra and rb carry the same scale.
            float d = std::fabs(t[i2] * R[i1][j] - t[i1] * R[i2][j]);
            if (d > ra + rb) return false;
        }
    }
    return true;
}

}  // namespace

Aabb WorldShape::Bounds() const {
    switch (kind) {
        case ShapeKind::Box: {
            Basis b(rotation);
            // Taking absolute values adds up each local axis's greatest reach: half extents
            // (2,1,1) turned 90 degrees about z give e = (1,2,1).
            Vec3 e{std::fabs(b.ax.x) * halfExtents.x + std::fabs(b.ay.x) * halfExtents.y + std::fabs(b.az.x) * halfExtents.z,
                   std::fabs(b.ax.y) * halfExtents.x + std::fabs(b.ay.y) * halfExtents.y + std::fabs(b.az.y) * halfExtents.z,
                   std::fabs(b.ax.z) * halfExtents.x + std::fabs(b.ay.z) * halfExtents.y + std::fabs(b.az.z) * halfExtents.z};
            return {center - e, center + e};
        }
        case ShapeKind::Sphere:
            return {center - Vec3{radius, radius, radius}, center + Vec3{radius, radius, radius}};
        case ShapeKind::Capsule: {
            Vec3 e{std::fabs(axis.x) * halfHeight + radius, std::fabs(axis.y) * halfHeight + radius,
                   std::fabs(axis.z) * halfHeight + radius};
            return {center - e, center + e};
        }
        case ShapeKind::None:
            break;
    }
    return {center, center};
}

SurfacePoint ClosestSurfacePoint(const WorldShape& shape, const Vec3& p) {
    SurfacePoint out;
    auto aroundPoint = [&](const Vec3& c, float r) {
        Vec3 d = p - c;
        float len = d.Magnitude();
        // At the centre no direction is nearest, so up is chosen to keep the normal at unit
        // length; the distance is then about -r.
        out.normal = len > 1e-9f ? d / len : Vec3{0, 1, 0};
        out.distance = len - r;
        out.point = c + out.normal * r;
    };
    switch (shape.kind) {
        case ShapeKind::Sphere:
            aroundPoint(shape.center, shape.radius);
            break;
        case ShapeKind::Capsule: {
            Vec3 a, b;
            CapsuleEnds(shape, a, b);
            aroundPoint(ClosestOnSegment(a, b, p), shape.radius);
            break;
        }
        case ShapeKind::Box: {
            Basis basis(shape.rotation);
            Vec3 l = basis.ToLocal(p - shape.center);
            const Vec3& h = shape.halfExtents;
            Vec3 c{Clampf(l.x, -h.x, h.x), Clampf(l.y, -h.y, h.y), Clampf(l.z, -h.z, h.z)};
            Vec3 diff = l - c;
            float len = diff.Magnitude();
            // Clamping leaves l unchanged for a point inside or exactly on the box, so len is 0
            // and gives no direction; the other branch picks a face instead.
            if (len > 0.0f) {
                out.distance = len;
                out.normal = basis.ToWorld(diff / len);
                out.point = shape.center + basis.ToWorld(c);
            } else {
                // Inside: leave through the nearest face.
                float gaps[3] = {h.x - std::fabs(l.x), h.y - std::fabs(l.y), h.z - std::fabs(l.z)};
                int axis = 0;
                // Strict comparisons settle ties in the order x, y, z. For h = (2,1,1) and l =
                // (1.5,0.25,0) the gaps are 0.5, 0.75 and 1, so the +x face wins with distance
                // -0.5 and local point (2,0.25,0).
                if (gaps[1] < gaps[axis]) axis = 1;
                if (gaps[2] < gaps[axis]) axis = 2;
                float sign = l[axis] >= 0.0f ? 1.0f : -1.0f;
                Vec3 ln{};
                ln[axis] = sign;
                Vec3 face = l;
                face[axis] = sign * h[axis];
                out.distance = -gaps[axis];
                out.normal = basis.ToWorld(ln);
                out.point = shape.center + basis.ToWorld(face);
            }
            break;
        }
        case ShapeKind::None:
            out.point = p;
            // With no surface to measure, the huge distance keeps the point from seeming close.
            out.distance = 1e30f;
            break;
    }
    return out;
}

bool ShapesOverlap(const WorldShape& a, const WorldShape& b) {
    if (a.kind == ShapeKind::None || b.kind == ShapeKind::None) return false;
    // Order the pair so that a.kind <= b.kind: Box < Sphere < Capsule.
    if (static_cast<int>(a.kind) > static_cast<int>(b.kind)) return ShapesOverlap(b, a);
    switch (a.kind) {
        case ShapeKind::Box:
            if (b.kind == ShapeKind::Box) return BoxesOverlap(a, b);
            if (b.kind == ShapeKind::Sphere) return ClosestSurfacePoint(a, b.center).distance <= b.radius;
            {
                Vec3 p, q;
                CapsuleEnds(b, p, q);
                return SegmentBoxDistance(a, p, q) <= b.radius;
            }
        case ShapeKind::Sphere:
            if (b.kind == ShapeKind::Sphere) {
                float r = a.radius + b.radius;
                // Comparing squares spares the square root, and <= makes touching spheres overlap.
                return (a.center - b.center).SqrMagnitude() <= r * r;
            }
            {
                Vec3 p, q;
                CapsuleEnds(b, p, q);
                float r = a.radius + b.radius;
                return (ClosestOnSegment(p, q, a.center) - a.center).SqrMagnitude() <= r * r;
            }
        case ShapeKind::Capsule: {
            Vec3 p1, q1, p2, q2;
            CapsuleEnds(a, p1, q1);
            CapsuleEnds(b, p2, q2);
            float r = a.radius + b.radius;
            return SegmentSegmentDistSq(p1, q1, p2, q2) <= r * r;
        }
        case ShapeKind::None:
            break;
    }
    return false;
}

}  // namespace wobble
