// The soak: every level played for a long time by ten hostile fingers (on and
// off the screen, huge coordinates, values that are not numbers, presses on
// whatever is there), taking turns with the route bot, which restarts the
// level it finds and plays it, so that levels are also won and continued. After every frame every soft-body particle and
// every transform must still be finite; the sanitizer build adds memory and
// undefined-behaviour checks to the same run.
//
// WOBBLE_SOAK_FRAMES sets the frames played in all, shared out over the levels
// (50,000 by default; `make soak` plays a million), WOBBLE_SOAK_SEED the seed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <set>
#include <string>

#include "engine/math/random.h"
#include "engine/runtime/world_state.h"
#include "game/core/game_manager.h"
#include "game/testtools/route_bot.h"
#include "tests/game/testtools/game_levels.h"
#include "tests/support/test_support.h"

namespace wobble {
namespace {

// Ten fingers that do what no player can: each presses, drags and lifts at
// random, at places drawn from the screen, just off it, far beyond it (up to
// the largest floats) or not a number at all.
class HostileFingers {
public:
    static constexpr int kFingers = 10;
    static constexpr int kFirstId = 2;  // the route bot plays with fingers 0 and 1

    HostileFingers(HeadlessPlatform& platform, std::uint64_t seed) : platform_(platform), random_(seed) {}

    void Drive() {
        for (int i = 0; i < kFingers; ++i) {
            bool& down = down_[i];
            int id = kFirstId + i;
            int roll = random_.Range(0, 1000);
            if (!down) {
                if (roll < 40) {
                    platform_.Press(id, Place());
                    down = true;
                }
            } else if (roll < 25) {
                platform_.Release(id);
                down = false;
            } else if (roll < 500) {
                platform_.Move(id, Place());
            }
        }
    }

    void ReleaseAll() {
        for (int i = 0; i < kFingers; ++i) {
            if (down_[i]) platform_.Release(kFirstId + i);
            down_[i] = false;
        }
    }

private:
    float Coordinate(float size) {
        int roll = random_.Range(0, 100);
        if (roll < 60) return random_.Range(0.0f, size);                        // on the screen
        if (roll < 75) return random_.Range(-size, 2.0f * size);                // just off it
        if (roll < 80) return roll < 78 ? 0.0f : size;                          // on an edge
        if (roll < 92) {                                                        // far beyond it
            float magnitude = std::pow(10.0f, random_.Range(3.0f, 38.0f));
            return random_.Range(0, 2) == 0 ? magnitude : -magnitude;
        }
        if (roll < 96) return std::numeric_limits<float>::quiet_NaN();
        return random_.Range(0, 2) == 0 ? std::numeric_limits<float>::infinity()
                                        : -std::numeric_limits<float>::infinity();
    }
    Vec2 Place() {
        return {Coordinate(static_cast<float>(platform_.screenWidth())), Coordinate(static_cast<float>(platform_.screenHeight()))};
    }

    HeadlessPlatform& platform_;
    Random random_;
    bool down_[kFingers] = {};
};

class SoakTest : public ::testing::TestWithParam<int> {};

TEST_P(SoakTest, HostileFingersAndTheRouteBotKeepEveryValueFinite) {
    const int level = GetParam();
    const int levels = testing::GameSceneCount() - 1;
    const long long total = testing::EnvCount("WOBBLE_SOAK_FRAMES", 50000);
    const long long frames = (total + levels - 1) / levels;
    const std::uint64_t seed = static_cast<std::uint64_t>(testing::EnvCount("WOBBLE_SOAK_SEED", 1)) * 7919u +
                               static_cast<std::uint64_t>(level);
    // Twenty seconds of hostile fingers, then twenty of the route bot, and so on.
    constexpr long long kTurn = 1200;

    auto t = testing::MakeEngine(testing::GameDataDir());
    std::string err;
    ASSERT_TRUE(t.engine->Boot(level, err)) << err;
    HostileFingers hostile(*t.platform, seed);
    std::unique_ptr<RouteBot> bot;
    std::set<int> scenes;
    int wins = 0, losses = 0;
    Ref<GameManager> endedIn;  // the level whose end was counted
    for (long long frame = 0; frame < frames; ++frame) {
        bool botTurn = (frame / kTurn) % 2 == 1;
        if (frame % kTurn == 0) {
            hostile.ReleaseAll();
            t.platform->Release(0);
            t.platform->Release(1);
            bot = botTurn ? std::make_unique<RouteBot>(t.world(), *t.platform) : nullptr;
            // The bot plays its turn from the start of the level it finds.
            if (GameManager* gm = GameManager::instance.get(); botTurn && gm != nullptr) gm->RestartStage();
        }
        if (bot) {
            bot->Drive();
        } else {
            hostile.Drive();
        }
        t.engine->RunFrame(1.0f / 60.0f);
        scenes.insert(t.world().activeSceneIndex());
        if (GameManager* gm = GameManager::instance.get(); gm != nullptr && gm->hasEnded() && endedIn != gm) {
            endedIn = Ref<GameManager>(gm);
            (gm->isLevelSuccessful ? wins : losses) += 1;
        }
        std::string bad = FirstNonFiniteState(*t.engine);
        ASSERT_TRUE(bad.empty()) << "level " << level << ", seed " << seed << ", frame " << frame << " (scene "
                                 << t.world().activeSceneIndex() << "): " << bad;
    }
    std::printf("soak: level %d, seed %llu: %lld frames, %zu scenes seen, %d won, %d lost\n", level,
                static_cast<unsigned long long>(seed), frames, scenes.size(), wins, losses);
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, SoakTest, ::testing::Range(1, testing::GameSceneCount()),
                         [](const ::testing::TestParamInfo<int>& info) { return "Level" + std::to_string(info.param); });

}  // namespace
}  // namespace wobble
