// The line a headless run ends with: the game's state, where the jelly is, its
// drawn size and how it fares, and a world-state hash that is the same for the
// same replay, run after run, on every level of the scene list.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>

#include "tests/game/testtools/game_levels.h"
#include "engine/scene_io/scene_list.h"
#include "tests/support/test_support.h"

namespace wobble {
namespace {

// Starts the level, rolls right, then drags up and left (scripts/determinism.sh plays it too).
const std::string kReplay = std::string(WOBBLE_SOURCE_DIR) + "/tests/app/roll_replay.txt";

const std::regex kLine(
    R"re(wobble: scene (\d+) "([^"]*)" level (\w+) after (\d+) frames; jelly at \((-?\d+\.\d\d), (-?\d+\.\d\d)\), size \((\d+\.\d\d), (\d+\.\d\d)\), health (-?\d+); hash ([0-9a-f]{16})\n?)re");

TEST(RunSummaryTest, TellsWhereTheJellyIsHowItFaresAndTheHash) {
    testing::TempDir dir;
    testing::ProgramRun r = testing::RunProgram("--headless --level 1 --frames 240 --replay " + kReplay +
                                                " --data-dir " + dir.File("save"));
    ASSERT_EQ(r.status, 0) << r.output;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.output, m, kLine)) << r.output;
    EXPECT_EQ(m[1], "1");
    SceneList list;
    LoadError err;
    ASSERT_TRUE(LoadSceneList(std::string(WOBBLE_SOURCE_DIR) + "/data", list, err)) << err.ToString();
    EXPECT_EQ(m[2], list.scenes[1].name);
    EXPECT_EQ(m[3], "running");
    EXPECT_EQ(m[4], "240");
    EXPECT_GT(std::stof(m[5]), 1.0f) << "the jelly rolled right";
    EXPECT_GT(std::stoi(m[9]), 0);

    // A run in which the jelly stays put ends with another hash.
    dir.Write("still.txt", "30 tap 0 50% 40%\n");
    testing::ProgramRun still = testing::RunProgram("--headless --level 1 --frames 240 --replay " + dir.File("still.txt") +
                                                    " --data-dir " + dir.File("save3"));
    std::smatch ms;
    ASSERT_TRUE(std::regex_search(still.output, ms, kLine)) << still.output;
    EXPECT_NE(m[10], ms[10]) << "the hash does not see the jelly move";
    // Its drawn size: a jelly of about a metre resting on the ground (a little
    // wider than tall), and one that rolled and stretched is still about that.
    const float restWidth = std::stof(ms[7]), restHeight = std::stof(ms[8]);
    EXPECT_GT(restWidth, 0.9f);
    EXPECT_LT(restWidth, 1.3f);
    EXPECT_GT(restHeight, 0.8f);
    EXPECT_LT(restHeight, restWidth);
    EXPECT_LT(std::stof(m[7]), 2.0f * restWidth);
    EXPECT_LT(std::stof(m[8]), 2.0f * restHeight);

    // The entry scene has no jelly; the line says so and still ends with the hash.
    testing::ProgramRun entry = testing::RunProgram("--headless --frames 5 --data-dir " + dir.File("save2"));
    EXPECT_TRUE(std::regex_search(entry.output, std::regex(R"(level none after 5 frames; no jelly; hash [0-9a-f]{16}\n)")))
        << entry.output;
}

class LevelHashTest : public ::testing::TestWithParam<int> {};

// Two runs of one replay end with the same line, hash included.
TEST_P(LevelHashTest, TheSameReplayGivesTheSameHash) {
    const int level = GetParam();
    testing::TempDir dir;
    auto run = [&](const std::string& save) {
        return testing::RunProgram("--headless --level " + std::to_string(level) + " --frames 240 --replay " + kReplay +
                                   " --data-dir " + dir.File(save));
    };
    testing::ProgramRun a = run("a");
    testing::ProgramRun b = run("b");
    ASSERT_EQ(a.status, 0) << a.output;
    std::smatch ma, mb;
    ASSERT_TRUE(std::regex_search(a.output, ma, kLine)) << a.output;
    ASSERT_TRUE(std::regex_search(b.output, mb, kLine)) << b.output;
    EXPECT_EQ(ma[0], mb[0]);
}

// Every level of the scene list, however many there are.
INSTANTIATE_TEST_SUITE_P(EveryLevel, LevelHashTest, ::testing::Range(1, testing::GameSceneCount()),
                         [](const ::testing::TestParamInfo<int>& info) { return "Level" + std::to_string(info.param); });

}  // namespace
}  // namespace wobble
