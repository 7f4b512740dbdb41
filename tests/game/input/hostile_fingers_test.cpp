// Fingers that a broken driver or a hostile script could report: positions
// that are not numbers, infinite or absurdly far. Whatever comes in, the
// jelly, the joystick and the overlay play on with finite values, and such a
// finger presses no button.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/runtime/world_state.h"
#include "game/core/game_manager.h"
#include "game/input/joystick_manager.h"
#include "tests/support/test_support.h"

namespace wobble {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// How the hostile position arrives: as the steering finger's first press, as
// where the steering finger moves, or as a second finger's press.
enum class Way { FirstPress, Move, OtherFinger };

TEST(HostileFingersTest, NotANumberInfiniteAndHugePositionsLeaveTheGameFiniteAndPlaying) {
    const Vec2 hostile[] = {{kNaN, 400}, {300, kNaN}, {kNaN, kNaN}, {kInf, 400}, {-kInf, -kInf},
                            {400, kInf}, {3e38f, 400}, {-3e38f, 3e38f}, {1e20f, -1e20f}};
    auto t = testing::MakeEngine(std::string(WOBBLE_SOURCE_DIR) + "/data");
    for (Way way : {Way::FirstPress, Way::Move, Way::OtherFinger}) {
        for (const Vec2& p : hostile) {
            SCOPED_TRACE("way " + std::to_string(static_cast<int>(way)) + " at (" + std::to_string(p.x) + ", " +
                         std::to_string(p.y) + ")");
            std::string err;
            ASSERT_TRUE(t.engine->Boot(1, err)) << err;  // a fresh level 1 for every case
            t.Frames(30);
            t.platform->Press(5, {270, 500});  // the start area covers the screen
            t.Frames(1);
            t.platform->Release(5);
            t.Frames(50);  // the game panel (with its retry button) is in
            ASSERT_TRUE(GameManager::instance->isLevelActive);

            switch (way) {
                case Way::FirstPress:
                    t.platform->Press(0, p);
                    break;
                case Way::Move:
                    t.platform->Press(0, {270, 400});
                    t.Frames(3);
                    t.platform->Move(0, p);
                    break;
                case Way::OtherFinger:
                    t.platform->Press(0, {270, 400});
                    t.Frames(3);
                    t.platform->Press(1, p);
                    t.platform->Move(2, p);
                    break;
            }
            for (int frame = 0; frame < 40; ++frame) {
                t.Frames(1);
                std::string bad = FirstNonFiniteState(*t.engine);
                ASSERT_TRUE(bad.empty()) << "frame " << frame << ": " << bad;
                ASSERT_TRUE(Finite(JoystickManager::instance->screenDelta)) << "frame " << frame;
            }
            t.platform->Release(0);
            t.platform->Release(1);
            t.Frames(3);
            // Nothing was pressed by it (the retry button reloads the level at
            // once), and a plain drag steers as before.
            EXPECT_TRUE(GameManager::instance->isLevelActive);
            t.platform->Press(0, {270, 400});
            t.Frames(2);
            t.platform->Move(0, {400, 400});
            t.Frames(2);
            EXPECT_GT(JoystickManager::instance->screenDelta.x, 0.1f);
            EXPECT_TRUE(FirstNonFiniteState(*t.engine).empty());
            t.platform->Release(0);
            t.Frames(1);
        }
    }
}

}  // namespace
}  // namespace wobble
