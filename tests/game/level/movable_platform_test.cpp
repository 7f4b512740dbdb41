// MovablePlatform: there and back for ever, each leg travelTime seconds in
// physics steps, at rest at both ends.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/transform.h"
#include "game/level/movable_platform.h"
#include "tests/game/level/level_element_rig.h"

namespace wobble {
namespace {

TEST(MovablePlatformTest, ReachesTheEndAfterOneLegAndIsBackAfterTwo) {
    testing::LevelRig level;
    level.Build();
    GameObject* root = level.world().CreateObject("MovingPlatform");
    GameObject* platform = level.Child(root, "Platform", {1, 2, 0});
    GameObject* end = level.Child(root, "End", {5, 2, 0});
    auto* mover = root->AddComponent<MovablePlatform>();
    mover->travelTime = 2.0f;
    mover->platform = platform;
    mover->endPoint = end;

    // One physics step per frame; the tween starts in frame 1, after that frame's step.
    level.Frames(1, 0.02f);
    const Vec3 a{1, 2, 0}, b{5, 2, 0};
    EXPECT_EQ(platform->transform().position(), a);
    std::vector<float> x;  // x after each step
    for (int step = 1; step <= 400; ++step) {
        level.Frames(1, 0.02f);
        x.push_back(platform->transform().position().x);
        ASSERT_FLOAT_EQ(platform->transform().position().y, 2.0f);
    }
    auto at = [&](int step) { return x[static_cast<std::size_t>(step - 1)]; };
    EXPECT_NEAR(at(50), 3.0f, 1e-3f);   // halfway at half the time (in-out is symmetric)
    EXPECT_NEAR(at(100), b.x, 1e-3f);   // 2 s
    EXPECT_NEAR(at(150), 3.0f, 1e-3f);
    EXPECT_NEAR(at(200), a.x, 1e-3f);   // 4 s
    EXPECT_NEAR(at(300), b.x, 1e-3f);   // and again
    EXPECT_NEAR(at(400), a.x, 1e-3f);
    // Speed: zero at the ends, highest in the middle (in-out cubic peaks at 3x the mean of 2).
    float mid = std::fabs(at(51) - at(49)) / 2.0f;
    EXPECT_NEAR(mid / 0.02f, 3.0f * 4.0f / 2.0f, 0.15f);
    EXPECT_LT(std::fabs(at(101) - at(100)), 1e-3f);
    EXPECT_LT(std::fabs(at(100) - at(99)), 1e-3f);
    EXPECT_LT(std::fabs(at(201) - at(200)), 1e-3f);
    // The platform moves in physics steps only: a frame without a step leaves it.
    Vec3 p = platform->transform().position();
    level.Frames(1, 0.005f);
    EXPECT_EQ(platform->transform().position(), p);
}

}  // namespace
}  // namespace wobble
