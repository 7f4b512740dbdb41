// The level map: which levels it opens (every level reached so far, with its
// medals and best time), its pages, and that playing an earlier level again
// pays as usual and leaves the progression (the stage the game goes on from,
// the level count, the random phase) where it was.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/core/replay_session.h"
#include "game/ui/level_map.h"
#include "game/ui/pause_controller.h"
#include "tests/game/ui/overlay_rig.h"

namespace wobble {
namespace {

class LevelMapTest : public ::testing::Test {
protected:
    void Start(int levels, int scene, const std::string& settings) {
        rig.Write(levels, testing::OverlayRig::SuccessOverrides());
        rig.Boot(scene, settings);
        rig.Seconds(1.2f);
    }
    LevelMap& Map() { return *LevelMap::instance; }
    void OpenFromStartScreen() {
        rig.Tap(rig.At("MainMenuPanel/LevelMapButton"));
        rig.Seconds(0.3f);
        ASSERT_TRUE(Map().shown());
    }
    GameObject& Tile(int level) { return *Map().Tile(level); }
    std::string TileText(int level, const char* child) {
        return Tile(level).transform().Find(child)->gameObject().GetComponent<Text>()->text;
    }
    bool MedalBright(int level, const char* medal) {
        const Transform* t = Tile(level).transform().Find(std::string("Medals/") + medal);
        return t->gameObject().activeInHierarchy() && t->gameObject().GetComponent<Image>()->color.a > 0.99f;
    }
    bool Locked(int level) {
        return Tile(level).transform().Find("Lock")->gameObject().activeSelf() && !Tile(level).GetComponent<Button>()->interactable;
    }
    // Taps a tile and waits out the cover of the screen.
    void Play(int level) {
        rig.Tap(Tile(level));
        rig.Seconds(0.6f);
        rig.Frames(1);
    }
    int Stored(const char* key) { return rig.store().GetInt(key, -1); }

    testing::OverlayRig rig;
};

TEST_F(LevelMapTest, TheMapShowsTheLevelsReachedWithTheirMedalsAndBestTimes) {
    Start(14, 5, R"({"t_lastPlayedStage": 5, "t_cumulativeStages": 5,
                    "rec_s2_best": 12.34, "rec_s2_noHit": 1, "rec_s3_best": 61.5, "rec_s3_underPar": 1, "rec_s3_noHit": 1,
                    "rec_s9_best": 20.0})");
    EXPECT_FALSE(Map().shown());
    OpenFromStartScreen();
    EXPECT_EQ(Map().levelCount(), 14);
    // Up to the stage the game goes on from, and any level won elsewhere
    // (a save merged from another game), are open; the rest are locked.
    for (int level = 1; level <= 14; ++level) {
        const bool open = level <= 5 || level == 9;
        EXPECT_EQ(Map().IsReached(level), open) << level;
        if (Map().Tile(level)->activeInHierarchy()) {
            EXPECT_EQ(Locked(level), !open) << level;
        }
    }
    EXPECT_EQ(TileText(2, "Number"), "2");
    EXPECT_EQ(TileText(2, "Time"), "12.34");
    EXPECT_TRUE(MedalBright(2, "Finished"));
    EXPECT_FALSE(MedalBright(2, "UnderPar"));
    EXPECT_TRUE(MedalBright(2, "NoHit"));
    EXPECT_EQ(TileText(3, "Time"), "1:01.50");
    for (const char* m : {"Finished", "UnderPar", "NoHit"}) EXPECT_TRUE(MedalBright(3, m)) << m;
    // Reached, never won: no time, every medal still to win.
    EXPECT_EQ(TileText(4, "Time"), "");
    for (const char* m : {"Finished", "UnderPar", "NoHit"}) EXPECT_FALSE(MedalBright(4, m)) << m;
    // The stage the game goes on from stands out.
    EXPECT_EQ(Tile(5).GetComponent<Image>()->color, Map().currentColor);
    EXPECT_EQ(Tile(4).GetComponent<Image>()->color, Map().openColor);
    EXPECT_EQ(Tile(6).GetComponent<Image>()->color, Map().lockedColor);
    // Pages of twelve: the first holds 1..12, the next the rest.
    EXPECT_EQ(Map().pageCount(), 2);
    EXPECT_EQ(Map().page(), 0);
    EXPECT_TRUE(Tile(12).activeInHierarchy());
    EXPECT_FALSE(Tile(13).activeInHierarchy());
    EXPECT_FALSE(rig.At("LevelMap/Card/PreviousButton").activeInHierarchy());
    rig.Tap(rig.At("LevelMap/Card/NextButton"));
    EXPECT_EQ(Map().page(), 1);
    EXPECT_FALSE(Tile(12).activeInHierarchy());
    EXPECT_TRUE(Tile(13).activeInHierarchy());
    EXPECT_TRUE(Locked(13));
    EXPECT_EQ(rig.At("LevelMap/Card/PageText").GetComponent<Text>()->text, "2 / 2");
    EXPECT_FALSE(rig.At("LevelMap/Card/NextButton").activeInHierarchy());
    // A locked level does not play.
    Play(13);
    EXPECT_EQ(rig.world().activeSceneIndex(), 5);
    EXPECT_TRUE(Map().shown());
    // Closed, the start screen takes presses again.
    rig.Tap(rig.At("LevelMap/Card/CloseButton"));
    rig.Seconds(0.3f);
    EXPECT_FALSE(Map().shown());
    rig.Tap(rig.At("MainMenuPanel/StartArea"));
    EXPECT_TRUE(rig.gm().isLevelActive);
}

TEST_F(LevelMapTest, OnceTheRandomPhaseHasBegunEveryLevelIsOpen) {
    Start(6, 4, R"({"t_lastPlayedStage": 4, "t_cumulativeStages": 31, "t_randomizeStages": 1})");
    OpenFromStartScreen();
    for (int level = 1; level <= 5; ++level) EXPECT_FALSE(Locked(level)) << level;
}

TEST_F(LevelMapTest, PlayingAnEarlierLevelPaysAsUsualAndLeavesTheProgressionWhereItWas) {
    Start(8, 5, R"({"t_lastPlayedStage": 5, "t_cumulativeStages": 5, "t_randomizeStages": 0, "t_Gold_count": 0})");
    EXPECT_EQ(rig.LevelLabel(), "LEVEL 5");
    OpenFromStartScreen();
    Play(2);
    ASSERT_EQ(rig.world().activeSceneIndex(), 2);
    EXPECT_TRUE(ReplaySession::IsReplaying(rig.world()));
    EXPECT_EQ(rig.LevelLabel(), "LEVEL 2");  // the level's own number, as on the map
    EXPECT_EQ(Stored("t_lastPlayedStage"), 5);
    EXPECT_EQ(Stored("t_cumulativeStages"), 5);
    // A loss and a retry: still the old level, still played again.
    rig.Seconds(1.2f);
    rig.gm().StartGame();
    rig.Frames(1);
    rig.gm().EndGame(false);
    rig.Seconds(1.0f);
    rig.Tap(rig.At("FailPanel/RetryButton"));
    rig.Seconds(0.6f);
    rig.Frames(1);
    ASSERT_EQ(rig.world().activeSceneIndex(), 2);
    EXPECT_TRUE(ReplaySession::IsReplaying(rig.world()));
    // A win pays as any win does: gold and a step of the bar.
    rig.Seconds(1.2f);
    rig.WinLevel();
    EXPECT_EQ(rig.gold().GetResource(), 50);
    EXPECT_NEAR(rig.store().GetFloat("qm_unlockPercentage"), 0.34f, 1e-6f);
    EXPECT_TRUE(rig.store().HasKey("rec_s2_best"));
    // Continue goes back to where the game goes on from, and the progress is as it was.
    rig.Tap(rig.At("SuccessPanel/ContinueButton"));
    rig.Seconds(0.6f);
    rig.Frames(1);
    ASSERT_EQ(rig.world().activeSceneIndex(), 5);
    EXPECT_FALSE(ReplaySession::IsReplaying(rig.world()));
    EXPECT_EQ(rig.LevelLabel(), "LEVEL 5");
    EXPECT_EQ(Stored("t_lastPlayedStage"), 5);
    EXPECT_EQ(Stored("t_cumulativeStages"), 5);
    EXPECT_EQ(Stored("t_randomizeStages"), 0);
    // And the progression goes on from there as ever.
    rig.Seconds(1.2f);
    rig.WinLevel();
    rig.Tap(rig.At("SuccessPanel/ContinueButton"));
    rig.Seconds(0.6f);
    rig.Frames(1);
    EXPECT_EQ(rig.world().activeSceneIndex(), 6);
    EXPECT_EQ(Stored("t_lastPlayedStage"), 6);
    EXPECT_EQ(Stored("t_cumulativeStages"), 6);
    EXPECT_EQ(rig.LevelLabel(), "LEVEL 6");
}

TEST_F(LevelMapTest, AReplayInTheRandomPhaseGoesBackToTheLevelItWasServed) {
    Start(8, 6, R"({"t_lastPlayedStage": 6, "t_cumulativeStages": 40, "t_randomizeStages": 1})");
    OpenFromStartScreen();
    Play(1);  // a level the random phase never serves
    ASSERT_EQ(rig.world().activeSceneIndex(), 1);
    rig.Seconds(1.2f);
    rig.WinLevel();
    rig.Tap(rig.At("SuccessPanel/ContinueButton"));
    rig.Seconds(0.6f);
    rig.Frames(1);
    EXPECT_EQ(rig.world().activeSceneIndex(), 6);
    EXPECT_EQ(Stored("t_lastPlayedStage"), 6);
    EXPECT_EQ(Stored("t_cumulativeStages"), 40);
    EXPECT_EQ(Stored("t_randomizeStages"), 1);
    EXPECT_EQ(rig.LevelLabel(), "LEVEL 40");
}

TEST_F(LevelMapTest, TheLevelOnTheStartScreenNowJustClosesTheMap) {
    Start(4, 3, R"({"t_lastPlayedStage": 3})");
    OpenFromStartScreen();
    rig.Tap(Tile(3));
    rig.Seconds(0.6f);
    EXPECT_FALSE(Map().shown());
    EXPECT_EQ(rig.world().activeSceneIndex(), 3);
    EXPECT_EQ(rig.canvas().screenFader->alpha(), 0.0f);  // not covered, not reloaded
}

TEST_F(LevelMapTest, FromThePauseMenuTheMapLeavesThePausedLevelForAnother) {
    Start(6, 4, R"({"t_lastPlayedStage": 4})");
    rig.gm().StartGame();
    rig.Seconds(0.5f);
    rig.Tap(rig.At("GamePanel/PauseButton"));
    ASSERT_TRUE(PauseController::IsPaused());
    rig.Frames(12);
    rig.Tap(rig.At("PauseMenu/Card/LevelsButton"));
    rig.Frames(15);
    ASSERT_TRUE(Map().shown());
    // Closing the map comes back to the pause menu, still paused.
    rig.Tap(rig.At("LevelMap/Card/CloseButton"));
    rig.Frames(15);
    EXPECT_FALSE(Map().shown());
    EXPECT_TRUE(PauseController::IsPaused());
    rig.Tap(rig.At("PauseMenu/Card/LevelsButton"));
    rig.Frames(15);
    // The screen is covered on wall-clock time while the game stands still.
    const double gameTime = rig.world().time().preciseTime;
    rig.Tap(Tile(2));
    rig.Frames(10);
    EXPECT_EQ(rig.world().time().preciseTime, gameTime);
    EXPECT_GT(rig.canvas().screenFader->alpha(), 0.0f);
    EXPECT_EQ(rig.world().activeSceneIndex(), 4);
    rig.Frames(30);
    ASSERT_EQ(rig.world().activeSceneIndex(), 2);
    EXPECT_FALSE(PauseController::IsPaused());
    EXPECT_EQ(rig.world().time().timeScale, 1.0f);
    EXPECT_FALSE(rig.t.engine->audio().paused());
    EXPECT_TRUE(ReplaySession::IsReplaying(rig.world()));
    EXPECT_EQ(Stored("t_lastPlayedStage"), 4);
}

}  // namespace
}  // namespace wobble
