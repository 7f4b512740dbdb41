// The portable trigonometry: within two ulps of the double-precision library
// across the angles and values the game uses, odd and even where the
// functions are, the quadrants and signed zeros of atan2 as the C library
// has them, and NaN outside the domain.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "engine/math/portable_trig.h"

namespace wobble {
namespace {

// How many floats apart a and b are.
std::int64_t UlpsApart(float a, float b) {
    // Maps a float's bits to an integer that rises with its value, so subtraction counts the
    // floats between two values. A negative float's bits read as INT32_MIN plus its magnitude, and
    // INT32_MIN - i turns that into minus the magnitude. Both zeros therefore map to 0, and the
    // smallest denormals to 1 and -1.
    auto key = [](float f) {
        std::int32_t i;
        std::memcpy(&i, &f, sizeof i);
        return i < 0 ? static_cast<std::int64_t>(INT32_MIN) - i : static_cast<std::int64_t>(i);
    };
    return std::llabs(key(a) - key(b));
}

TEST(PortableTrigTest, CloseToTheLibraryAcrossTheGamesRanges) {
    for (int i = -20000; i <= 20000; ++i) {
        const float x = static_cast<float>(i) * 0.00157f;  // about -31 to 31 radians
        // The reference takes the already rounded x, widened to double, and is rounded to float
        // only once, so the error in forming x does not count against Sin.
        EXPECT_LE(UlpsApart(mathf::Sin(x), static_cast<float>(std::sin(static_cast<double>(x)))), 2) << x;
        EXPECT_LE(UlpsApart(mathf::Cos(x), static_cast<float>(std::cos(static_cast<double>(x)))), 2) << x;
        const double t = std::tan(static_cast<double>(x));
        // Near odd multiples of pi/2 the tangent runs off to huge values, so those angles are left
        // out of the comparison.
        if (std::fabs(t) < 1e4) {
            EXPECT_LE(UlpsApart(mathf::Tan(x), static_cast<float>(t)), 2) << x;
        }
        // The ends i = -20000 and 20000 give exactly -1 and 1, so the whole closed domain is
        // walked without leaving it.
        const float v = static_cast<float>(i) / 20000.0f;
        EXPECT_LE(UlpsApart(mathf::Asin(v), static_cast<float>(std::asin(static_cast<double>(v)))), 2) << v;
        EXPECT_LE(UlpsApart(mathf::Acos(v), static_cast<float>(std::acos(static_cast<double>(v)))), 2) << v;
        // One counter walks a grid: the quotient picks w and the remainder picks y. For example i
        // = 402 gives y = -37 and w = 0.58.
        const float y = static_cast<float>(i % 201 - 100) * 0.37f, w = static_cast<float>(i / 201) * 0.29f;
        const float lib = static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(w)));
        EXPECT_LE(UlpsApart(mathf::Atan2(y, w), lib), 2) << y << ", " << w;
    }
}

TEST(PortableTrigTest, SymmetriesAndExactPoints) {
    for (float x : {0.1f, 0.7853982f, 1.0f, 2.5f, 3.1415927f, 10.0f}) {
        EXPECT_EQ(mathf::Sin(-x), -mathf::Sin(x)) << x;
        EXPECT_EQ(mathf::Cos(-x), mathf::Cos(x)) << x;
        // Dividing by 10 keeps the largest sample, 10, at the edge of the arcsine's domain.
        EXPECT_EQ(mathf::Asin(-x / 10.0f), -mathf::Asin(x / 10.0f)) << x;
    }
    EXPECT_EQ(mathf::Sin(0.0f), 0.0f);
    EXPECT_EQ(mathf::Cos(0.0f), 1.0f);
    EXPECT_EQ(mathf::Acos(1.0f), 0.0f);
    EXPECT_FLOAT_EQ(mathf::Acos(-1.0f), 3.14159265f);
    EXPECT_FLOAT_EQ(mathf::Asin(1.0f), 1.57079633f);
}

TEST(PortableTrigTest, Atan2QuadrantsZerosAndInfinitiesAsTheLibraryHasThem) {
    const float inf = std::numeric_limits<float>::infinity();
    // Each pair is y first, then x, the argument order of atan2.
    const float cases[][2] = {{0.0f, 1.0f},  {-0.0f, 1.0f}, {0.0f, -1.0f}, {-0.0f, -1.0f}, {0.0f, 0.0f},  {-0.0f, -0.0f},
                              {1.0f, 0.0f},  {-1.0f, 0.0f}, {1.0f, 1.0f},  {1.0f, -1.0f},  {-1.0f, -1.0f}, {-1.0f, 1.0f},
                              {inf, 1.0f},   {1.0f, inf},   {1.0f, -inf},  {inf, inf},     {-inf, -inf},  {3.0f, 1e-30f}};
    for (const auto& c : cases) {
        const float ours = mathf::Atan2(c[0], c[1]);
        const float lib = static_cast<float>(std::atan2(static_cast<double>(c[0]), static_cast<double>(c[1])));
        EXPECT_LE(UlpsApart(ours, lib), 1) << c[0] << ", " << c[1];
        // UlpsApart counts 0.0 and -0.0 as equal, so the sign needs its own check: atan2(-0.0,
        // 1.0) must come out as -0.0.
        EXPECT_EQ(std::signbit(ours), std::signbit(lib)) << c[0] << ", " << c[1];
    }
}

TEST(PortableTrigTest, OutsideTheDomainIsNaN) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    for (float v : {1.0001f, -1.5f, nan, inf}) {
        EXPECT_TRUE(std::isnan(mathf::Asin(v))) << v;
        EXPECT_TRUE(std::isnan(mathf::Acos(v))) << v;
    }
    for (float x : {nan, inf, -inf}) {
        EXPECT_TRUE(std::isnan(mathf::Sin(x))) << x;
        EXPECT_TRUE(std::isnan(mathf::Cos(x))) << x;
        EXPECT_TRUE(std::isnan(mathf::Tan(x))) << x;
    }
    EXPECT_TRUE(std::isnan(mathf::Atan2(nan, 1.0f)));
}

}  // namespace
}  // namespace wobble
