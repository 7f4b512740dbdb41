// Two games on one settings file, as two windows of the game open at once:
// each is a real process playing the game's own levels. The one that went
// further keeps its level number (with the level to load) and its skins
// bought, whichever saved last; the gold is the later save's.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "engine/settings/file_storage.h"
#include "game/core/game_manager.h"
#include "game/ui/success_canvas_manager.h"
#include "tests/support/test_support.h"

namespace wobble {
namespace {

const std::string kData = std::string(WOBBLE_SOURCE_DIR) + "/data";
const std::string kGoldKey = "t_Gold_count";

struct Moves {
    int stages;       // NextStage this many times
    int skinsBought;  // then this is the number of skins bought
    int gold;
};

// The child: opens the game on the file at level 1, tells the parent it has
// loaded, waits for its turn, plays on and saves. Never returns.
[[noreturn]] void Play(const std::string& file, int loadedFd, int turnFd, Moves moves) {
    auto t = testing::MakeEngine(kData);
    t.engine->AttachSettings(std::make_unique<SettingsStore>(std::make_unique<FileStorage>(file)));
    std::string err;
    if (!t.engine->Boot(1, err)) _exit(3);
    t.Frames(2);
    char c = 1;
    if (write(loadedFd, &c, 1) != 1 || read(turnFd, &c, 1) != 1) _exit(4);
    for (int i = 0; i < moves.stages; ++i) {
        GameManager::instance->NextStage();
        t.Frames(1);
    }
    // A win brings up the success screen, the one place that buys skins.
    GameManager::instance->EndGame(true);
    t.Frames(3);
    if (!SuccessCanvasManager::instance) _exit(6);
    t.settings().SetInt(SuccessCanvasManager::unlockIndexKey, moves.skinsBought);
    t.settings().SetFloat(SuccessCanvasManager::unlockPercentageKey, 0.0f);
    t.settings().SetInt(kGoldKey, moves.gold);
    t.engine->Shutdown();  // the exit save
    _exit(t.settings().dirty() ? 5 : 0);
}

TEST(SharedProgressTest, TwoGamesOnOneFileKeepTheFurthestStageAndTheMostSkinsWhoeverSavesLast) {
    testing::TempDir dir;
    const std::string file = dir.File("settings.json");
    dir.Write("settings.json", R"({"t_cumulativeStages": 1, "t_lastPlayedStage": 1, "qm_unlockIndex": 0, "t_Gold_count": 10})");
    // The first game goes three levels on and buys two skins; the second,
    // opened at the same time, goes one level on, buys one, and saves last.
    const Moves moves[2] = {{3, 2, 50}, {1, 1, 20}};
    int loaded[2][2], turn[2][2];
    pid_t pids[2];
    for (int g = 0; g < 2; ++g) {
        ASSERT_EQ(pipe(loaded[g]), 0);
        ASSERT_EQ(pipe(turn[g]), 0);
        pids[g] = fork();
        ASSERT_GE(pids[g], 0);
        if (pids[g] == 0) Play(file, loaded[g][1], turn[g][0], moves[g]);
    }
    char c = 0;
    for (int g = 0; g < 2; ++g) ASSERT_EQ(read(loaded[g][0], &c, 1), 1) << "game " << g << " did not load";
    for (int g = 0; g < 2; ++g) {
        ASSERT_EQ(write(turn[g][1], &c, 1), 1);
        int status = 0;
        ASSERT_EQ(waitpid(pids[g], &status, 0), pids[g]);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "game " << g;
    }
    for (int g = 0; g < 2; ++g) {
        for (int fd : {loaded[g][0], loaded[g][1], turn[g][0], turn[g][1]}) close(fd);
    }
    std::vector<std::string> warnings;
    SettingsStore stored(std::make_unique<FileStorage>(file), [&](const std::string& w) { warnings.push_back(w); });
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    EXPECT_EQ(stored.GetInt(GameManager::cumulativeStagePlayedKey, 0), 4) << "the first game's level number";
    EXPECT_EQ(stored.GetInt(GameManager::lastPlayedStageKey, 0), 4) << "and the level it goes on with";
    EXPECT_EQ(stored.GetInt(SuccessCanvasManager::unlockIndexKey, 0), 2);
    EXPECT_EQ(stored.GetInt(kGoldKey, 0), 20) << "the gold of the later save";
}

}  // namespace
}  // namespace wobble
