// Scalar helpers shared by the math types: constants, clamping and the
// tolerance tests the game relies on (approximate equality, the smallest float).
#pragma once

#include <cmath>
#include <limits>

namespace wobble {

namespace mathf {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = 0.017453292f;
inline constexpr float kRad2Deg = 57.29578f;
// The smallest positive float the math library treats as non-zero (a denormal;
// flushing processors see it as zero, which only makes thresholds built on it smaller).
inline constexpr float kEpsilon = std::numeric_limits<float>::denorm_min();

inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// True when a and b differ by less than a relative tolerance of one part in a million,
// or by less than eight of the smallest floats near zero.
inline bool Approximately(float a, float b) {
    float largest = std::fmax(std::fabs(a), std::fabs(b));
    float tol = std::fmax(1e-6f * largest, kEpsilon * 8.0f);
    return std::fabs(b - a) < tol;
}

}  // namespace mathf

}  // namespace wobble
