// Small helpers shared by the soft-body solver's stages (one file per stage:
// prediction, contacts, shape matching, volume, friction): 3x3 matrices by
// columns, guards against non-finite numbers, and four floats in one register.
#pragma once

#include <cmath>
#include <cstring>

#if defined(__SSE__)
#include <xmmintrin.h>
#elif defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

#include "engine/math/quat.h"
#include "engine/math/vec3.h"

namespace wobble::softbody_detail {

inline void QuatToColumns(const Quat& q, float* m) {
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    m[0] = 1 - 2 * (y * y + z * z); m[1] = 2 * (x * y + w * z); m[2] = 2 * (x * z - w * y);
    m[3] = 2 * (x * y - w * z); m[4] = 1 - 2 * (x * x + z * z); m[5] = 2 * (y * z + w * x);
    m[6] = 2 * (x * z + w * y); m[7] = 2 * (y * z - w * x); m[8] = 1 - 2 * (x * x + y * y);
}

// r = A * B for column-major 3x3 matrices.
inline void Mul3(const float* A, const float* B, float* r) {
    for (int c = 0; c < 3; ++c) {
        for (int row = 0; row < 3; ++row) {
            r[c * 3 + row] = A[0 * 3 + row] * B[c * 3 + 0] + A[1 * 3 + row] * B[c * 3 + 1] + A[2 * 3 + row] * B[c * 3 + 2];
        }
    }
}

inline void Transpose3(const float* A, float* r) {
    for (int c = 0; c < 3; ++c) {
        for (int row = 0; row < 3; ++row) r[c * 3 + row] = A[row * 3 + c];
    }
}

inline Vec3 Apply3(const float* M, const Vec3& v) {
    return {M[0] * v.x + M[3] * v.y + M[6] * v.z, M[1] * v.x + M[4] * v.y + M[7] * v.z, M[2] * v.x + M[5] * v.y + M[8] * v.z};
}

inline float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }
// Plain comparisons: the library fmin / fmax are calls in hot loops.
inline float Min(float a, float b) { return b < a ? b : a; }
inline float Max(float a, float b) { return a < b ? b : a; }

// Four floats in one register where the target has them (plain scalars elsewhere).
typedef float F4 __attribute__((vector_size(16)));
inline F4 Load4(const float* p) {
    F4 v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}
inline void Store4(float* p, F4 v) { std::memcpy(p, &v, sizeof(v)); }
inline F4 Splat(float v) { return F4{v, v, v, v}; }
typedef int I4 __attribute__((vector_size(16)));
inline F4 Min4(F4 a, F4 b) {
    I4 m = a < b;
    return reinterpret_cast<F4>((reinterpret_cast<I4>(a) & m) | (reinterpret_cast<I4>(b) & ~m));
}
inline F4 Max4(F4 a, F4 b) {
    I4 m = a > b;
    return reinterpret_cast<F4>((reinterpret_cast<I4>(a) & m) | (reinterpret_cast<I4>(b) & ~m));
}
inline float Sum4(F4 v) { return (v[0] + v[1]) + (v[2] + v[3]); }
// r ? a : b, lane by lane (r from a comparison of four lanes).
inline F4 Select4(I4 r, F4 a, F4 b) { return reinterpret_cast<F4>((reinterpret_cast<I4>(a) & r) | (reinterpret_cast<I4>(b) & ~r)); }
// The square root of each lane (IEEE-exact on every target, as the scalar one is).
inline F4 Sqrt4(F4 v) {
#if defined(__SSE__)
    return reinterpret_cast<F4>(_mm_sqrt_ps(reinterpret_cast<__m128>(v)));
#elif defined(__wasm_simd128__)
    return reinterpret_cast<F4>(wasm_f32x4_sqrt(reinterpret_cast<v128_t>(v)));
#else
    for (int l = 0; l < 4; ++l) v[l] = std::sqrt(v[l]);
    return v;
#endif
}

// Four particles stored four floats each (x, y, z, unused) from q, as x, y
// and z of four lanes, and back (the unused float written as 0).
inline void LoadParticles4(const float* q, F4& x, F4& y, F4& z) {
    const F4 a0 = Load4(q), a1 = Load4(q + 4), a2 = Load4(q + 8), a3 = Load4(q + 12);
    const F4 t0 = __builtin_shufflevector(a0, a1, 0, 4, 1, 5), t1 = __builtin_shufflevector(a0, a1, 2, 6, 3, 7);
    const F4 t2 = __builtin_shufflevector(a2, a3, 0, 4, 1, 5), t3 = __builtin_shufflevector(a2, a3, 2, 6, 3, 7);
    x = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
    y = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
    z = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
}
inline void StoreParticles4(float* q, F4 x, F4 y, F4 z) {
    const F4 w{};
    const F4 t0 = __builtin_shufflevector(x, y, 0, 4, 1, 5), t1 = __builtin_shufflevector(x, y, 2, 6, 3, 7);
    const F4 t2 = __builtin_shufflevector(z, w, 0, 4, 1, 5), t3 = __builtin_shufflevector(z, w, 2, 6, 3, 7);
    Store4(q, __builtin_shufflevector(t0, t2, 0, 1, 4, 5));
    Store4(q + 4, __builtin_shufflevector(t0, t2, 2, 3, 6, 7));
    Store4(q + 8, __builtin_shufflevector(t1, t3, 0, 1, 4, 5));
    Store4(q + 12, __builtin_shufflevector(t1, t3, 2, 3, 6, 7));
}

}  // namespace wobble::softbody_detail
