#include "engine/math/portable_trig.h"

#include <cmath>
#include <limits>

// The same bits everywhere also means no multiply and add fused into one
// rounding where one platform has the instruction and another does not: the
// build compiles this file with -ffp-contract=off.

namespace wobble::mathf {

namespace {

constexpr double kHalfPi = 1.57079632679489661923;
constexpr double kQuarterPi = 0.78539816339744830962;
constexpr double kEighthPi = 0.39269908169872415481;
constexpr double kPiD = 3.14159265358979323846;
// pi/2 in two parts: the first has 33 significant bits, so k * it is exact
// for every k a float angle gives; the second holds the rest.
constexpr double kHalfPiHigh = 1.57079632673412561417;
constexpr double kHalfPiLow = 6.07710050650619224932e-11;
constexpr double kTanEighthPi = 0.41421356237309504880;
constexpr double kTanSixteenthPi = 0.19891236737965800691;

// sin and cos of r in [-pi/4, pi/4]: Taylor series, past float's precision.
double SinSmall(double r) {
    const double z = r * r;
    double p = 1.0 / 39916800.0;
    p = 1.0 / 362880.0 - z * p;
    p = 1.0 / 5040.0 - z * p;
    p = 1.0 / 120.0 - z * p;
    p = 1.0 / 6.0 - z * p;
    return r - (r * z) * p;
}

double CosSmall(double r) {
    const double z = r * r;
    double p = 1.0 / 479001600.0;
    p = 1.0 / 3628800.0 - z * p;
    p = 1.0 / 40320.0 - z * p;
    p = 1.0 / 720.0 - z * p;
    p = 1.0 / 24.0 - z * p;
    p = 0.5 - z * p;
    return 1.0 - z * p;
}

// x = k * pi/2 + r with |r| <= pi/4; the quarter turn k modulo 4.
int Reduce(double x, double& r) {
    const double k = std::nearbyint(x * (1.0 / kHalfPi));
    r = (x - k * kHalfPiHigh) - k * kHalfPiLow;
    const double quarter = std::fmod(k, 4.0);
    return static_cast<int>(quarter < 0.0 ? quarter + 4.0 : quarter);
}

// atan of t in [0, 1].
double AtanUnit(double t) {
    double base = 0.0;
    if (t > kTanEighthPi) {  // atan t = pi/4 + atan((t - 1) / (t + 1))
        t = (t - 1.0) / (t + 1.0);
        base = kQuarterPi;
    }
    // Then |t| <= tan(pi/8); once more to |t| <= tan(pi/16).
    if (t > kTanSixteenthPi) {
        t = (t - kTanEighthPi) / (1.0 + t * kTanEighthPi);
        base += kEighthPi;
    } else if (t < -kTanSixteenthPi) {
        t = (t + kTanEighthPi) / (1.0 - t * kTanEighthPi);
        base -= kEighthPi;
    }
    const double z = t * t;
    double p = 1.0 / 19.0;
    for (int n = 17; n >= 3; n -= 2) p = 1.0 / n - z * p;
    return base + (t - (t * z) * p);
}

double Atan2D(double y, double x) {
    if (std::isnan(y) || std::isnan(x)) return std::numeric_limits<double>::quiet_NaN();
    const bool yNegative = std::signbit(y);
    if (y == 0.0) return std::signbit(x) ? (yNegative ? -kPiD : kPiD) : y;
    if (x == 0.0) return yNegative ? -kHalfPi : kHalfPi;
    const double ay = std::fabs(y), ax = std::fabs(x);
    double a;
    if (std::isinf(ay) || std::isinf(ax)) {
        a = std::isinf(ay) ? (std::isinf(ax) ? kQuarterPi : kHalfPi) : 0.0;
    } else {
        a = ay <= ax ? AtanUnit(ay / ax) : kHalfPi - AtanUnit(ax / ay);
    }
    if (std::signbit(x)) a = kPiD - a;
    return yNegative ? -a : a;
}

}  // namespace

float Sin(float radians) {
    if (!std::isfinite(radians)) return std::numeric_limits<float>::quiet_NaN();
    double r = 0.0;
    switch (Reduce(radians, r)) {
        case 0: return static_cast<float>(SinSmall(r));
        case 1: return static_cast<float>(CosSmall(r));
        case 2: return static_cast<float>(-SinSmall(r));
        default: return static_cast<float>(-CosSmall(r));
    }
}

float Cos(float radians) {
    if (!std::isfinite(radians)) return std::numeric_limits<float>::quiet_NaN();
    double r = 0.0;
    switch (Reduce(radians, r)) {
        case 0: return static_cast<float>(CosSmall(r));
        case 1: return static_cast<float>(-SinSmall(r));
        case 2: return static_cast<float>(-CosSmall(r));
        default: return static_cast<float>(SinSmall(r));
    }
}

float Tan(float radians) {
    if (!std::isfinite(radians)) return std::numeric_limits<float>::quiet_NaN();
    double r = 0.0;
    const int k = Reduce(radians, r);
    const double s = SinSmall(r), c = CosSmall(r);
    return static_cast<float>((k & 1) != 0 ? -c / s : s / c);
}

float Asin(float v) {
    const double x = v;
    if (!(x >= -1.0 && x <= 1.0)) return std::numeric_limits<float>::quiet_NaN();
    return static_cast<float>(Atan2D(x, std::sqrt((1.0 - x) * (1.0 + x))));
}

float Acos(float v) {
    const double x = v;
    if (!(x >= -1.0 && x <= 1.0)) return std::numeric_limits<float>::quiet_NaN();
    return static_cast<float>(Atan2D(std::sqrt((1.0 - x) * (1.0 + x)), x));
}

float Atan2(float y, float x) { return static_cast<float>(Atan2D(y, x)); }

}  // namespace wobble::mathf
