// A hammer is seen when it matters: in every level that has hammers, played
// along its route, whenever a hammer's head swings low across the path near
// the jelly (on its striking swing, not on its harmless way back), the game
// camera shows it below the counters and the hearts at the top of the screen, not off to the
// side or behind the overlay; and while the jelly is near a hammer, the mount
// it swings from shows below them too, so the whole swing is seen.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/camera/camera.h"
#include "engine/core/transform.h"
#include "engine/math/random.h"
#include "game/level/hammer_controller.h"
#include "game/player/player_controller.h"
#include "game/testtools/route_bot.h"
#include "tests/game/testtools/game_levels.h"
#include "tests/support/test_support.h"

namespace wobble {
namespace {

constexpr int kWidth = 540, kHeight = 960;
// Below the counters, the level's number and the row of hearts and keys.
constexpr float kOverlayTop = 0.75f * kHeight;

class HammersInViewTest : public ::testing::TestWithParam<int> {};

TEST_P(HammersInViewTest, EverySweepNearTheJellyIsOnScreen) {
    const int level = GetParam();
    auto t = testing::MakeEngine(testing::GameDataDir(), "", kWidth, kHeight);
    t.world().random().Seed(0x5eed);
    std::string err;
    ASSERT_TRUE(t.engine->Boot(level, err)) << err;
    t.Frames(1);
    auto hammers = t.world().FindComponents<HammerController>();
    ASSERT_FALSE(hammers.empty()) << "level " << level << " places a hammer prefab but has no hammer";
    RouteBot bot(t.world(), *t.platform);
    int looked = 0, mountsLooked = 0;
    std::vector<float> lastTurn(hammers.size(), 0.0f);
    for (int f = 0; f < 60 * 120 && bot.levelsWon() == 0 && bot.levelsLost() == 0 && !bot.stuck(); ++f) {
        bot.Drive();
        t.Frames(1);
        const Vec3 p = PlayerController::instance->transform().position();
        Camera* cam = t.engine->cameraBrain().MainCamera();
        ASSERT_NE(cam, nullptr);
        for (std::size_t i = 0; i < hammers.size(); ++i) {
            HammerController* h = hammers[i];
            const Vec3 pivot = h->transform().position();
            GameObject* head = h->head.get();
            ASSERT_NE(head, nullptr);
            // The head's striking end, the last child of the swinging part.
            Transform* strike = head->transform().Find("HammerHead");
            const Vec3 at = strike != nullptr ? strike->position() : head->transform().position();
            // The striking swing turns the head the way of its swing angle; the way back the other.
            const float turn = (at.x - pivot.x) * (h->swingAngle >= 0.0f ? 1.0f : -1.0f);
            const bool striking = turn > lastTurn[i] + 1e-4f;
            lastTurn[i] = turn;
            // The top of the mount, on its face towards the camera.
            if (std::fabs(pivot.x - p.x) < 6.0f) {
                ++mountsLooked;
                const Vec3 m = cam->WorldToScreenPoint(pivot + Vec3{0, 0.6f, -0.45f}, kWidth, kHeight);
                EXPECT_TRUE(m.z > 0.0f && m.y < kOverlayTop)
                    << "level " << level << ", frame " << f << ": the hammer at x " << pivot.x
                    << " hangs from behind the overlay (mount at screen y " << m.y << ")";
                if (HasFailure()) return;
            }
            const bool low = at.y < pivot.y - 2.0f;
            const bool near = std::fabs(at.x - p.x) < 4.0f && std::fabs(at.y - p.y) < 3.0f;
            if (!striking || !low || !near) continue;
            ++looked;
            const Vec3 s = cam->WorldToScreenPoint(at, kWidth, kHeight);
            EXPECT_TRUE(s.z > 0.0f && s.x > 0.0f && s.x < kWidth && s.y > 0.0f && s.y < kOverlayTop)
                << "level " << level << ", frame " << f << ": the hammer at x " << pivot.x << " sweeps at screen (" << s.x
                << ", " << s.y << ")";
            if (HasFailure()) return;
        }
    }
    EXPECT_EQ(bot.levelsWon(), 1) << bot.stuckReason();
    EXPECT_GT(looked, 0) << "no hammer swept near the jelly: the test saw nothing";
    EXPECT_GT(mountsLooked, 0);
}

INSTANTIATE_TEST_SUITE_P(EveryLevelWithHammers, HammersInViewTest,
                         ::testing::ValuesIn(testing::LevelsUsingPrefab("element_hammer")));

}  // namespace
}  // namespace wobble
