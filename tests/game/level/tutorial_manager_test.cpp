// TutorialManager: the seven stages and their conditions, walked by moving
// the player between the markers.
#include <gtest/gtest.h>

#include <string>

#include "engine/camera/virtual_camera.h"
#include "engine/core/transform.h"
#include "engine/ui/panel_group.h"
#include "game/level/tutorial_manager.h"
#include "tests/game/level/level_element_rig.h"

namespace wobble {
namespace {

class TutorialTest : public ::testing::Test {
protected:
    void SetUp() override {
        level.Build();
        World& w = level.world();
        w.BeginBuild();
        hand = w.CreateObject("Hand")->AddComponent<PanelGroup>();
        down = w.CreateObject("Down")->AddComponent<PanelGroup>();
        up = w.CreateObject("Up")->AddComponent<PanelGroup>();
        // Authored alphas that the start phase must overwrite.
        hand->alpha = 0.3f;
        down->alpha = 0.3f;
        up->alpha = 0.3f;
        GameObject* downPoint = w.CreateObject("DownPoint");
        downPoint->transform().SetPosition(kDownPoint);
        GameObject* camPoint = w.CreateObject("CamPoint");
        camPoint->transform().SetPosition(kCamPoint);
        GameObject* upPoint = w.CreateObject("UpPoint");
        upPoint->transform().SetPosition(kUpPoint);
        keyCam = w.CreateObject("KeyCam")->AddComponent<VirtualCamera>();
        keyCam->priority = 10;
        tutorial = w.CreateObject("Tutorial")->AddComponent<TutorialManager>();
        tutorial->handCanvas = hand;
        tutorial->downCanvas = down;
        tutorial->upCanvas = up;
        tutorial->downPoint = downPoint;
        tutorial->camPoint = camPoint;
        tutorial->upPoint = upPoint;
        tutorial->keyCam = keyCam;
        w.EndBuild();
        level.PutPlayer({-5, 0, 0});
        level.Frames(1);
    }
    void Go(Vec3 at, float seconds) {
        level.PutPlayer(at);
        level.RunSeconds(seconds);
    }
    JoystickManager& joystick() { return *level.rig.joystick; }
    // Starts the level and walks the player past the down marker to the camera
    // marker: the key camera shot begins.
    void StartAndReachTheShot() {
        level.StartLevel();
        Go({-1.5f, 0, 0}, 0.1f);
        Go({1.5f, 0, 0}, 0.1f);
        level.PutPlayer(kCamPoint);
        level.Frames(2);
        ASSERT_EQ(keyCam->priority, 100);
    }

    static constexpr Vec3 kDownPoint{0, 0, 0};
    static constexpr Vec3 kCamPoint{10, 0, 0};
    static constexpr Vec3 kUpPoint{20, 5, 0};
    testing::LevelRig level;
    PanelGroup* hand = nullptr;
    PanelGroup* down = nullptr;
    PanelGroup* up = nullptr;
    VirtualCamera* keyCam = nullptr;
    TutorialManager* tutorial = nullptr;
};

TEST_F(TutorialTest, BeforeTheLevelOnlyTheHandShows) {
    EXPECT_EQ(tutorial->player.get(), level.rig.playerObject);
    EXPECT_FLOAT_EQ(hand->alpha, 1.0f);
    EXPECT_FLOAT_EQ(down->alpha, 0.0f);
    EXPECT_FLOAT_EQ(up->alpha, 0.0f);
    // Near the first marker before the start: nothing runs yet.
    Go({-1, 0, 0}, 1.0f);
    EXPECT_FLOAT_EQ(hand->alpha, 1.0f);
    EXPECT_FLOAT_EQ(down->alpha, 0.0f);
}

TEST_F(TutorialTest, StandingStillOnlyFadesTheHandOut) {
    level.StartLevel();
    level.RunSeconds(0.5f);
    EXPECT_GT(hand->alpha, 0.0f);
    EXPECT_LT(hand->alpha, 0.5f);  // out-quad: more than half gone at half time
    level.RunSeconds(0.55f);
    EXPECT_FLOAT_EQ(hand->alpha, 0.0f);
    level.RunSeconds(5.0f);
    EXPECT_FLOAT_EQ(down->alpha, 0.0f);
    EXPECT_FLOAT_EQ(up->alpha, 0.0f);
    EXPECT_EQ(keyCam->priority, 10);
    EXPECT_TRUE(joystick().isActive());
}

TEST_F(TutorialTest, TheDownPromptStaysUpUntilThePlayerIsPastTheMarker) {
    level.StartLevel();
    Go({-1.5f, 0, 0}, 0.55f);  // within 2, from the -x side
    EXPECT_FLOAT_EQ(down->alpha, 1.0f);
    Go({-10, 0, 0}, 2.0f);  // walking back, far away: the x test fails
    EXPECT_FLOAT_EQ(down->alpha, 1.0f);
    Go({0.5f, 0, 0}, 1.0f);  // beyond in x but not yet more than 1 away
    EXPECT_FLOAT_EQ(down->alpha, 1.0f);
    Go({1.5f, 0, 0}, 0.5f);
    EXPECT_LT(down->alpha, 0.5f);
    level.RunSeconds(0.55f);
    EXPECT_FLOAT_EQ(down->alpha, 0.0f);
}

TEST_F(TutorialTest, TheCameraMarkerCountsOnlyAfterTheDownMarker) {
    level.StartLevel();
    Go(kCamPoint, 1.0f);  // the routine is still at stage 1
    EXPECT_EQ(keyCam->priority, 10);
    EXPECT_TRUE(joystick().isActive());
    EXPECT_FLOAT_EQ(down->alpha, 0.0f);
    Go({-1.5f, 0, 0}, 0.6f);
    EXPECT_FLOAT_EQ(down->alpha, 1.0f);
    Go({1.5f, 0, 0}, 1.1f);
    EXPECT_FLOAT_EQ(down->alpha, 0.0f);
    EXPECT_EQ(keyCam->priority, 10);
    level.PutPlayer(kCamPoint + Vec3{1, 0, 0});
    level.Frames(2);
    EXPECT_EQ(keyCam->priority, 100);
    EXPECT_FALSE(joystick().isActive());
}

// A finger held since before the cut steers nothing during the shot, which
// lasts its authored time; afterwards the held finger steers again.
TEST_F(TutorialTest, DuringTheShotAHeldFingerMovesNothingAndAfterItTheStickWorks) {
    level.platform().Press(1, {270, 300});
    level.Frames(1);
    level.rig.input->OnPointerDown();
    ASSERT_NO_FATAL_FAILURE(StartAndReachTheShot());
    const double shotStart = level.now();
    level.platform().Move(1, {370, 420});
    for (int i = 0; i < 60; ++i) {
        level.Frames(1);
        ASSERT_EQ(joystick().screenDelta.x, 0.0f);
        ASSERT_EQ(joystick().screenDelta.y, 0.0f);
    }
    level.RunSeconds(static_cast<float>(shotStart + 2.45 - level.now()));
    EXPECT_EQ(keyCam->priority, 100);
    EXPECT_FALSE(joystick().isActive());
    EXPECT_EQ(joystick().screenDelta.y, 0.0f);
    level.RunSeconds(static_cast<float>(shotStart + 2.52 - level.now()));
    EXPECT_EQ(keyCam->priority, 0);
    EXPECT_TRUE(joystick().isActive());
    // The held finger steers again: the first move only places the joystick, the next ones count.
    level.platform().Move(1, {400, 460});
    level.Frames(3);
    EXPECT_GT(joystick().screenDelta.y, 0.1f);
}

// The shot lasts the time the level data gives it, and a fresh press ends it
// at once: the view is back on the jelly and that very press steers.
TEST_F(TutorialTest, TheShotLastsItsAuthoredTimeAndAFreshPressEndsItAtOnce) {
    tutorial->keyCamSeconds = 1.5f;
    ASSERT_NO_FATAL_FAILURE(StartAndReachTheShot());
    double shotStart = level.now();
    level.RunSeconds(static_cast<float>(shotStart + 1.45 - level.now()));
    EXPECT_EQ(keyCam->priority, 100);
    level.RunSeconds(static_cast<float>(shotStart + 1.52 - level.now()));
    EXPECT_EQ(keyCam->priority, 0);
    EXPECT_TRUE(joystick().isActive());
}

TEST_F(TutorialTest, AFreshPressDuringTheShotEndsItAndSteers) {
    ASSERT_NO_FATAL_FAILURE(StartAndReachTheShot());
    level.RunSeconds(0.4f);
    ASSERT_EQ(keyCam->priority, 100);
    level.platform().Press(1, {270, 300});
    level.Frames(1);
    level.rig.input->OnPointerDown();
    level.Frames(2);
    EXPECT_EQ(keyCam->priority, 0);
    EXPECT_TRUE(joystick().isActive());
    level.platform().Move(1, {370, 420});
    level.Frames(3);
    EXPECT_GT(joystick().screenDelta.y, 0.1f);
}

// A level that ends during the key camera shot (a fall, a trap) keeps the
// stick off after it: it must not come back over the end panel.
TEST_F(TutorialTest, ALevelThatEndedDuringTheShotKeepsTheStickOff) {
    ASSERT_NO_FATAL_FAILURE(StartAndReachTheShot());
    level.RunSeconds(1.0f);
    level.rig.gm->EndGame(false);
    level.RunSeconds(1.6f);
    EXPECT_EQ(keyCam->priority, 0);
    EXPECT_FALSE(joystick().isActive());
}

TEST_F(TutorialTest, TheUpPromptShowsBelowTheMarkerAndGoesAboveIt) {
    ASSERT_NO_FATAL_FAILURE(StartAndReachTheShot());
    // Already more than 1 below upPoint when the shot ends: the prompt comes at the next test.
    level.RunSeconds(2.5f);
    ASSERT_EQ(keyCam->priority, 0);
    level.Frames(2);
    EXPECT_GT(up->alpha, 0.0f);
    level.RunSeconds(0.5f);
    EXPECT_FLOAT_EQ(up->alpha, 1.0f);
    Go({20, 4.5f, 0}, 1.0f);  // between: still up
    EXPECT_FLOAT_EQ(up->alpha, 1.0f);
    Go({20, 5.5f, 0}, 1.05f);
    EXPECT_FLOAT_EQ(up->alpha, 0.0f);
    // The routine has ended: going down again brings nothing back.
    Go({20, 0, 0}, 1.0f);
    EXPECT_FLOAT_EQ(up->alpha, 0.0f);
}

// A level that ends, won or lost, takes every prompt with it, and the
// routine brings none back afterwards: nothing sits over the end screen.
class TutorialEndTest : public TutorialTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TutorialEndTest, TheEndOfTheLevelTakesThePromptsAway) {
    level.StartLevel();
    Go({-1.5f, 0, 0}, 0.55f);
    ASSERT_FLOAT_EQ(down->alpha, 1.0f);
    level.rig.gm->EndGame(GetParam());
    level.RunSeconds(0.25f);
    EXPECT_FLOAT_EQ(down->alpha, 0.0f);
    EXPECT_FLOAT_EQ(hand->alpha, 0.0f);
    // Walking on through the markers afterwards shows nothing.
    Go({1.5f, 0, 0}, 1.1f);
    Go(kCamPoint, 2.6f);
    Go({20, 0, 0}, 1.0f);
    EXPECT_FLOAT_EQ(down->alpha, 0.0f);
    EXPECT_FLOAT_EQ(up->alpha, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(WonOrLost, TutorialEndTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? std::string("Won") : std::string("Lost"); });

// The up prompt fading in when the level fails goes too, mid-fade.
TEST_F(TutorialTest, AFailDuringTheUpPromptsFadeInTakesItAway) {
    ASSERT_NO_FATAL_FAILURE(StartAndReachTheShot());
    level.RunSeconds(2.5f);
    level.Frames(2);
    ASSERT_GT(up->alpha, 0.0f);
    level.rig.gm->EndGame(false);
    level.RunSeconds(0.25f);
    EXPECT_FLOAT_EQ(up->alpha, 0.0f);
    level.RunSeconds(1.0f);
    EXPECT_FLOAT_EQ(up->alpha, 0.0f);
}

}  // namespace
}  // namespace wobble
