// The soft-body solver's hot loops on each SIMD path. The plain scalar code
// here is the reference that the lanes (softbody_lanes.inc, built once for
// four lanes and once for AVX2, and in the web page's SIMD build once more
// for wasm SIMD: softbody_lanes_wasm.cpp) follow operation for operation.
#include "engine/softbody/softbody_kernels.h"

#include <algorithm>
#include <cmath>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define WOBBLE_SOFTBODY_X86 1
#elif defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

#if defined(__wasm__)
#include "engine/softbody/softbody_lanes_wasm.h"
#endif
#include "engine/softbody/softbody_rotation.h"
#include "engine/softbody/softbody_simd_path.h"
#include "engine/softbody/softbody_solver_math.h"

namespace wobble {

namespace {

// ((p0 + p4) + (p2 + p6)) + ((p1 + p5) + (p3 + p7)): the order the lanes add in.
float SumEight(const float* p) { return ((p[0] + p[4]) + (p[2] + p[6])) + ((p[1] + p[5]) + (p[3] + p[7])); }

// The pass is a template argument and the positions cannot alias the layout,
// so the compiler keeps what it can in registers; the operations and their
// order are the same for every pass.
template <ShapePass mode>
void ReferenceGroupsIn(ClusterGroup* groups, int count, ClusterSlot* __restrict slots, float* __restrict q, float alpha) {
    for (int gi = 0; gi < count; ++gi) {
        ClusterGroup& g = groups[gi];
        ClusterSlot* s = slots + g.slotBegin;
        for (int l = 0; l < g.lanes; ++l) {
            const Quat start{g.rot[0][l], g.rot[1][l], g.rot[2][l], g.rot[3][l]};
            Quat rot = start;
            if (mode != ShapePass::Recentre) rot = CarriedOn(start, {g.turn[0][l], g.turn[1][l], g.turn[2][l], g.turn[3][l]});
            // Relative to the first member: the sums stay well conditioned far from the solver's origin.
            const float* __restrict o = q + s[0].at[l];
            const float ox = o[0], oy = o[1], oz = o[2];
            float sx = 0.0f, sy = 0.0f, sz = 0.0f;
            float A[9] = {};
            for (int k = 0; k < g.slotCount; ++k) {
                const float* p = q + s[k].at[l];
                const float w = s[k].mass[l];
                const float dx = (p[0] - ox) * w, dy = (p[1] - oy) * w, dz = (p[2] - oz) * w;
                sx += dx;
                sy += dy;
                sz += dz;
                if (mode == ShapePass::Refine) {
                    const float rx = s[k].rx[l], ry = s[k].ry[l], rz = s[k].rz[l];
                    A[0] += dx * rx; A[1] += dy * rx; A[2] += dz * rx;
                    A[3] += dx * ry; A[4] += dy * ry; A[5] += dz * ry;
                    A[6] += dx * rz; A[7] += dy * rz; A[8] += dz * rz;
                }
            }
            const float invM = g.invMass[l];
            const float cx = ox + sx * invM, cy = oy + sy * invM, cz = oz + sz * invM;
            float R[9];
            if (mode != ShapePass::Recentre) {
                if (mode == ShapePass::Refine) rot = RefineRotation(A, rot);
                const Quat turn = CarriedTurn(rot, start);
                g.rot[0][l] = rot.x; g.rot[1][l] = rot.y; g.rot[2][l] = rot.z; g.rot[3][l] = rot.w;
                g.turn[0][l] = turn.x; g.turn[1][l] = turn.y; g.turn[2][l] = turn.z; g.turn[3][l] = turn.w;
                softbody_detail::QuatToColumns(rot, R);
            }
            // Each member moves straight to its share of the goal: the centre
            // plus its rest offset turned, which the later passes of the
            // substep (the rotation kept) take as the first one left it.
            for (int k = 0; k < g.slotCount; ++k) {
                float* p = q + s[k].at[l];
                if (mode != ShapePass::Recentre) {
                    const float rx = s[k].rx[l], ry = s[k].ry[l], rz = s[k].rz[l];
                    s[k].gx[l] = R[0] * rx + R[3] * ry + R[6] * rz;
                    s[k].gy[l] = R[1] * rx + R[4] * ry + R[7] * rz;
                    s[k].gz[l] = R[2] * rx + R[5] * ry + R[8] * rz;
                }
                const float kk = s[k].share[l] * alpha;
                p[0] += (cx + s[k].gx[l] - p[0]) * kk;
                p[1] += (cy + s[k].gy[l] - p[1]) * kk;
                p[2] += (cz + s[k].gz[l] - p[2]) * kk;
            }
        }
    }
}

void ReferenceGroups(ClusterGroup* groups, int count, ClusterSlot* slots, float* q, float alpha, ShapePass mode) {
    switch (mode) {
        case ShapePass::Refine: ReferenceGroupsIn<ShapePass::Refine>(groups, count, slots, q, alpha); break;
        case ShapePass::Turn: ReferenceGroupsIn<ShapePass::Turn>(groups, count, slots, q, alpha); break;
        case ShapePass::Recentre: ReferenceGroupsIn<ShapePass::Recentre>(groups, count, slots, q, alpha); break;
    }
}

void ReferenceMembers(MemberCluster* clusters, int count, const MemberArrays& m, float* q, float alpha, ShapePass mode) {
    for (int ci = 0; ci < count; ++ci) {
        MemberCluster& c = clusters[ci];
        const Quat start = c.rot;
        Quat rot = start;
        if (mode != ShapePass::Recentre) rot = CarriedOn(start, c.turn);
        const float* o = q + m.at[c.begin];
        const float ox = o[0], oy = o[1], oz = o[2];
        // Eight partial sums, member k into sum k % 8, as the lanes keep them.
        float sx[8] = {}, sy[8] = {}, sz[8] = {};
        float A[9][8] = {};
        for (int at = c.begin; at < c.end; ++at) {
            const int l = (at - c.begin) % kClusterLanes;
            const float* p = q + m.at[at];
            const float w = m.mass[at];
            const float dx = (p[0] - ox) * w, dy = (p[1] - oy) * w, dz = (p[2] - oz) * w;
            sx[l] += dx;
            sy[l] += dy;
            sz[l] += dz;
            if (mode == ShapePass::Refine) {
                const float rx = m.rx[at], ry = m.ry[at], rz = m.rz[at];
                A[0][l] += dx * rx; A[1][l] += dy * rx; A[2][l] += dz * rx;
                A[3][l] += dx * ry; A[4][l] += dy * ry; A[5][l] += dz * ry;
                A[6][l] += dx * rz; A[7][l] += dy * rz; A[8][l] += dz * rz;
            }
        }
        const float cx = ox + SumEight(sx) * c.invMass, cy = oy + SumEight(sy) * c.invMass, cz = oz + SumEight(sz) * c.invMass;
        if (mode != ShapePass::Recentre) {
            if (mode == ShapePass::Refine) {
                float sums[9];
                for (int e = 0; e < 9; ++e) sums[e] = SumEight(A[e]);
                rot = RefineRotation(sums, rot);
            }
            c.rot = rot;
            c.turn = CarriedTurn(rot, start);
            softbody_detail::QuatToColumns(rot, c.R);
        }
        const float* R = c.R;
        for (int at = c.begin; at < c.end; ++at) {
            float* p = q + m.at[at];
            const float rx = m.rx[at], ry = m.ry[at], rz = m.rz[at];
            const float kk = m.share[at] * alpha;
            // The goal as the lane groups have it: the centre plus the turned rest offset.
            const float gx = R[0] * rx + R[3] * ry + R[6] * rz;
            const float gy = R[1] * rx + R[4] * ry + R[7] * rz;
            const float gz = R[2] * rx + R[5] * ry + R[8] * rz;
            p[0] += (cx + gx - p[0]) * kk;
            p[1] += (cy + gy - p[1]) * kk;
            p[2] += (cz + gz - p[2]) * kk;
        }
    }
}


// 24 V and its gradient over the faces (see ProjectVolume): a quad a-b-c-d
// adds S . (P x Q) with S = a + b + c + d, P = c - a, Q = d - b, and gives its
// corners X - Y, X - Z, X + Y, X + Z with X = P x Q, Y = Q x S, Z = S x P.
float ReferenceVolumeFaces(const FaceBlock* blocks, int count, const float* q, const float* origin, float* corners) {
    // Shifting the origin does not change the volume of a closed surface, but it keeps the
    // products small, and so their rounding, when the body is far from the solver's origin.
    const float ox = origin[0], oy = origin[1], oz = origin[2];
    float volume[kClusterLanes] = {};
    for (int b = 0; b < count; ++b) {
        for (int l = 0; l < kClusterLanes; ++l) {
            const float* pa = q + blocks[b].a[l];
            const float* pb = q + blocks[b].b[l];
            const float* pc = q + blocks[b].c[l];
            const float* pd = q + blocks[b].d[l];
            const float ax = pa[0] - ox, ay = pa[1] - oy, az = pa[2] - oz;
            const float bx = pb[0] - ox, by = pb[1] - oy, bz = pb[2] - oz;
            const float cx = pc[0] - ox, cy = pc[1] - oy, cz = pc[2] - oz;
            const float dx = pd[0] - ox, dy = pd[1] - oy, dz = pd[2] - oz;
            const float sx = ax + bx + cx + dx, sy = ay + by + cy + dy, sz = az + bz + cz + dz;
            const float px = cx - ax, py = cy - ay, pz = cz - az;
            const float qx = dx - bx, qy = dy - by, qz = dz - bz;
            const float Xx = py * qz - pz * qy, Xy = pz * qx - px * qz, Xz = px * qy - py * qx;
            const float Yx = qy * sz - qz * sy, Yy = qz * sx - qx * sz, Yz = qx * sy - qy * sx;
            const float Zx = sy * pz - sz * py, Zy = sz * px - sx * pz, Zz = sx * py - sy * px;
            // For a unit cube about the origin, the top face has S = (0, 0, 2) and diagonals (1,
            // 1, 0) and (-1, 1, 0), whose cross product is (0, 0, 2). It adds 4, and six such
            // faces give 24, which is 24 times the volume of 1. A lane whose four corners name one
            // particle adds nothing, as both diagonals vanish.
            volume[l] += sx * Xx + sy * Xy + sz * Xz;
            const float out[4][3] = {{Xx - Yx, Xy - Yy, Xz - Yz}, {Xx - Zx, Xy - Zy, Xz - Zz},
                                     {Xx + Yx, Xy + Yy, Xz + Yz}, {Xx + Zx, Xy + Zy, Xz + Zz}};
            for (int corner = 0; corner < 4; ++corner) {
                // Gradients are assigned per face corner, not summed per particle, so faces that
                // share a particle do not have to wait for one another.
                float* g = corners + softbody_kernels::FaceCornerAt(b, l, corner);
                g[0] = out[corner][0];
                g[1] = out[corner][1];
                g[2] = out[corner][2];
                g[3] = 0.0f;
            }
        }
    }
    return SumEight(volume);
}

// Vector code needs no warning that 32-byte vectors would change a call's ABI
// without AVX: every such function here is inlined into its own entry point.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace lanes4 {
// The included file takes its width and function attributes from these macros, and the namespace
// keeps this copy's names apart from those of the eight-lane one.
#define WOBBLE_LANES_W 4
#define WOBBLE_LANES_FN inline __attribute__((always_inline))
#define WOBBLE_LANES_ENTRY
#include "engine/softbody/softbody_lanes.inc"
#undef WOBBLE_LANES_W
#undef WOBBLE_LANES_FN
#undef WOBBLE_LANES_ENTRY
}  // namespace lanes4

#ifdef WOBBLE_SOFTBODY_X86
namespace lanes8 {
#define WOBBLE_LANES_W 8
// The attribute allows AVX2 instructions in these functions while the rest of the file is built
// for the baseline. Helpers and entry points both need it, because a function with this target
// cannot be inlined into a caller that lacks it.
#define WOBBLE_LANES_FN inline __attribute__((always_inline, target("avx2")))
#define WOBBLE_LANES_ENTRY __attribute__((target("avx2")))
#include "engine/softbody/softbody_lanes.inc"
#undef WOBBLE_LANES_W
#undef WOBBLE_LANES_FN
#undef WOBBLE_LANES_ENTRY
}  // namespace lanes8
#endif

#pragma GCC diagnostic pop

SoftBodySimd Widest() {
#ifdef WOBBLE_SOFTBODY_X86
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return SoftBodySimd::Avx2;
#elif defined(__wasm__)
    // Lanes without wasm SIMD run as plain code, slower than the scalar
    // reference: a page runs four lanes only when its build linked the SIMD ones.
    if (softbody_kernels::LinkedWasmSimdLanes() == nullptr) return SoftBodySimd::Scalar;
#endif
    return SoftBodySimd::Vector4;
}

// The path shared by the kernels, set on first use, so static initialisers elsewhere can already
// call them. Later changes are plain writes without a lock and belong between solves.
SoftBodySimd& Chosen() {
    static SoftBodySimd chosen = Widest();
    return chosen;
}

}  // namespace

const char* SoftBodySimdName(SoftBodySimd simd) {
    switch (simd) {
        case SoftBodySimd::Scalar: return "scalar";
        case SoftBodySimd::Vector4: return "vector4";
        case SoftBodySimd::Avx2: return "avx2";
    }
    return "?";
}

// Compares with what the processor offers, not with the path in use, so choosing a narrower path
// does not make AVX2 unavailable.
bool SoftBodySimdAvailable(SoftBodySimd simd) { return simd != SoftBodySimd::Avx2 || Widest() == SoftBodySimd::Avx2; }

SoftBodySimd CurrentSoftBodySimd() { return Chosen(); }

// A refused path leaves the current one in force and returns false.
bool UseSoftBodySimd(SoftBodySimd simd) {
    if (!SoftBodySimdAvailable(simd)) return false;
    Chosen() = simd;
    return true;
}

namespace softbody_kernels {

#if defined(__wasm__)
// The page's plain build has no wasm SIMD lanes; its SIMD build links
// softbody_lanes_wasm.cpp, whose definition takes this one's place.
__attribute__((weak)) const WasmSimdLanes* LinkedWasmSimdLanes() { return nullptr; }
#endif

#ifdef WOBBLE_SOFTBODY_X86
#define WOBBLE_ON_PATH(scalar, call)                         \
    switch (Chosen()) {                                      \
        case SoftBodySimd::Scalar: return scalar;            \
        case SoftBodySimd::Vector4: return lanes4::call;     \
        case SoftBodySimd::Avx2: return lanes8::call;        \
    }
#elif defined(__wasm__)
#define WOBBLE_ON_PATH(scalar, call)                                          \
    switch (Chosen()) {                                                       \
        case SoftBodySimd::Scalar: return scalar;                             \
        case SoftBodySimd::Vector4:                                           \
        case SoftBodySimd::Avx2:                                              \
            if (const WasmSimdLanes* simd = LinkedWasmSimdLanes()) return simd->call; \
            return lanes4::call;                                              \
    }
#else
#define WOBBLE_ON_PATH(scalar, call)                         \
    switch (Chosen()) {                                      \
        case SoftBodySimd::Scalar: return scalar;            \
        case SoftBodySimd::Vector4:                          \
        case SoftBodySimd::Avx2: return lanes4::call;        \
    }
#endif

void SolveGroups(ClusterGroup* groups, int count, ClusterSlot* slots, float* q, float alpha, ShapePass pass) {
    WOBBLE_ON_PATH(ReferenceGroups(groups, count, slots, q, alpha, pass), SolveGroups(groups, count, slots, q, alpha, pass))
}

void SolveMembers(MemberCluster* clusters, int count, const MemberArrays& m, float* q, float alpha, ShapePass pass) {
    WOBBLE_ON_PATH(ReferenceMembers(clusters, count, m, q, alpha, pass), SolveMembers(clusters, count, m, q, alpha, pass))
}

// Returns 24 times the volume and fills corners with the matching gradients, so a caller must
// scale both alike. The final return is reached just for a value outside the enum.
float VolumeFaces(const FaceBlock* blocks, int count, const float* q, const float* origin, float* corners) {
    WOBBLE_ON_PATH(ReferenceVolumeFaces(blocks, count, q, origin, corners), VolumeFaces(blocks, count, q, origin, corners))
    return 0.0f;
}

#undef WOBBLE_ON_PATH

}  // namespace softbody_kernels
}  // namespace wobble
