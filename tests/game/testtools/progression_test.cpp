// The whole game as a player meets it, headless, the way `wobble --autoplay`
// plays it: from the entry scene the route bot plays the 24 levels in their
// order, sees the success screen and its payout after each, buys the next
// skin whenever the offer stands and the gold is there, and then goes on into
// the random phase. The settings file on disk ends with the stage, gold and
// unlock progress that the game's own rules give for that play.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/math/random.h"
#include "engine/settings/file_storage.h"
#include "game/core/game_manager.h"
#include "game/testtools/route_bot.h"
#include "game/ui/success_canvas_manager.h"
#include "tests/game/testtools/game_levels.h"
#include "tests/support/test_support.h"

namespace wobble {
namespace {

// What the success screens should have done over `wins` won levels, by the
// rules the success screen of the levels carries.
struct Expected {
    int gold = 0;
    int bought = 0;
    float percent = 0.0f;
    std::vector<int> boughtAfterWin;  // the win (1-based) after which each skin was bought
};

Expected Simulate(int wins, float perFinish, int payout, const std::vector<int>& costs) {
    Expected e;
    for (int w = 1; w <= wins; ++w) {
        if (e.bought >= static_cast<int>(costs.size())) continue;  // everything bought: no more pay
        e.gold += payout;
        bool offered = false;
        if (e.percent >= 0.99f) {
            offered = true;
        } else {
            float target = e.percent + perFinish;
            offered = target > 0.99f;
            e.percent = offered ? 1.0f : target;
        }
        if (offered && e.gold >= costs[static_cast<std::size_t>(e.bought)]) {
            e.gold -= costs[static_cast<std::size_t>(e.bought)];
            ++e.bought;
            e.percent = 0.0f;
            e.boughtAfterWin.push_back(w);
        }
    }
    return e;
}

TEST(ProgressionTest, TheBotPlaysAllLevelsInOrderBuysSkinsAndGoesOnIntoTheRandomPhase) {
    const int count = testing::GameSceneCount();
    const int levels = count - 1;
    ASSERT_GE(levels, 24);
    constexpr int kRandomLevels = 3;
    testing::TempDir save;
    auto t = testing::MakeEngine(testing::GameDataDir());
    t.engine->AttachSettings(std::make_unique<SettingsStore>(std::make_unique<FileStorage>(save.File("settings.json"))));
    t.world().random().Seed(0x5eed);
    std::string err;
    ASSERT_TRUE(t.engine->Boot(0, err)) << err;
    RouteBot bot(t.world(), *t.platform);

    std::vector<int> order;
    std::vector<int> goldAtStart;  // the gold counter's saved count as each level opened
    std::vector<int> boughtBefore;
    float perFinish = 0.0f;
    int payout = 0;
    std::vector<int> costs;
    const void* scene = nullptr;
    const long long maxFrames = 60LL * 60 * 40;
    long long frame = 0;
    const int target = levels + kRandomLevels;
    // Until the last won level's success screen has opened the next level.
    for (; frame < maxFrames && !bot.stuck() && static_cast<int>(order.size()) < target + 1; ++frame) {
        bot.Drive();
        t.engine->RunFrame(1.0f / 60.0f);
        GameManager* gm = GameManager::instance.get();
        if (gm != nullptr && gm != scene) {
            scene = gm;
            order.push_back(t.world().activeSceneIndex());
            goldAtStart.push_back(t.settings().GetInt("t_Gold_count", 0));
            boughtBefore.push_back(bot.skinsBought());
            if (costs.empty()) {
                SuccessCanvasManager* scm = SuccessCanvasManager::instance.get();
                ASSERT_NE(scm, nullptr);
                perFinish = scm->percentPerFinish;
                payout = scm->iconCount * scm->resourcePerIcon;
                for (const SpriteInfo& s : scm->unlockSprites) costs.push_back(s.cost);
            }
        }
    }
    ASSERT_FALSE(bot.stuck()) << bot.stuckReason();
    ASSERT_EQ(bot.levelsLost(), 0) << "a level was lost on the way";
    ASSERT_EQ(bot.levelsWon(), target) << "after " << frame << " frames";
    // Each won level opened the next: the last level opened is being played now.
    ASSERT_EQ(static_cast<int>(order.size()), target + 1);

    // The first pass follows the scene list, then levels come at random from 3 on.
    for (int i = 0; i < levels; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i + 1) << "level #" << i + 1;
    for (std::size_t i = static_cast<std::size_t>(levels); i < order.size(); ++i) {
        EXPECT_GE(order[i], 3);
        EXPECT_LT(order[i], count);
    }
    // The payout of every won level, less the skins bought, at the start of the next.
    ASSERT_FALSE(costs.empty());
    for (std::size_t i = 1; i < goldAtStart.size(); ++i) {
        Expected e = Simulate(static_cast<int>(i), perFinish, payout, costs);
        EXPECT_EQ(goldAtStart[i], e.gold) << "gold as level #" << i + 1 << " opened";
        EXPECT_EQ(boughtBefore[i], e.bought) << "skins bought by level #" << i + 1;
    }
    const int wins = bot.levelsWon();
    Expected e = Simulate(wins, perFinish, payout, costs);
    EXPECT_GE(e.bought, 2) << "a whole game should afford skins";
    EXPECT_EQ(bot.skinsBought(), e.bought);

    // What the game keeps, as written to the settings file.
    t.engine->Shutdown();
    std::ifstream in(save.File("settings.json"));
    ASSERT_TRUE(in.good());
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    ASSERT_FALSE(j.is_discarded());
    EXPECT_EQ(j.value("t_cumulativeStages", -1), wins + 1);
    EXPECT_EQ(j.value("t_randomizeStages", -1), 1);
    EXPECT_EQ(j.value("t_lastPlayedStage", -1), order.back());
    EXPECT_EQ(j.value("t_Gold_count", -1), e.gold);
    EXPECT_EQ(j.value("qm_unlockIndex", -1), e.bought);
    EXPECT_NEAR(j.value("qm_unlockPercentage", -1.0f), e.percent, 1e-4f);
    std::printf("progression: %d levels won in %.0f s of game time, %d skins bought, %d gold left\n", wins,
                static_cast<double>(frame) / 60.0, e.bought, e.gold);
}

}  // namespace
}  // namespace wobble

namespace wobble {
namespace {

// The same through the built program, as a player would run it:
// `wobble --headless --autoplay` from a fresh settings folder plays the 24
// levels and on into the random phase, and the settings file it leaves holds
// the stage count, gold and unlock progress that the game's rules give for
// the levels it won, and says the random phase has begun.
TEST(ProgressionTest, TheProgramsAutoplayPlaysTheWholeGameAndSavesItsProgress) {
    const int levels = testing::GameSceneCount() - 1;
    ASSERT_GE(levels, 24);
    // The economy, as the success screen of a level carries it.
    float perFinish = 0.0f;
    int payout = 0;
    std::vector<int> costs;
    {
        auto t = testing::MakeEngine(testing::GameDataDir());
        std::string err;
        ASSERT_TRUE(t.engine->Boot(1, err)) << err;
        t.Frames(1);
        SuccessCanvasManager* scm = SuccessCanvasManager::instance.get();
        ASSERT_NE(scm, nullptr);
        perFinish = scm->percentPerFinish;
        payout = scm->iconCount * scm->resourcePerIcon;
        for (const SpriteInfo& s : scm->unlockSprites) costs.push_back(s.cost);
    }
    // Twenty minutes of game time: the whole first pass takes the bot about a quarter of an hour.
    testing::TempDir save;
    testing::ProgramRun run = testing::RunProgram("--headless --autoplay --frames 72000 --data-dir " + save.path());
    ASSERT_EQ(run.status, 0) << run.output;
    std::ifstream in(save.File("settings.json"));
    ASSERT_TRUE(in.good());
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    ASSERT_FALSE(j.is_discarded());
    const int wins = j.value("t_cumulativeStages", -1) - 1;
    EXPECT_GT(wins, levels) << "the program's bot did not get through the first pass:\n" << run.output;
    EXPECT_EQ(j.value("t_randomizeStages", -1), 1);
    const int last = j.value("t_lastPlayedStage", -1);
    EXPECT_GE(last, 3);
    EXPECT_LE(last, levels);
    Expected e = Simulate(wins, perFinish, payout, costs);
    EXPECT_GE(e.bought, 2);
    EXPECT_EQ(j.value("t_Gold_count", -1), e.gold);
    EXPECT_EQ(j.value("qm_unlockIndex", -1), e.bought);
    EXPECT_NEAR(j.value("qm_unlockPercentage", -1.0f), e.percent, 1e-4f);
    std::printf("program autoplay: %d levels won, %d skins bought, %d gold\n", wins, e.bought, e.gold);
}

}  // namespace
}  // namespace wobble
