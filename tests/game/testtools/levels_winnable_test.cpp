// Every level of the game can be won by playing it: the route bot holds a
// real finger on the touch surface and steers the jelly along the level's
// route, headless, from the start screen to the finish gate, unhurt (every
// trap on the way can be avoided) and within half as long again as the
// designer's own time.
// A second test plays every route twenty times more the way a less exact
// player would (each action up to two frames early or late, every stick value
// off by up to 5 %): a level whose route only wins on the exact frame is not
// fair, so at least 16 of the 20 must win. That one runs in the normal build
// only, to keep `make test` short.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/camera/camera.h"
#include "engine/core/transform.h"
#include "engine/math/random.h"
#include "engine/scene_io/scene_list.h"
#include "game/core/game_manager.h"
#include "game/level/finish_gate_manager.h"
#include "game/level/key_controller.h"
#include "game/player/player_controller.h"
#include "game/level/level_route.h"
#include "game/testtools/route_bot.h"
#include "tests/game/testtools/game_levels.h"
#include "tests/support/test_support.h"

namespace wobble {
namespace {

using testing::GameDataDir;

// The program seeds the game's shared random source with this; so do these runs.
constexpr std::uint64_t kProgramSeed = 0x5eed;
// No level may take the bot longer than this (seconds of play).
constexpr double kLongestLevel = 90.0;

struct Play {
    bool won = false, lost = false, stuck = false;
    double seconds = 0.0;
    float authored = 0.0f;
    int health = 0, startHealth = 0;
    bool keysCollected = false;
    // On the success screen: whether the gate's front post hides part of the
    // jelly, and the two on the screen (pixels, left and right edges).
    bool coveredByPost = false;
    float postLeft = 0.0f, postRight = 0.0f, jellyLeft = 0.0f, jellyRight = 0.0f;
    std::string why;
};

// A second and a half after the win, as the success panel comes up: the
// jelly has come to rest past the gate, and the post nearest the camera must
// not stand in front of it. Edges are taken on the faces that face the camera.
void LookAtTheEnd(testing::TestEngine& t, RouteBot& bot, Play& r) {
    for (int frame = 0; frame < 90; ++frame) {
        bot.Drive();
        t.engine->RunFrame(1.0f / 60.0f);
    }
    Camera* cam = t.engine->cameraBrain().MainCamera();
    FinishGateManager* gate = FinishGateManager::instance.get();
    PlayerController* player = PlayerController::instance.get();
    Transform* post = gate != nullptr ? gate->transform().Find("PostFront") : nullptr;
    if (cam == nullptr || post == nullptr || player == nullptr) return;
    constexpr float kPostHalf = 0.2f, kJellyHalf = 0.52f;
    auto screenX = [&](const Vec3& p) { return cam->WorldToScreenPoint(p, t.platform->screenWidth(), t.platform->screenHeight()).x; };
    const Vec3 postAt = post->position(), jellyAt = player->transform().position();
    r.postLeft = screenX(postAt + Vec3{-kPostHalf, 0, -kPostHalf});
    r.postRight = screenX(postAt + Vec3{kPostHalf, 0, -kPostHalf});
    r.jellyLeft = screenX(jellyAt + Vec3{-kJellyHalf, 0, -kJellyHalf});
    r.jellyRight = screenX(jellyAt + Vec3{kJellyHalf, 0, -kJellyHalf});
    r.coveredByPost = r.postRight > r.jellyLeft && r.postLeft < r.jellyRight;
}

// Plays `level` with the bot, jittered when `seed` is not zero.
Play PlayLevel(int level, std::uint64_t seed) {
    Play r;
    auto t = testing::MakeEngine(GameDataDir());
    t.world().random().Seed(kProgramSeed);
    std::string err;
    if (!t.engine->Boot(level, err)) {
        r.why = err;
        return r;
    }
    RouteBot bot(t.world(), *t.platform);
    if (seed != 0) bot.SetJitter(seed, 2, 0.05f);
    for (LevelRoute* route : t.world().FindComponents<LevelRoute>()) r.authored = route->clearTime;
    if (PlayerController* p = PlayerController::instance.get()) r.startHealth = p->health;
    const int maxFrames = static_cast<int>(60 * (kLongestLevel + 30.0));
    for (int frame = 0; frame < maxFrames && bot.levelsWon() == 0 && bot.levelsLost() == 0 && !bot.stuck(); ++frame) {
        bot.Drive();
        t.engine->RunFrame(1.0f / 60.0f);
    }
    r.won = bot.levelsWon() == 1;
    r.lost = bot.levelsLost() > 0;
    r.stuck = bot.stuck();
    r.seconds = bot.lastPlaySeconds();
    r.why = bot.stuckReason();
    if (PlayerController* p = PlayerController::instance.get()) {
        r.health = p->health;
        const Vec3 at = p->transform().position();
        if (!r.won && r.why.empty()) r.why = "jelly at " + std::to_string(at.x) + ", " + std::to_string(at.y);
    }
    r.keysCollected = t.world().FindComponents<KeyController>().empty() || FinishGateManager::instance == nullptr ||
                      FinishGateManager::instance->registeredKeys.empty();
    if (r.won && seed == 0) LookAtTheEnd(t, bot, r);
    return r;
}

class LevelsWinnableTest : public ::testing::TestWithParam<int> {};

TEST_P(LevelsWinnableTest, TheRouteBotWinsTheLevelInTime) {
    const int level = GetParam();
    Play p = PlayLevel(level, 0);
    ASSERT_GT(p.authored, 0.0f) << "level " << level << "'s route gives no clear time";
    EXPECT_FALSE(p.stuck) << "level " << level << ": " << p.why;
    EXPECT_FALSE(p.lost) << "level " << level << ": the route loses the level (" << p.why << ")";
    ASSERT_TRUE(p.won) << "level " << level << ": not won (" << p.why << ")";
    // Every trap on the way can be got past unhurt: the route takes no hit at all.
    EXPECT_GT(p.health, 0);
    EXPECT_EQ(p.health, p.startHealth) << "level " << level << ": the route was hurt on the way";
    // The gate only opened because every key was collected on the way.
    EXPECT_TRUE(p.keysCollected);
    EXPECT_LE(p.seconds, 1.5 * p.authored) << "level " << level << " took " << p.seconds << " s, its route says "
                                           << p.authored << " s";
    EXPECT_LE(p.seconds, kLongestLevel) << "level " << level;
    EXPECT_FALSE(p.coveredByPost) << "level " << level << ": on the success screen the gate's post (x " << p.postLeft
                                  << " to " << p.postRight << ") stands in front of the jelly (x " << p.jellyLeft
                                  << " to " << p.jellyRight << ")";
    std::printf("level %d won after %.1f s (authored %.0f s) with %d health left\n", level, p.seconds, p.authored, p.health);
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, LevelsWinnableTest, ::testing::Range(1, testing::GameSceneCount()));

class LevelsJitterTest : public ::testing::TestWithParam<int> {};

TEST_P(LevelsJitterTest, SixteenOfTwentyLessExactPlaysWin) {
#if defined(WOBBLE_SANITIZED)
    GTEST_SKIP() << "the jittered plays run in the normal build";
#else
    const int level = GetParam();
    constexpr int kRuns = 20, kNeeded = 16;
    int won = 0, lowest = 1 << 30;
    double slowest = 0.0;
    std::string failures;
    for (int run = 0; run < kRuns; ++run) {
        const std::uint64_t seed = 1000u * static_cast<std::uint64_t>(level) + static_cast<std::uint64_t>(run) + 1u;
        Play p = PlayLevel(level, seed);
        if (p.won && p.health > 0) {
            ++won;
            lowest = std::min(lowest, p.health);
            slowest = std::max(slowest, p.seconds);
        } else {
            failures += "\n  seed " + std::to_string(seed) + ": " + (p.stuck ? "stuck, " : p.lost ? "lost, " : "") + p.why;
        }
    }
    EXPECT_GE(won, kNeeded) << "level " << level << " won " << won << " of " << kRuns << " jittered plays:" << failures;
    std::printf("jitter table: level %2d  %2d/%d won  slowest %.1f s  least health %d\n", level, won, kRuns, slowest,
                won > 0 ? lowest : 0);
#endif
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, LevelsJitterTest, ::testing::Range(1, testing::GameSceneCount()));

}  // namespace
}  // namespace wobble

namespace wobble {
namespace {

// A lost level is retried from the fail panel's button and then won, and a
// won level continues to the next one from the success panel's button.
TEST(RouteBotTest, RetriesALostLevelAndContinuesAfterAWin) {
    auto t = testing::MakeEngine(GameDataDir());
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
