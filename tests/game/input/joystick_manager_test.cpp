// The floating joystick: its stick vector from a drag, the clamp to the stick
// range, the dead zone, the arrow, activation with the level, opacity and the
// glide back to rest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/ui/panel_group.h"
#include "engine/ui/ui_element.h"
#include "game/core/game_manager.h"
#include "game/input/input_manager.h"
#include "game/input/joystick_manager.h"
#include "game/player/player_controller.h"
#include "tests/support/test_support.h"

namespace wobble {
namespace {

struct Config {
    std::string curve = R"({"linear": [[0, 0], [1, 1]]})";
    bool fadeOutAtRelease = false;
    float stickRange = 0.25f;
};

std::string Level(const Config& c) {
    return R"([{"name": "Managers", "components": [{"type": "GameManager"}]},
      {"name": "Overlay", "components": [
          {"type": "UiElement", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0], "pivot": [0, 0]},
          {"type": "InputManager"}],
       "children": [
          {"name": "Surface", "components": [
              {"type": "UiElement", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
              {"type": "Image", "color": [1, 1, 1, 0]}, {"type": "TouchSurface"}]},
          {"name": "Joystick", "components": [
              {"type": "UiElement", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
              {"type": "PanelGroup", "receivesPresses": false},
              {"type": "JoystickManager", "inputCurve": )" +
           c.curve + R"(, "screenRestPosition": [0.5, 0.2, 0],
               "stickRange": )" +
           std::to_string(c.stickRange) + R"(, "fadeOutAtRelease": )" + (c.fadeOutAtRelease ? "true" : "false") +
           R"(, "fadeOutSmoothing": 10, "stickResetSmoothing": 10,
               "cradle": "@cradle", "stick": "@stick", "directionIndicator": "@arrow"}],
           "children": [
              {"name": "Cradle", "id": "cradle", "components": [{"type": "UiElement", "sizeDelta": [200, 200]}],
               "children": [
                  {"name": "Arrow", "id": "arrow", "components": [{"type": "UiElement", "sizeDelta": [300, 300]}]},
                  {"name": "Stick", "id": "stick", "components": [{"type": "UiElement", "sizeDelta": [90, 90]}]}]}]},
          {"name": "Dispatcher", "components": [{"type": "EventDispatcher"}]}]}])";
}

class JoystickTest : public ::testing::Test {
protected:
    void Boot(const Config& c = {}) {
        testing::WriteScenes(dir, {{1, Level(c)}}, 2);
        t = testing::MakeEngine(dir.path(), "", 1080, 1920);
        std::string err;
        // A level that does not boot ends the test here rather than in a null manager.
        if (!t.engine->Boot(1, err)) throw std::runtime_error("the level did not boot: " + err);
        t.Frames(1);
    }
    JoystickManager& js() { return *JoystickManager::instance; }
    Transform& cradle() { return js().cradle->transform(); }
    Transform& stick() { return js().stick->transform(); }
    GameObject& arrow() { return js().directionIndicator->gameObject(); }
    float ArrowAngle() {
        float z = arrow().transform().rotation().ToEuler().z;
        return z > 180.0f ? z - 360.0f : z;
    }
    void Press(Vec2 at) {
        t.platform->Press(0, at);
        t.Frames(1);
    }
    void MoveTo(Vec2 at) {
        t.platform->Move(0, at);
        t.Frames(1);
    }
    void Release() {
        t.platform->Release(0);
        t.Frames(1);
    }
    static Vec2 XY(const Vec3& v) { return {v.x, v.y}; }
    testing::TempDir dir;
    testing::TestEngine t;
};

TEST_F(JoystickTest, AtCreateItIsHiddenAtItsRestPositionAndIgnoresTouchesUntilTheLevelStarts) {
    Boot();
    EXPECT_EQ(XY(cradle().position()), (Vec2{540, 384}));
    EXPECT_EQ(js().currentAlpha(), 0.0f);
    EXPECT_FALSE(arrow().activeSelf());
    EXPECT_FALSE(js().isActive());
    Press({540, 960});
    MoveTo({900, 960});
    EXPECT_EQ(js().screenDelta, Vec2{});
    EXPECT_EQ(XY(cradle().position()), (Vec2{540, 384}));
}

TEST_F(JoystickTest, TheFirstContinueOnlyPlacesTheJoystickUnderTheFinger) {
    Boot();
    GameManager::instance->StartGame();
    Press({300, 700});
    EXPECT_EQ(XY(cradle().position()), (Vec2{300, 700}));
    EXPECT_EQ(stick().localPosition(), Vec3{});
    EXPECT_TRUE(arrow().activeSelf());
    EXPECT_EQ(js().screenDelta, Vec2{});
    MoveTo({300 + 54, 700});  // 0.05 widths: a fifth of the range
    EXPECT_NEAR(js().screenDelta.x, 0.2f, 1e-5f);
    EXPECT_NEAR(js().screenDelta.y, 0.0f, 1e-6f);
}

TEST_F(JoystickTest, AFullPullGivesTheCurvesValueAtOneAndTheKnobStopsAtTheRange) {
    Config c;
    c.curve = R"({"linear": [[0, 0], [1, 0.8]]})";
    Boot(c);
    GameManager::instance->StartGame();
    Press({270, 960});
    MoveTo({270 + 540, 960});  // half a screen width to the right
    EXPECT_NEAR(js().screenDelta.x, 0.8f, 1e-5f);
    EXPECT_NEAR(js().screenDelta.y, 0.0f, 1e-6f);
    EXPECT_NEAR(ArrowAngle(), -90.0f, 1e-3f);
    // 0.25 widths of a 1080-pixel screen: 270 pixels from the press.
    EXPECT_NEAR(stick().position().x, 540.0f, 1e-3f);
    EXPECT_NEAR(stick().position().y, 960.0f, 1e-3f);
    // Any further pull only turns the vector.
    for (Vec2 p : {Vec2{1070, 1900}, Vec2{0, 0}, Vec2{270, 10}, Vec2{900, 300}}) {
        MoveTo(p);
        Vec2 knob = XY(stick().position()) - Vec2{270, 960};
        EXPECT_LE(knob.Magnitude(), 270.0f + 1e-2f) << p.x << "," << p.y;
        EXPECT_NEAR(js().screenDelta.Magnitude(), 0.8f, 1e-5f);
    }
}

TEST_F(JoystickTest, ShortPullsScaleTheOutputAndTheArrowPointsAtTheFinger) {
    Boot();
    GameManager::instance->StartGame();
    Press({540, 960});
    MoveTo({540, 960 - 108});  // 0.1 widths straight down
    EXPECT_NEAR(js().screenDelta.x, 0.0f, 1e-6f);
    EXPECT_NEAR(js().screenDelta.y, -0.4f, 1e-5f);
    EXPECT_NEAR(std::fabs(ArrowAngle()), 180.0f, 1e-3f);
    MoveTo({540 - 108, 960});  // left
    EXPECT_NEAR(ArrowAngle(), 90.0f, 1e-3f);
    MoveTo({540, 960 + 108});  // up
    EXPECT_NEAR(ArrowAngle(), 0.0f, 1e-3f);
    MoveTo({540 + 108, 960 + 108});  // up and right
    EXPECT_NEAR(ArrowAngle(), -45.0f, 1e-3f);
}

TEST_F(JoystickTest, ATinyOffsetIsADeadZoneWhileTheKnobAndArrowStillFollow) {
    Boot();
    GameManager::instance->StartGame();
    Press({540, 960});
    MoveTo({540.108f, 960});  // 0.0001 widths: a deflection of 0.0004
    EXPECT_EQ(js().screenDelta, Vec2{});
    EXPECT_NEAR(stick().position().x, 540.108f, 1e-3f);
    EXPECT_NEAR(ArrowAngle(), -90.0f, 1e-2f);
    MoveTo({540, 960});  // back on the start point: zero offset, zero output
    EXPECT_EQ(js().screenDelta, Vec2{});
}

TEST_F(JoystickTest, ActivatingTwiceChangesNothingAndDeactivatingMidPressZeroesTheOutput) {
    Boot();
    GameManager::instance->StartGame();
    Press({540, 960});
    MoveTo({540 + 108, 960});
    Vec2 before = js().screenDelta;
    js().SetActive(true);
    EXPECT_EQ(js().screenDelta, before);
    MoveTo({540 + 162, 960});
    EXPECT_NEAR(js().screenDelta.x, 0.6f, 1e-5f);  // not re-placed: still measured from the press
    Vec3 knob = stick().position();
    js().SetActive(false);
    EXPECT_EQ(js().screenDelta, Vec2{});
    MoveTo({540 + 200, 1100});
    EXPECT_EQ(js().screenDelta, Vec2{});
    EXPECT_EQ(stick().position(), knob);  // frozen until the press ends
    Release();
    t.Frames(120);
    EXPECT_LT(stick().localPosition().Magnitude(), 1e-3f);  // re-centred (an exponential glide)
    EXPECT_EQ(XY(cradle().position()), (Vec2{540, 384}));  // and back at rest
    EXPECT_FALSE(arrow().activeSelf());
}

TEST_F(JoystickTest, ActivationDuringAPressPlacesTheBaseUnderTheFingerButMeasuresFromThePress) {
    Boot();
    Press({300, 800});
    MoveTo({400, 800});
    GameManager::instance->StartGame();
    MoveTo({420, 800});
    EXPECT_EQ(XY(cradle().position()), (Vec2{420, 800}));
    EXPECT_EQ(js().screenDelta, Vec2{});
    MoveTo({354, 800});  // 0.05 widths right of the press, left of the base
    EXPECT_NEAR(js().screenDelta.x, 0.2f, 1e-5f);
    EXPECT_NEAR(stick().position().x, 354.0f, 1e-3f);
}

TEST_F(JoystickTest, OpacitySettlesExactlyAndFollowsTheLevel) {
    Boot();
    GameManager::instance->StartGame();
    PanelGroup* group = t.world().FindObject("Joystick")->GetComponent<PanelGroup>();
    t.Frames(5);
    EXPECT_GT(js().currentAlpha(), 0.0f);
    EXPECT_LT(js().currentAlpha(), 1.0f);
    t.Frames(120);
    EXPECT_EQ(js().currentAlpha(), 1.0f);
    EXPECT_EQ(group->alpha, 1.0f);
    GameManager::instance->EndGame(true);
    EXPECT_FALSE(js().isActive());
    t.Frames(120);
    EXPECT_EQ(js().currentAlpha(), 0.0f);
    EXPECT_EQ(group->alpha, 0.0f);
}

TEST_F(JoystickTest, AJoystickThatFadesOutAtReleaseShowsOnlyWhilePressedAndStaysWhereItWasLeft) {
    Config c;
    c.fadeOutAtRelease = true;
    Boot(c);
    GameManager::instance->StartGame();
    t.Frames(60);
    EXPECT_EQ(js().currentAlpha(), 0.0f);
    Press({200, 600});
    MoveTo({250, 650});
    EXPECT_EQ(js().targetAlpha(), 1.0f);
    t.Frames(120);
    EXPECT_EQ(js().currentAlpha(), 1.0f);
    Release();
    EXPECT_EQ(js().screenDelta, Vec2{});
    t.Frames(120);
    EXPECT_EQ(js().currentAlpha(), 0.0f);
    EXPECT_EQ(XY(cradle().position()), (Vec2{200, 600}));
    EXPECT_LT(stick().localPosition().Magnitude(), 1e-3f);
}

// The game's own level 1 and overlay, played with fingers: the press on the
// start screen that begins the level is held and dragged, and steers the
// jelly from that first press, without being lifted and pressed again.
TEST(FirstTouchTest, ThePressThatStartsTheLevelSteersWhenDragged) {
    testing::TestEngine t = testing::MakeEngine(std::string(WOBBLE_SOURCE_DIR) + "/data", "", 540, 960);
    std::string err;
    ASSERT_TRUE(t.engine->Boot(1, err)) << err;
    t.Frames(60);
    Transform* area = t.world().FindObject("Overlay")->transform().Find("MainMenuPanel/StartArea");
    ASSERT_NE(area, nullptr);
    Vec3 corners[4];
    area->gameObject().GetComponent<UiElement>()->GetScreenCorners(corners);
    const Vec2 press{(corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f};
    GameManager& gm = *GameManager::instance;
    JoystickManager& js = *JoystickManager::instance;
    ASSERT_FALSE(gm.isLevelActive);

    t.platform->Press(0, press);
    t.Frames(1);
    ASSERT_TRUE(gm.isLevelActive);
    ASSERT_TRUE(js.isActive());
    EXPECT_TRUE(InputManager::instance->HasActiveFinger());
    EXPECT_EQ(InputManager::instance->activeFingerId(), 0);
    // The base ring sits under the finger; the next move already steers.
    EXPECT_EQ((Vec2{js.cradle->transform().position().x, js.cradle->transform().position().y}), press);
    const float x0 = PlayerController::instance->transform().position().x;
    float least = 1.0f;
    for (int i = 1; i <= 60; ++i) {
        // A fifth of the screen's width to the right over a few frames, then held.
        t.platform->Move(0, press + Vec2{540.0f * 0.2f * static_cast<float>(std::min(i, 6)) / 6.0f, 0.0f});
        t.Frames(1);
        least = std::min(least, js.screenDelta.x);
        EXPECT_NEAR(js.screenDelta.y, 0.0f, 1e-5f) << i;
    }
    EXPECT_GT(least, 0.0f);
    EXPECT_GT(js.screenDelta.x, 0.5f);
    EXPECT_GT(PlayerController::instance->transform().position().x, x0 + 0.5f);

    // Lifted: the stick lets go, and a new press on the surface steers again.
    t.platform->Release(0);
    t.Frames(2);
    EXPECT_EQ(js.screenDelta, Vec2{});
    EXPECT_EQ(InputManager::instance->touchState, TouchState::None);
    t.platform->Press(1, {270, 300});
    t.Frames(1);
    t.platform->Move(1, {270 - 54, 300});
    t.Frames(1);
    EXPECT_LT(js.screenDelta.x, 0.0f);
}

}  // namespace
}  // namespace wobble
