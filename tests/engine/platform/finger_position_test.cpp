// The platform's guard on finger positions: what is not a number never
// reaches the game, and absurd values are brought within reach of the screen.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/platform/finger_position.h"
#include "engine/platform/headless_platform.h"

namespace wobble {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(FingerPositionTest, NonFiniteIsRefusedAndFarIsClampedToOneScreenBeyondTheEdges) {
    struct Case {
        Vec2 in;
        bool accepted;
        Vec2 out;
    } cases[] = {
        {{100, 200}, true, {100, 200}},
        {{-30, 990}, true, {-30, 990}},          // a little off the screen stays as it is
        {{1e30f, -1e30f}, true, {1080, -960}},   // 540 x 960: one screen beyond each edge
        {{-3e38f, 3e38f}, true, {-540, 1920}},
        {{kNaN, 10}, false, {}},
        {{10, kNaN}, false, {}},
        {{kInf, 10}, false, {}},
        {{10, -kInf}, false, {}},
    };
    for (const Case& c : cases) {
        Vec2 p = c.in;
        EXPECT_EQ(AcceptFingerPosition(p, 540, 960), c.accepted) << c.in.x << ", " << c.in.y;
        if (c.accepted) {
            EXPECT_EQ(p, c.out) << c.in.x << ", " << c.in.y;
        }
    }
}

TEST(FingerPositionTest, TheHeadlessPlatformDropsPressesAndMovesThatAreNotNumbers) {
    HeadlessPlatform p(540, 960);
    p.Press(0, {kNaN, 100});
    p.Press(1, {100, kInf});
    p.Press(2, {200, 300});
    p.PollEvents();
    ASSERT_EQ(p.fingers().size(), 1u);
    EXPECT_EQ(p.fingers()[0].id, 2);

    p.Move(2, {kNaN, kNaN});
    p.PollEvents();
    EXPECT_EQ(p.fingers()[0].position, (Vec2{200, 300}));  // keeps its last good place
    p.Move(2, {-kInf, 5});
    p.Move(2, {4e37f, -4e37f});
    p.PollEvents();
    EXPECT_EQ(p.fingers()[0].position, (Vec2{1080, -960}));
    // The finger that never went down can be pressed properly later.
    p.Press(0, {10, 20});
    p.Release(2);
    p.PollEvents();
    EXPECT_TRUE(p.IsDown(0));
    EXPECT_FALSE(p.IsDown(2));
}

}  // namespace
}  // namespace wobble
