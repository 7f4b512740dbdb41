// Gold, unlock progress and the unlock index across separate runs of the
// program that share one settings folder: runs of the built binary driven by
// a finger script, and runs in this process that win levels and buy.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/game/ui/overlay_rig.h"

namespace wobble {
namespace {

using RunResult = testing::ProgramRun;

RunResult RunWobble(const std::string& args) { return testing::RunProgram(args); }

nlohmann::json Saved(const testing::TempDir& save) {
    return nlohmann::json::parse(save.Read("settings.json"), nullptr, false);
}

class ProgressionAcrossRunsTest : public ::testing::Test {
protected:
    void SetUp() override {
        game.Write(3, testing::OverlayRig::SuccessOverrides());
        // Wait out the uncovering, then press the start element.
        save.Write("start.txt", "# start the level\n70 tap 0 50% 50%\n");
    }
    std::string Binary(const std::string& more) {
        return "--headless --data " + game.dir.path() + " --data-dir " + save.path() + " " + more;
    }
    testing::OverlayRig game;  // the level data the program runs
    testing::TempDir save;
};

TEST_F(ProgressionAcrossRunsTest, GoldProgressAndPurchasesSurviveAndAPurchaseDressesTheNextLevel) {
    // Run 1, the program: a first launch, the level started by a tap.
    RunResult first = RunWobble(Binary("--frames 120 --replay " + save.File("start.txt")));
    ASSERT_EQ(first.status, 0) << first.output;
    EXPECT_NE(first.output.find("scene 1 \"S1\" level running"), std::string::npos) << first.output;
    nlohmann::json s = Saved(save);
    ASSERT_TRUE(s.is_object()) << save.Read("settings.json");
    EXPECT_EQ(s["t_Gold_count"], 0);

    // Run 2: three won levels fill the bar and pay 150 gold; the purchase.
    // Each in-process run has its own rig, gone before the next run starts.
    {
        testing::OverlayRig rig;
        rig.Write(3, testing::OverlayRig::SuccessOverrides());
        rig.BootWithFile(0, save.File("settings.json"));
        rig.Seconds(0.3f);
        ASSERT_EQ(rig.world().activeSceneIndex(), 1);
        for (int win = 0; win < 3; ++win) {
            rig.Frames(1);
            rig.WinLevel();
            if (win < 2) {
                rig.Tap(rig.At("SuccessPanel/ContinueButton"));
                rig.Seconds(0.6f);
            }
        }
        EXPECT_EQ(rig.gold().GetResource(), 150);
        Button& buy = *rig.At("SuccessPanel/BuyButton").GetComponent<Button>();
        ASSERT_TRUE(buy.gameObject().activeInHierarchy());
        ASSERT_TRUE(buy.interactable);
        rig.Tap(buy.gameObject());
        EXPECT_EQ(rig.gold().GetResource(), 0);
        EXPECT_EQ(rig.success().GetUnlockIndex(), 0);  // not in this level
        rig.Seconds(2.6f);
        rig.Frames(1);
        EXPECT_GE(rig.world().activeSceneIndex(), 3);  // after the last level: random from 3 on
        EXPECT_EQ(rig.store().GetInt("t_cumulativeStages", 0), 4);
        EXPECT_EQ(rig.success().GetUnlockIndex(), 1);  // the next level wears it
        rig.t.engine->Shutdown();
    }
    s = Saved(save);
    EXPECT_EQ(s["t_Gold_count"], 0);
    EXPECT_EQ(s["qm_unlockIndex"], 1);
    EXPECT_EQ(s["qm_unlockPercentage"], 0.0);

    // Run 3, the program: it resumes the stored level and keeps every value.
    RunResult third = RunWobble(Binary("--frames 120 --replay " + save.File("start.txt")));
    ASSERT_EQ(third.status, 0) << third.output;
    EXPECT_NE(third.output.find("scene 3 \"S3\" level"), std::string::npos) << third.output;
    s = Saved(save);
    EXPECT_EQ(s["t_Gold_count"], 0);
    EXPECT_EQ(s["qm_unlockIndex"], 1);
    EXPECT_EQ(s["qm_unlockPercentage"], 0.0);
    EXPECT_EQ(s["t_cumulativeStages"], 4);

    // Run 4: the next unlockable is on offer, with an empty bar; one more win
    // pays onto the kept gold.
    {
        testing::OverlayRig again;
        again.Write(3, testing::OverlayRig::SuccessOverrides());
        again.BootWithFile(0, save.File("settings.json"));
        again.Seconds(0.3f);
        again.Frames(1);
        EXPECT_EQ(again.LevelLabel(), "LEVEL 4");
        EXPECT_EQ(again.success().GetUnlockIndex(), 1);
        EXPECT_EQ(again.success().fillImage->sprite.name, "skins/skin_2");
        EXPECT_EQ(again.success().costText->text, "300");
        EXPECT_EQ(again.success().percentText->text, "%0");
        again.WinLevel();
        EXPECT_EQ(again.gold().GetResource(), 50);
        again.t.engine->Shutdown();
    }
    s = Saved(save);
    EXPECT_EQ(s["t_Gold_count"], 50);
    EXPECT_NEAR(s["qm_unlockPercentage"].get<double>(), 0.34, 1e-6);
}

TEST_F(ProgressionAcrossRunsTest, AReplayThatIsNotAScriptIsRefusedBeforeTheGameRuns) {
    save.Write("bad.txt", "70 tap 0 50%\n");
    RunResult bad = RunWobble(Binary("--frames 10 --replay " + save.File("bad.txt")));
    EXPECT_EQ(bad.status, 2) << bad.output;
    EXPECT_NE(bad.output.find("bad.txt:1:"), std::string::npos) << bad.output;
    EXPECT_FALSE(save.Exists("settings.json"));
    RunResult missing = RunWobble(Binary("--frames 10 --replay " + save.File("nothing.txt")));
    EXPECT_EQ(missing.status, 2) << missing.output;
    RunResult noValue = RunWobble(Binary("--replay"));
    EXPECT_EQ(noValue.status, 2) << noValue.output;
    EXPECT_NE(noValue.output.find("usage"), std::string::npos) << noValue.output;
}

TEST_F(ProgressionAcrossRunsTest, StoredValuesOfTheWrongKindAreTreatedAsMissing) {
    save.Write("settings.json", R"({"t_Gold_count": "rich", "qm_unlockIndex": [2], "qm_unlockPercentage": "full",
                                    "t_lastPlayedStage": 1})");
    RunResult r = RunWobble(Binary("--frames 60 --replay " + save.File("start.txt")));
    ASSERT_EQ(r.status, 0) << r.output;
    nlohmann::json s = Saved(save);
    EXPECT_EQ(s["t_Gold_count"], 0);  // rewritten as a count
}

}  // namespace
}  // namespace wobble
