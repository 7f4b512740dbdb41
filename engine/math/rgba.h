// Colour with four single-precision channels in 0..1 (gamma-encoded unless a
// caller says otherwise), plus the sRGB decoding curve used for shader globals.
#pragma once

#include <cmath>

namespace wobble {

struct Rgba {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    constexpr Rgba() = default;
    constexpr Rgba(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

    constexpr Rgba operator+(const Rgba& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr Rgba operator-(const Rgba& o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    constexpr Rgba operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    constexpr bool operator!=(const Rgba& o) const { return !(*this == o); }

    static Rgba Lerp(const Rgba& x, const Rgba& y, float t) { return x + (y - x) * t; }
    static constexpr Rgba White() { return {1, 1, 1, 1}; }
    static constexpr Rgba Black() { return {0, 0, 0, 1}; }

    // IEC 61966-2-1 decoding of one channel; values above 1 follow the same power curve.
    static float GammaToLinear(float v) {
        return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    }
    Rgba ToLinear() const { return {GammaToLinear(r), GammaToLinear(g), GammaToLinear(b), a}; }

    // h, s, v in 0..1; v is not clamped, so bright colours survive the conversion.
    static Rgba FromHsv(float h, float s, float v);
};

inline Rgba Rgba::FromHsv(float h, float s, float v) {
    if (s <= 0.0f) return {v, v, v, 1.0f};
    float hh = (h - std::floor(h)) * 6.0f;
    int sector = static_cast<int>(hh);
    float f = hh - static_cast<float>(sector);
    float p = v * (1.0f - s);
    float q = v * (1.0f - s * f);
    float t = v * (1.0f - s * (1.0f - f));
    switch (sector % 6) {
        case 0: return {v, t, p, 1.0f};
        case 1: return {q, v, p, 1.0f};
        case 2: return {p, v, t, 1.0f};
        case 3: return {p, q, v, 1.0f};
        case 4: return {t, p, v, 1.0f};
        default: return {v, p, q, 1.0f};
    }
}

}  // namespace wobble
