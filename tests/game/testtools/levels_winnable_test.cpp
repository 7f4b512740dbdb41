// Every level of the game can be won by playing it: the route bot holds a
// real finger on the touch surface and steers the jelly along the level's
// route, headless, from the start screen to the finish gate.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/scene_io/scene_list.h"
#include "game/core/game_manager.h"
#include "game/level/finish_gate_manager.h"
#include "game/level/key_controller.h"
#include "game/player/player_controller.h"
#include "game/testtools/level_route.h"
#include "game/testtools/route_bot.h"
#include "tests/support/test_support.h"

namespace wobble {
namespace {

const std::string kData = std::string(WOBBLE_SOURCE_DIR) + "/data";

class LevelsWinnableTest : public ::testing::TestWithParam<int> {};

TEST_P(LevelsWinnableTest, TheRouteBotWinsTheLevel) {
    const int level = GetParam();
    auto t = testing::MakeEngine(kData);
    std::string err;
    ASSERT_TRUE(t.engine->Boot(level, err)) << err;
    RouteBot bot(t.world(), *t.platform);
    ASSERT_FALSE(t.world().FindComponents<LevelRoute>().empty()) << "level " << level << " has no route";
    const int maxFrames = 60 * 120;  // two minutes of play at most
    int frame = 0;
    for (; frame < maxFrames && bot.levelsWon() == 0 && bot.levelsLost() == 0 && !bot.stuck(); ++frame) {
        bot.Drive();
        t.engine->RunFrame(1.0f / 60.0f);
    }
    PlayerController* player = PlayerController::instance.get();
    std::string where = player ? std::to_string(player->transform().position().x) + ", " +
                                     std::to_string(player->transform().position().y)
                               : "no player";
    EXPECT_FALSE(bot.stuck()) << "level " << level << ": " << bot.stuckReason();
    EXPECT_EQ(bot.levelsLost(), 0) << "level " << level << ": the route loses the level at " << where;
    EXPECT_EQ(bot.levelsWon(), 1) << "level " << level << ": not won after " << frame << " frames, player at " << where;
    // Winning within the player's health: the route takes no more hits than the level allows.
    ASSERT_NE(player, nullptr);
    EXPECT_GT(player->health, 0);
    // The gate only opened because every key was collected on the way.
    EXPECT_TRUE(t.world().FindComponents<KeyController>().empty() ||
                FinishGateManager::instance->registeredKeys.empty());
    std::printf("level %d won after %.1f s with %d health left\n", level, frame / 60.0, player->health);
}

int LevelCount() {
    SceneList list;
    LoadError err;
    return LoadSceneList(kData, list, err) ? list.count() : 1;
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, LevelsWinnableTest, ::testing::Range(1, LevelCount()));

}  // namespace
}  // namespace wobble

namespace wobble {
namespace {

// A lost level is retried from the fail panel's button and then won, and a
// won level continues to the next one from the success panel's button.
TEST(RouteBotTest, RetriesALostLevelAndContinuesAfterAWin) {
    auto t = testing::MakeEngine(std::string(WOBBLE_SOURCE_DIR) + "/data");
    std::string err;
    ASSERT_TRUE(t.engine->Boot(1, err)) << err;
    RouteBot bot(t.world(), *t.platform);
    bool failedOnce = false;
    int frame = 0;
    for (; frame < 60 * 90 && t.world().activeSceneIndex() == 1; ++frame) {
        bot.Drive();
        t.engine->RunFrame(1.0f / 60.0f);
        GameManager* gm = GameManager::instance.get();
        if (!failedOnce && gm != nullptr && gm->isLevelActive && t.world().time().time > 5.0f) {
            gm->EndGame(false);  // as if the last hit landed
            failedOnce = true;
        }
    }
    EXPECT_TRUE(failedOnce);
    EXPECT_EQ(bot.levelsLost(), 1);
    EXPECT_EQ(bot.levelsWon(), 1);
    EXPECT_EQ(t.world().activeSceneIndex(), 2) << "still on level 1 after " << frame << " frames";
    EXPECT_EQ(t.settings().GetInt("t_cumulativeStages", 0), 2);  // the retry did not count as a new level
}

// Every scene load is a new scene to the bot, even when the new scene's
// managers come back at the addresses of the old ones (the allocator reuses
// them): won or lost over and over, every level is started again.
TEST(RouteBotTest, StartsEveryLoadedLevelAgain) {
    auto t = testing::MakeEngine(std::string(WOBBLE_SOURCE_DIR) + "/data");
    std::string err;
    ASSERT_TRUE(t.engine->Boot(1, err)) << err;
    RouteBot bot(t.world(), *t.platform);
    constexpr int kEnds = 40;
    int ends = 0;
    int activeFrames = 0;
    for (int frame = 0; frame < 60 * 20 * kEnds && ends < kEnds; ++frame) {
        bot.Drive();
        t.engine->RunFrame(1.0f / 60.0f);
        GameManager* gm = GameManager::instance.get();
        activeFrames = (gm != nullptr && gm->isLevelActive) ? activeFrames + 1 : 0;
        if (activeFrames == 30) {
            gm->EndGame(ends % 3 != 0);  // as if the gate or the last hit came half a second in
            ++ends;
        }
    }
    for (int frame = 0; frame < 5; ++frame) {  // the bot sees the last end in its next frames
        bot.Drive();
        t.engine->RunFrame(1.0f / 60.0f);
    }
    EXPECT_EQ(ends, kEnds);
    EXPECT_EQ(bot.levelsWon() + bot.levelsLost(), kEnds);
}

}  // namespace
}  // namespace wobble
