// WOBBLE_ASSERT: in the builds made to find faults (Debug, the sanitizers) a
// broken invariant stops the program saying where and why, and the soft-body
// solver's own invariants are among those checked; elsewhere the condition
// costs nothing, not even its evaluation.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/assert.h"
#include "tests/engine/softbody/softbody_fixture.h"

namespace wobble {
namespace {

#if defined(WOBBLE_ASSERTS) && WOBBLE_ASSERTS
constexpr bool kChecked = true;
#else
constexpr bool kChecked = false;
#endif

TEST(AssertTest, TheConditionIsEvaluatedOnlyWhereItIsChecked) {
    int evaluations = 0;
    WOBBLE_ASSERT(++evaluations > 0, "counts its evaluations");
    EXPECT_EQ(evaluations, kChecked ? 1 : 0);
}

TEST(AssertDeathTest, ABrokenInvariantStopsWithWhereAndWhy) {
    if (!kChecked) GTEST_SKIP() << "invariants are checked in the Debug and sanitizer builds";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(WOBBLE_ASSERT(1 + 1 == 3, "sums gone wrong"), "assert_test.cpp:[0-9]+: invariant broken: sums gone wrong \\(1 \\+ 1 == 3\\)");
}

TEST(AssertDeathTest, TheSolverChecksItsParticlesAndIndices) {
    if (!kChecked) GTEST_SKIP() << "invariants are checked in the Debug and sanitizer builds";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A particle index past the end.
    EXPECT_DEATH(
        {
            testing::SoftBodyScene scene;
            scene.AddJelly({0, 1, 0});
            scene.solver->LocalParticlePosition(scene.solver->particleCount());
        },
        "a solver particle index out of range");
    // A particle put where no number is: the next step stops on it.
    EXPECT_DEATH(
        {
            testing::SoftBodyScene scene;
            scene.AddJelly({0, 1, 0});
            const float nan = std::numeric_limits<float>::quiet_NaN();
            scene.solver->SetParticlePosition(0, {nan, 0, 0});
            scene.Step();
        },
        "not a finite number entering a step");
}

}  // namespace
}  // namespace wobble
