// Touch tracking: one finger at a time, pressed on the touch surface, turned
// into start, continue and end events with normalised positions.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/event_list.h"
#include "game/input/input_manager.h"
#include "tests/support/test_support.h"

namespace wobble {
namespace {

std::string Level(float smoothing) {
    return R"([{"name": "Managers", "components": [{"type": "GameManager"}]},
      {"name": "Overlay", "components": [
          {"type": "UiElement", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0], "pivot": [0, 0]},
          {"type": "InputManager", "frameDeltaSmoothing": )" +
           std::to_string(smoothing) + R"(}],
       "children": [
          {"name": "Surface", "components": [
              {"type": "UiElement", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
              {"type": "Image", "color": [1, 1, 1, 0]}, {"type": "TouchSurface"}]},
          {"name": "Button", "components": [
              {"type": "UiElement", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "sizeDelta": [200, 200]},
              {"type": "Image"}, {"type": "Button"}]},
          {"name": "Dispatcher", "components": [{"type": "EventDispatcher"}]}]}])";
}

struct Seen {
    char kind;  // 's'tart, 'c'ontinue, 'e'nd
    TouchData data;
};

class InputManagerTest : public ::testing::Test {
protected:
    void Boot(float smoothing, int w = 1080, int h = 1920) {
        testing::WriteScenes(dir, {{1, Level(smoothing)}}, 2);
        t = testing::MakeEngine(dir.path(), "", w, h);
        std::string err;
        // A level that does not boot ends the test here rather than in a null manager.
        if (!t.engine->Boot(1, err)) throw std::runtime_error("the level did not boot: " + err);
        InputManager& in = im();
        in.TouchStartEvent.Subscribe(EventKey::Tagged(this, 1), [this](TouchData d) { seen.push_back({'s', d}); });
        in.TouchContinueEvent.Subscribe(EventKey::Tagged(this, 2), [this](TouchData d) { seen.push_back({'c', d}); });
        in.TouchEndEvent.Subscribe(EventKey::Tagged(this, 3), [this](TouchData d) { seen.push_back({'e', d}); });
    }
    InputManager& im() { return *InputManager::instance; }
    std::string Kinds() const {
        std::string k;
        for (const Seen& s : seen) k += s.kind;
        return k;
    }
    void Frame() { t.Frames(1); }
    testing::TempDir dir;
    testing::TestEngine t;
    std::vector<Seen> seen;
};

TEST_F(InputManagerTest, PositionsAreInScreenWidthsOnBothAxes) {
    Boot(0.0f);
    EXPECT_EQ(im().touchState, TouchState::None);
    t.platform->Press(0, {540, 960});
    Frame();
    ASSERT_EQ(Kinds(), "sc");
    EXPECT_FLOAT_EQ(seen[0].data.initialPos.x, 0.5f);
    EXPECT_FLOAT_EQ(seen[0].data.initialPos.y, 0.8888889f);
    EXPECT_EQ(seen[0].data.absoluteDelta, Vec3{});
    EXPECT_EQ(im().touchState, TouchState::Continue);
    EXPECT_EQ(im().fingerScreenPos, (Vec3{540, 960, 0}));
    t.platform->Move(0, {810, 960});
    Frame();
    EXPECT_FLOAT_EQ(seen.back().data.absoluteDelta.x, 0.25f);
    EXPECT_FLOAT_EQ(seen.back().data.absoluteDelta.y, 0.0f);
    EXPECT_FLOAT_EQ(seen.back().data.currentPos.x, 0.75f);
    EXPECT_EQ(im().fingerScreenPos, (Vec3{810, 960, 0}));
}

TEST_F(InputManagerTest, WithoutSmoothingTheFrameDeltaIsTheMoveSinceTheLastFrame) {
    Boot(0.0f);
    t.platform->Press(0, {100, 100});
    Frame();
    Frame();
    t.platform->Move(0, {208, 154});
    Frame();
    Frame();
    ASSERT_EQ(Kinds(), "scccc");
    EXPECT_EQ(seen[1].data.frameDelta, Vec3{});
    EXPECT_EQ(seen[2].data.frameDelta, Vec3{});
    EXPECT_FLOAT_EQ(seen[3].data.frameDelta.x, 0.1f);
    EXPECT_FLOAT_EQ(seen[3].data.frameDelta.y, 0.05f);
    EXPECT_EQ(seen[4].data.frameDelta, Vec3{});
}

TEST_F(InputManagerTest, WithSmoothingTheFrameDeltaFadesExponentiallyAfterAJump) {
    Boot(0.1f);
    t.platform->Press(0, {100, 100});
    t.Frames(5);
    t.platform->Move(0, {208, 100});
    t.Frames(4);
    ASSERT_EQ(seen.size(), 1u + 5u + 4u);
    const float k = std::exp(-(1.0f / 60.0f) / 0.1f);
    EXPECT_FLOAT_EQ(seen[6].data.frameDelta.x, 0.1f);
    for (int i = 7; i < 10; ++i) {
        EXPECT_NEAR(seen[static_cast<std::size_t>(i)].data.frameDelta.x / seen[static_cast<std::size_t>(i) - 1].data.frameDelta.x, k, 1e-4f);
    }
}

TEST_F(InputManagerTest, WithTheGameFrozenTheTrailingPointStaysAndTheFrameDeltaGrows) {
    Boot(0.1f);
    t.platform->Press(0, {100, 100});
    Frame();
    t.world().time().timeScale = 0.0f;
    for (int i = 1; i <= 3; ++i) {
        t.platform->Move(0, {100.0f + 108.0f * static_cast<float>(i), 100});
        Frame();
        EXPECT_FLOAT_EQ(seen.back().data.frameDelta.x, 0.1f * static_cast<float>(i));
    }
}

TEST_F(InputManagerTest, ASecondFingerNeitherReplacesNorJoinsTheFirst) {
    Boot(0.0f);
    t.platform->Press(0, {100, 100});
    Frame();
    t.platform->Press(1, {900, 900});
    Frame();
    t.platform->Move(1, {950, 950});
    t.platform->Release(1);
    Frame();
    Frame();
    EXPECT_EQ(Kinds(), "scccc");
    EXPECT_EQ(im().touchState, TouchState::Continue);
    EXPECT_EQ(im().activeFingerId(), 0);
    EXPECT_EQ(im().fingerScreenPos, (Vec3{100, 100, 0}));
}

TEST_F(InputManagerTest, AfterTheEndOneFrameClearsTheRecordButNotTheLastPixelPosition) {
    Boot(0.0f);
    TouchState stateAtEnd = TouchState::None;
    Vec3 pixelsAtEnd{};
    im().TouchEndEvent.Subscribe(EventKey::Tagged(this, 4), [&](TouchData) {
        stateAtEnd = im().touchState;
        pixelsAtEnd = im().fingerScreenPos;
    });
    t.platform->Press(0, {100, 100});
    Frame();
    t.platform->Move(0, {300, 200});
    t.platform->Release(0);
    // The release reaches the manager in the frame's press dispatch, before
    // its update, so the update of that same frame is the one after the end.
    Frame();
    ASSERT_EQ(Kinds(), "sce");
    EXPECT_FLOAT_EQ(seen[2].data.currentPos.x, 300.0f / 1080.0f);
    EXPECT_FLOAT_EQ(seen[2].data.absoluteDelta.y, 100.0f / 1080.0f);
    EXPECT_EQ(stateAtEnd, TouchState::End);
    EXPECT_EQ(pixelsAtEnd, (Vec3{300, 200, 0}));
    EXPECT_EQ(im().touchState, TouchState::None);
    EXPECT_EQ(im().touchData.currentPos, Vec3{});
    EXPECT_EQ(im().touchData.initialPos, Vec3{});
    EXPECT_EQ(im().fingerScreenPos, (Vec3{300, 200, 0}));
}

TEST_F(InputManagerTest, ANewPressInTheFrameOfTheEndStartsAFreshTouch) {
    Boot(0.0f);
    t.platform->Press(0, {100, 100});
    Frame();
    t.platform->Release(0);
    t.platform->Press(1, {540, 540});
    Frame();
    ASSERT_EQ(Kinds(), "scesc");
    EXPECT_FLOAT_EQ(seen[3].data.initialPos.x, 0.5f);
    EXPECT_EQ(im().activeFingerId(), 1);
    EXPECT_EQ(im().touchState, TouchState::Continue);
}

TEST_F(InputManagerTest, ATapShorterThanAFrameGivesAStartAndAnEndButNoContinue) {
    Boot(0.0f);
    t.platform->Press(0, {400, 400});
    t.platform->Release(0);
    Frame();
    EXPECT_EQ(Kinds(), "se");
    Frame();
    EXPECT_EQ(im().touchState, TouchState::None);
}

TEST_F(InputManagerTest, PressesOnElementsAboveTheSurfaceAndPressesWithoutFingersAreIgnored) {
    Boot(0.0f);
    t.platform->Press(0, {50, 1900});  // on the button in the top-left corner
    Frame();
    t.platform->Release(0);
    Frame();
    EXPECT_EQ(Kinds(), "");
    im().OnPointerDown();  // a pointer that is not a finger: the list is empty
    EXPECT_EQ(im().touchState, TouchState::None);
    EXPECT_FALSE(im().HasActiveFinger());
    im().OnPointerUp();
    EXPECT_EQ(Kinds(), "");
}

// A finger that went down where the surface cannot hear it (on the button
// here; in the game, the start screen whose press begins the level) can be
// taken while nothing is tracked: from where it is then, ended when lifted.
TEST_F(InputManagerTest, AFingerAlreadyDownIsTakenWhereItIsAndEndsWhenLifted) {
    Boot(0.0f);
    EXPECT_FALSE(im().TakeFingerAlreadyDown());  // no finger on the screen
    t.platform->Press(0, {50, 1900});
    Frame();
    t.platform->Move(0, {108, 1890});
    Frame();
    EXPECT_EQ(Kinds(), "");
    ASSERT_TRUE(im().TakeFingerAlreadyDown());
    EXPECT_FALSE(im().TakeFingerAlreadyDown());  // one is tracked now
    ASSERT_EQ(Kinds(), "s");
    EXPECT_FLOAT_EQ(seen[0].data.initialPos.x, 0.1f);
    EXPECT_EQ(im().activeFingerId(), 0);
    t.platform->Move(0, {216, 1890});
    Frame();
    ASSERT_EQ(Kinds(), "sc");
    EXPECT_FLOAT_EQ(seen[1].data.absoluteDelta.x, 0.1f);
    // Its release goes to the button, never to the surface.
    t.platform->Release(0);
    Frame();
    ASSERT_EQ(Kinds(), "sce");
    EXPECT_FLOAT_EQ(seen[2].data.absoluteDelta.x, 0.1f);
    EXPECT_EQ(im().touchState, TouchState::End);
    EXPECT_FALSE(im().HasActiveFinger());
    Frame();
    EXPECT_EQ(im().touchState, TouchState::None);
    EXPECT_EQ(im().touchData.initialPos, Vec3{});
}

TEST_F(InputManagerTest, ATakenFingerLiftedInTheFrameOfANewPressGivesWayToIt) {
    Boot(0.0f);
    t.platform->Press(1, {50, 1900});
    Frame();
    ASSERT_TRUE(im().TakeFingerAlreadyDown());
    Frame();
    // Lifted first in the platform's list, pressed second: the lift goes to
    // the button, and the press on the surface must not be swallowed.
    t.platform->Release(1);
    t.platform->Press(0, {540, 540});
    Frame();
    ASSERT_EQ(Kinds(), "scesc");
    EXPECT_EQ(im().activeFingerId(), 0);
    EXPECT_FLOAT_EQ(seen[3].data.initialPos.x, 0.5f);
    EXPECT_EQ(im().touchState, TouchState::Continue);
    t.platform->Move(0, {810, 540});
    Frame();
    EXPECT_FLOAT_EQ(seen.back().data.absoluteDelta.x, 0.25f);
}

}  // namespace
}  // namespace wobble
