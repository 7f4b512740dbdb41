// The level's bounds: a jelly that leaves the box through its floor, ends or
// sides while the level is played loses the level at once through the fail
// path, one that goes on falling is stopped below it, and the open sky above
// the box is no way out. Then the game's own levels: each is closed at both
// ends and has its bounds, and a fall off the level-2 plateau fails the level.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/render/debug_draw.h"
#include "game/level/jumper_controller.h"
#include "game/level/level_bounds.h"
#include "tests/game/level/level_element_rig.h"
#include "tests/game/testtools/game_levels.h"

namespace wobble::testing {
namespace {

class LevelBoundsTest : public ::testing::Test {
protected:
    void SetUp() override {
        level.Build(true);
        level.world().BeginBuild();
        GameObject* obj = level.world().CreateObject("Bounds");
        obj->transform().SetPosition({10, -3, 0});
        bounds = obj->AddComponent<LevelBounds>();
        bounds->center = {0, 20, 0};
        bounds->size = {40, 40, 8};
        level.world().EndBuild();
        level.rig.gm->LevelFailedEvent.Subscribe(EventKey::Tagged(this, 1), [this] { ++failed; });
        level.PutPlayer({0, 1, 0});
        level.Frames(3);
    }
    // Puts the player there and runs a few physics steps.
    void PlayerAt(Vec3 at) {
        level.PutPlayer(at);
        level.Frames(4);
    }

    LevelRig level;
    LevelBounds* bounds = nullptr;
    int failed = 0;
};

TEST_F(LevelBoundsTest, TheBoxHasAFloorEndsAndSidesButNoLid) {
    struct Case {
        Vec3 at;
        bool inside;
        const char* what;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {{10, 0, 0}, true, "in the middle"},
        {{-9.9f, -2.9f, 3.9f}, true, "just inside a lower corner"},
        {{10, -3.1f, 0}, false, "below the floor"},
        {{-10.1f, 1, 0}, false, "past the left end"},
        {{30.1f, 1, 0}, false, "past the right end"},
        {{10, 1, 4.1f}, false, "behind the back side"},
        {{10, 1, -4.1f}, false, "in front of the front side"},
        {{10, 500, 0}, true, "high in the sky above the box"},
        {{nan, 1, 0}, false, "not a number"},
    };
    for (const Case& c : cases) EXPECT_EQ(bounds->Contains(c.at), c.inside) << c.what;
}

TEST_F(LevelBoundsTest, LeavingTheBoxInPlayFailsTheLevelOnceAndStopsSteering) {
    level.StartLevel();
    PlayerAt({5, 2, 0});
    EXPECT_TRUE(level.rig.gm->isLevelActive);
    EXPECT_EQ(failed, 0);
    PlayerAt({5, -4, 0});
    EXPECT_TRUE(bounds->fellOut());
    EXPECT_TRUE(level.rig.gm->hasEnded());
    EXPECT_FALSE(level.rig.gm->isLevelSuccessful);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(level.rig.player->controlType, ControlType::None);
    // Falling on does not fail it again.
    PlayerAt({5, -6, 0});
    EXPECT_EQ(failed, 1);
}

TEST_F(LevelBoundsTest, AJellyThatFallsOnIsStoppedAndHiddenBelowTheFloor) {
    level.StartLevel();
    PlayerAt({5, -4, 0});
    ASSERT_TRUE(bounds->fellOut());
    PlayerAt({5, -12, 0});
    EXPECT_TRUE(level.rig.solver->enabled) << "stopped before it was stopDepth below the floor";
    ASSERT_FALSE(level.rig.player->skins.empty());
    EXPECT_TRUE(level.rig.player->skins[0]->activeSelf()) << "still shown while it falls";
    PlayerAt({5, -13.5f, 0});
    EXPECT_FALSE(level.rig.solver->enabled);
    // Out of sight: no appearance stage is shown.
    for (const Ref<GameObject>& stage : level.rig.player->skins) EXPECT_FALSE(stage->activeSelf());
}

TEST_F(LevelBoundsTest, OutsideTheBoxOutsidePlayNothingHappens) {
    // Before the level starts...
    PlayerAt({5, -4, 0});
    EXPECT_FALSE(bounds->fellOut());
    EXPECT_EQ(failed, 0);
    // ... and after it was won, a fall changes nothing.
    PlayerAt({5, 2, 0});
    level.StartLevel();
    level.rig.gm->EndGame(true);
    PlayerAt({5, -4, 0});
    EXPECT_FALSE(bounds->fellOut());
    EXPECT_EQ(failed, 0);
    EXPECT_TRUE(level.rig.gm->isLevelSuccessful);
    EXPECT_TRUE(level.rig.solver->enabled);
}

TEST_F(LevelBoundsTest, TheEditorShowsTheBox) {
    DebugDraw dd;
    dd.Reserve(16, 4);
    dd.BeginFrame();
    level.world().Provide<DebugDraw>(&dd);
    bounds->OnEditorDebugDraw();
    level.world().Provide<DebugDraw>(nullptr);
    // Twelve edges and nothing solid: the box holds the whole course, and a
    // solid one would hide the level in the editor.
    EXPECT_TRUE(dd.shapes().empty());
    ASSERT_EQ(dd.lines().size(), 12u);
    // Its corners are the box's: the floor 3 below the origin, the ends at -10 and 30.
    Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (const DebugLine& l : dd.lines()) {
        for (const Vec3& p : {l.a, l.b}) {
            lo = Vec3::Min(lo, p);
            hi = Vec3::Max(hi, p);
        }
    }
    ExpectNear(lo, {-10, -3, -4});
    ExpectNear(hi, {30, 37, 4});
}

// --- the game's levels ---

const std::string& kData = GameDataDir();

// A level of the game played from its start screen with a real finger that
// holds the stick at `stick` (in joystick ranges) once the level runs.
class GameLevel {
public:
    explicit GameLevel(int index) : t(MakeEngine(kData)) {
        std::string err;
        booted = t.engine->Boot(index, err);
        EXPECT_TRUE(booted) << err;
    }
    // Taps the start screen and waits for the level to begin.
    bool Start() {
        t.Frames(70);
        t.platform->Press(1, {270, 480});
        t.engine->RunFrame(1.0f / 60.0f);
        t.platform->Release(1);
        t.Frames(30);
        return Active();
    }
    // Runs `seconds` with the finger held `stick` away from where it went down;
    // `each` sees every frame.
    template <class F>
    void Hold(Vec2 stick, float seconds, F each) {
        const Vec2 base{270, 300};
        const float range = JoystickManager::instance ? JoystickManager::instance->stickRange * 540.0f : 135.0f;
        t.platform->Press(0, base);
        t.engine->RunFrame(1.0f / 60.0f);
        t.platform->Move(0, base + stick * range);
        for (int i = 0; i < static_cast<int>(seconds * 60.0f); ++i) {
            t.engine->RunFrame(1.0f / 60.0f);
            if (!each()) break;
        }
        t.platform->Release(0);
    }
    bool Active() const { return GameManager::instance && GameManager::instance->isLevelActive; }
    Vec3 Jelly() const { return PlayerController::instance->transform().position(); }
    float CourseBottom() { return testing::CourseBottom(t.world()); }

    TestEngine t;
    bool booted = false;
};

class EveryLevelTest : public ::testing::TestWithParam<int> {};

TEST_P(EveryLevelTest, HasOneLevelBoundsAroundTheJellysStart) {
    GameLevel g(GetParam());
    ASSERT_TRUE(g.booted);
    auto all = g.t.world().FindComponents<LevelBounds>();
    ASSERT_EQ(all.size(), 1u) << "level " << GetParam();
    EXPECT_TRUE(all[0]->Contains(g.Jelly()));
}

TEST_P(EveryLevelTest, RollingLeftFromTheStartStopsAtAWall) {
    GameLevel g(GetParam());
    ASSERT_TRUE(g.booted);
    ASSERT_TRUE(g.Start());
    const float bottom = g.CourseBottom();
    const Vec3 start = g.Jelly();
    float lowest = 1e30f, leftmost = 1e30f;
    g.Hold({-1, 0}, 8.0f, [&] {
        lowest = std::fmin(lowest, g.Jelly().y);
        leftmost = std::fmin(leftmost, g.Jelly().x);
        return true;
    });
    EXPECT_LT(leftmost, start.x - 3.0f) << "level " << GetParam() << ": the stick did not roll the jelly left";
    EXPECT_GT(lowest, bottom) << "level " << GetParam() << ": the jelly fell off the left end (reached x " << leftmost << ")";
    // Held against the wall it stays there, still playing.
    EXPECT_TRUE(g.Active());
}

INSTANTIATE_TEST_SUITE_P(Levels, EveryLevelTest, ::testing::Range(1, GameSceneCount()));

// The first level with a jump pad: its first pad throws the jelly over a chasm.
int FirstJumpPadLevel() {
    for (int i = 1; i < testing::GameSceneCount(); ++i) {
        GameLevel g(i);
        if (!g.t.world().FindComponents<JumperController>().empty()) return i;
    }
    return -1;
}

TEST(JumpPadLevelTest, RollingRightPastThePadFallsIntoTheChasmAndFailsTheLevel) {
    const int level = FirstJumpPadLevel();
    ASSERT_GT(level, 0) << "no level has a jump pad";
    GameLevel g(level);
    ASSERT_TRUE(g.booted);
    ASSERT_TRUE(g.Start());
    auto all = g.t.world().FindComponents<LevelBounds>();
    ASSERT_EQ(all.size(), 1u) << "level " << level << " has no bounds";
    LevelBounds* bounds = all.front();
    float firstPad = 1e30f;
    for (JumperController* pad : g.t.world().FindComponents<JumperController>()) {
        firstPad = std::fmin(firstPad, pad->transform().position().x);
    }
    int framesBelow = 0;
    // Straight right, never up: the pad does not throw, the jelly rolls on into the chasm.
    g.Hold({1, 0}, 40.0f, [&] {
        if (g.Jelly().y < g.CourseBottom()) ++framesBelow;
        return !bounds->fellOut();
    });
    ASSERT_TRUE(bounds->fellOut()) << "jelly at " << g.Jelly().x << ", " << g.Jelly().y;
    EXPECT_GT(g.Jelly().x, firstPad) << "it fell into the chasm beyond the first pad";
    EXPECT_FALSE(GameManager::instance->isLevelActive);
    EXPECT_FALSE(GameManager::instance->isLevelSuccessful);
    EXPECT_LT(framesBelow, 60) << "it fell below the course for a second before the level failed";
    // It comes to rest below the bounds: the camera has stopped following it.
    for (int i = 0; i < 60 * 4; ++i) g.t.engine->RunFrame(1.0f / 60.0f);
    Vec3 a = g.Jelly();
    for (int i = 0; i < 30; ++i) g.t.engine->RunFrame(1.0f / 60.0f);
    EXPECT_EQ(a.y, g.Jelly().y);
    EXPECT_GT(a.y, -20.0f);
}

}  // namespace
}  // namespace wobble::testing
