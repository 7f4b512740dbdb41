// The screen panels, the fader, the level label, continue and retry, and the
// smooth show and hide of overlay elements.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/event_dispatcher.h"
#include "game/ui/canvas_visibility_controller.h"
#include "tests/game/ui/overlay_rig.h"
#include "tests/support/spies.h"

namespace wobble {
namespace {

using Panel = CanvasManager::PanelType;

class CanvasManagerTest : public ::testing::Test {
protected:
    PanelGroup& P(Panel p) { return *rig.canvas().panel(p); }
    Image& Fader() { return *rig.canvas().screenFader; }
    testing::OverlayRig rig;
};

TEST_F(CanvasManagerTest, ASceneOpensCoveredAndFadesTheMainMenuInWhileItIsPressableAtOnce) {
    rig.Write();
    rig.Boot(1);
    for (Panel p : {Panel::MainMenu, Panel::Game, Panel::Success, Panel::Fail}) {
        EXPECT_EQ(P(p).alpha, 0.0f);
        EXPECT_TRUE(P(p).gameObject().activeSelf());
    }
    EXPECT_TRUE(P(Panel::MainMenu).receivesPresses);
    EXPECT_FALSE(P(Panel::Game).receivesPresses);
    EXPECT_EQ(Fader().alpha(), 1.0f);
    EXPECT_FALSE(Fader().pressTarget);
    rig.Seconds(0.5f);
    EXPECT_GT(P(Panel::MainMenu).alpha, 0.5f);
    EXPECT_LT(P(Panel::MainMenu).alpha, 1.0f);
    EXPECT_NEAR(Fader().alpha(), 0.25f, 0.02f);  // out-quad: three quarters uncovered at half time
    rig.Seconds(0.3f);
    EXPECT_EQ(P(Panel::MainMenu).alpha, 1.0f);
    EXPECT_GT(Fader().alpha(), 0.0f);
    rig.Seconds(0.25f);
    EXPECT_EQ(Fader().alpha(), 0.0f);
    EXPECT_EQ(P(Panel::Game).alpha, 0.0f);
}

TEST_F(CanvasManagerTest, ThePanelsFollowTheLevelEvents) {
    rig.Write();
    rig.Boot(1);
    rig.Seconds(1.0f);
    rig.Tap(rig.At("MainMenuPanel/StartArea"));
    EXPECT_TRUE(rig.gm().isLevelActive);
    EXPECT_TRUE(P(Panel::Game).receivesPresses);
    EXPECT_FALSE(P(Panel::MainMenu).receivesPresses);
    rig.Seconds(0.8f);
    EXPECT_EQ(P(Panel::Game).alpha, 1.0f);
    EXPECT_EQ(P(Panel::MainMenu).alpha, 0.0f);
    // Success while the game panel shows: it stops taking presses at once and
    // fades out over 0.75 s while the success panel fades in.
    rig.gm().EndGame(true);
    EXPECT_FALSE(P(Panel::Game).receivesPresses);
    EXPECT_TRUE(P(Panel::Success).receivesPresses);
    EXPECT_EQ(P(Panel::Game).alpha, 1.0f);
    rig.Seconds(0.4f);
    EXPECT_GT(P(Panel::Game).alpha, 0.0f);
    EXPECT_GT(P(Panel::Success).alpha, 0.0f);
    rig.Seconds(0.4f);
    EXPECT_EQ(P(Panel::Game).alpha, 0.0f);
    EXPECT_EQ(P(Panel::Success).alpha, 1.0f);
    EXPECT_EQ(P(Panel::Fail).alpha, 0.0f);
}

TEST_F(CanvasManagerTest, ContinueCoversTheScreenBlockingPressesAndOnlyThenLoadsTheNextLevel) {
    rig.Write();
    rig.Boot(1);
    rig.Frames(1);  // the label is written at start
    EXPECT_EQ(rig.LevelLabel(), "LEVEL 1");
    rig.WinLevel();
    GameObject& cont = rig.At("SuccessPanel/ContinueButton");
    ASSERT_TRUE(cont.activeInHierarchy());
    rig.t.platform->Press(0, testing::OverlayRig::Centre(cont));
    rig.Frames(1);
    rig.t.platform->Release(0);
    rig.Frames(1);  // the tap lands on release
    EXPECT_TRUE(Fader().pressTarget);
    // A second tap during the fade is swallowed by the fader.
    testing::TapSpy taps(*cont.GetComponent<Button>());
    rig.Tap(cont);
    EXPECT_EQ(taps.count, 0);
    // The tap's frame and the swallowed tap's two frames count towards the 0.5 s.
    int frames = 3;
    while (rig.world().activeSceneIndex() == 1 && frames < 100) {
        EXPECT_LT(Fader().alpha(), 1.0f);
        rig.Frames(1);
        ++frames;
    }
    EXPECT_EQ(rig.world().activeSceneIndex(), 2);
    EXPECT_GE(frames, 30);
    EXPECT_LE(frames, 31);
    // The new scene opens covered and uncovers over a second.
    EXPECT_EQ(Fader().alpha(), 1.0f);
    EXPECT_FALSE(Fader().pressTarget);
    rig.Frames(1);
    EXPECT_EQ(rig.LevelLabel(), "LEVEL 2");
    EXPECT_EQ(rig.store().GetInt("t_cumulativeStages", 0), 2);
}

TEST_F(CanvasManagerTest, RetryFromTheFailPanelReloadsTheLevelAndKeepsTheLabel) {
    rig.Write();
    rig.Boot(2, R"({"t_cumulativeStages": 5})");
    rig.Frames(1);
    EXPECT_EQ(rig.LevelLabel(), "LEVEL 5");
    rig.gm().StartGame();
    rig.gm().EndGame(false);
    rig.Seconds(0.8f);
    EXPECT_EQ(P(Panel::Fail).alpha, 1.0f);
    EXPECT_EQ(P(Panel::Success).alpha, 0.0f);
    rig.Tap(rig.At("FailPanel/RetryButton"));
    rig.Seconds(0.6f);
    EXPECT_EQ(rig.world().activeSceneIndex(), 2);
    EXPECT_FALSE(rig.gm().hasEnded());  // a fresh copy of the level
    EXPECT_EQ(rig.LevelLabel(), "LEVEL 5");
    EXPECT_EQ(rig.store().GetInt("t_cumulativeStages", 0), 5);
}

TEST_F(CanvasManagerTest, TheGamePanelsPauseLeadsToARestartAtOnce) {
    // The retry of play sits in the pause menu now: pause, then restart.
    rig.Write();
    rig.Boot(1);
    rig.Seconds(1.0f);
    rig.gm().StartGame();
    rig.Seconds(0.8f);
    rig.Tap(rig.At("GamePanel/PauseButton"));
    ASSERT_EQ(rig.world().time().timeScale, 0.0f);
    rig.Frames(10);  // the menu's fade runs on wall-clock time
    rig.Tap(rig.At("PauseMenu/Card/RestartButton"));
    EXPECT_EQ(rig.world().activeSceneIndex(), 1);
    EXPECT_FALSE(rig.gm().isLevelActive);  // reloaded without a fade
    EXPECT_EQ(rig.world().time().timeScale, 1.0f);  // and the clock runs again
}

TEST_F(CanvasManagerTest, ASecondEventDispatcherThatCameWithTheOverlayGoes) {
    rig.Write(3, "[]", R"({"name": "OwnDispatcher", "components": [{"type": "EventDispatcher"}]})");
    rig.Boot(1);
    rig.Frames(1);
    auto dispatchers = rig.world().FindComponents<EventDispatcher>(true);
    ASSERT_EQ(dispatchers.size(), 1u);
    EXPECT_EQ(dispatchers[0]->gameObject().name, "OwnDispatcher");
    // Presses still reach the overlay.
    rig.Seconds(1.0f);
    rig.Tap(rig.At("MainMenuPanel/StartArea"));
    EXPECT_TRUE(rig.gm().isLevelActive);
}

TEST_F(CanvasManagerTest, AVisibilityControllerFadesAtRateFifteenAndTakesPressesOnlyWhenShown) {
    rig.Write(3, "[]", R"({"name": "Popup", "components": [{"type": "CanvasVisibilityController"}],
        "children": [{"name": "Group", "components": [{"type": "PanelGroup"}]}]},
      {"name": "HiddenPopup", "components": [{"type": "CanvasVisibilityController", "startHidden": true},
                                             {"type": "PanelGroup"}]},
      {"name": "HideButton", "id": "hide", "components": [{"type": "Button",
          "onTap": [{"target": "@popup", "operation": "Hide"}]}]},
      {"name": "PopupRef", "id": "popup", "components": [{"type": "CanvasVisibilityController"}, {"type": "PanelGroup"}]})");
    rig.Boot(1);
    PanelGroup& group = *rig.Get<PanelGroup>("Group");
    EXPECT_EQ(group.alpha, 1.0f);
    EXPECT_TRUE(group.receivesPresses);
    PanelGroup& hidden = *rig.Get<PanelGroup>("HiddenPopup");
    EXPECT_EQ(hidden.alpha, 0.0f);
    EXPECT_FALSE(hidden.receivesPresses);
    rig.Get<CanvasVisibilityController>("Popup")->Hide();
    const float k = std::exp(-15.0f * testing::OverlayRig::kDt);
    float prev = group.alpha;
    rig.Frames(1);
    EXPECT_NEAR(group.alpha, prev * k, 1e-5f);
    EXPECT_FALSE(group.receivesPresses);  // at 0.99 or less it stops taking presses
    for (int i = 0; i < 60 && group.alpha > 0.0f; ++i) {
        prev = group.alpha;
        rig.Frames(1);
        if (group.alpha > 0.0f) {
            EXPECT_NEAR(group.alpha, prev * k, 1e-5f);
        }
    }
    EXPECT_EQ(group.alpha, 0.0f);  // snapped once below 0.01
    EXPECT_GT(prev * k, 0.0f);
    EXPECT_LT(prev * k, 0.01f);
    rig.Get<CanvasVisibilityController>("Popup")->Show();
    rig.Seconds(1.0f);
    EXPECT_EQ(group.alpha, 1.0f);
    EXPECT_TRUE(group.receivesPresses);
    // Show and Hide are bound from the level data.
    rig.Get<Button>("HideButton")->Tap();
    rig.Seconds(1.0f);
    EXPECT_EQ(rig.Get<PanelGroup>("PopupRef")->alpha, 0.0f);
}

}  // namespace
}  // namespace wobble
