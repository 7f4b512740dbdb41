// HammerController: the swing cycle's timing, one hit per swing through the
// real trigger reports, no hit outside a swing, and the swing back taking the
// short way after a long swing.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/transform.h"
#include "game/level/hammer_controller.h"
#include "tests/game/level/level_element_rig.h"

namespace wobble {
namespace {

using testing::AngleBetween;

class HammerTest : public ::testing::Test {
protected:
    void Build(float swingAngle = 90.0f) {
        level.Build();
        GameObject* obj = level.Volume("Hammer", {0, 0, 0}, {2, 2, 2});
        head = level.Child(obj, "Head", {0, 3, 0});
        head->transform().SetLocalRotation(Quat::Euler(0, 0, 10));
        restRotation = head->transform().localRotation();
        hammer = obj->AddComponent<HammerController>();
        hammer->swingAngle = swingAngle;
        hammer->swingDuration = 0.5f;
        hammer->returnDuration = 0.8f;
        hammer->startDelay = 0.0f;
        hammer->swingDelay = 1.0f;
        hammer->afterSwingDelay = 0.2f;
        hammer->head = head;
    }
    // Runs to the end of frame `frame` (frames counted from 1; 1/60 s each).
    void RunTo(int frame) {
        while (level.world().time().frameCount < frame) level.Frames(1);
    }
    float HeadTurn() const { return AngleBetween(head->transform().localRotation(), restRotation); }

    testing::LevelRig level;
    GameObject* head = nullptr;
    Quat restRotation;
    HammerController* hammer = nullptr;
};

TEST_F(HammerTest, TheCycleRunsOnItsWaitsAndLastsTheirSum) {
    Build();
    // Frame by frame, the frames in which the damage window opens and closes.
    std::vector<int> opens, closes;
    bool was = false;
    for (int f = 1; f <= 520; ++f) {
        level.Frames(1);
        if (hammer->canDamage != was) (hammer->canDamage ? opens : closes).push_back(f);
        was = hammer->canDamage;
    }
    // Start phase in frame 1; the 0 s start delay lasts to frame 2; then 1 s (60 frames).
    ASSERT_GE(opens.size(), 3u);
    EXPECT_EQ(opens[0], 62);
    EXPECT_EQ(closes[0], 92);  // the swing's 0.5 s
    // 0.5 + 0.2 + 0.8 + 1.0 = 2.5 s = 150 frames per cycle.
    EXPECT_EQ(opens[1], 212);
    EXPECT_EQ(closes[1], 242);
    EXPECT_EQ(opens[2], 362);
}

TEST_F(HammerTest, TheHeadSwingsAndComesBackToRest) {
    Build(90.0f);
    RunTo(61);
    EXPECT_NEAR(HeadTurn(), 0.0f, 1e-3f);  // resting until the swing
    RunTo(77);
    float mid = HeadTurn();
    // In-cubic: slow start, so halfway through the time it has turned far less than half.
    EXPECT_GT(mid, 1.0f);
    EXPECT_LT(mid, 30.0f);
    RunTo(100);  // swung, waiting 0.2 s
    EXPECT_NEAR(HeadTurn(), 90.0f, 0.05f);
    // The turn is about the head's own z axis.
    Quat expected = restRotation * Quat::Euler(0, 0, 90);
    EXPECT_NEAR(AngleBetween(head->transform().localRotation(), expected), 0.0f, 0.05f);
    RunTo(160);  // the 0.8 s swing back ended at frame 152
    EXPECT_NEAR(HeadTurn(), 0.0f, 0.05f);
}

TEST_F(HammerTest, A270DegreeSwingGoesTheLongWayAndReturnsTheShortWay) {
    Build(270.0f);
    float maxForward = 0.0f;
    RunTo(62);
    for (int f = 63; f <= 100; ++f) {
        RunTo(f);
        maxForward = std::max(maxForward, HeadTurn());
    }
    EXPECT_GT(maxForward, 170.0f);  // it passed through the half turn, which 90 back never does
    EXPECT_NEAR(HeadTurn(), 90.0f, 0.05f);  // 270 forward is 90 from rest
    // The swing back: never further than 90 from rest, and closing in.
    float last = HeadTurn();
    for (int f = 105; f <= 152; ++f) {
        RunTo(f);
        float turn = HeadTurn();
        EXPECT_LE(turn, 90.0f + 0.05f) << "frame " << f;
        EXPECT_LE(turn, last + 1e-3f) << "frame " << f;
        last = turn;
    }
    EXPECT_NEAR(HeadTurn(), 0.0f, 0.05f);
}

TEST_F(HammerTest, OneHitPerSwingHoweverOftenThePlayerEnters) {
    Build();
    level.StartLevel();
    RunTo(64);
    ASSERT_TRUE(hammer->canDamage);
    level.PutPlayer({0, 0, 0});
    RunTo(66);
    EXPECT_EQ(level.health(), 99);
    EXPECT_FALSE(hammer->canDamage);
    level.PlayerAway();
    RunTo(70);
    level.PutPlayer({0, 0, 0});
    RunTo(74);
    EXPECT_EQ(level.health(), 99);  // the second entry in the same swing
    level.PlayerAway();
    // The next swing hits again.
    RunTo(214);
    level.PutPlayer({0, 0, 0});
    RunTo(218);
    EXPECT_EQ(level.health(), 98);
}

TEST_F(HammerTest, NoHitOutsideASwing) {
    Build();
    level.StartLevel();
    // Entries while resting, during the pause after the swing and during the swing back.
    for (int frame : {20, 95, 120, 140, 180}) {
        RunTo(frame);
        level.PutPlayer({0, 0, 0});
        RunTo(frame + 3);
        level.PlayerAway();
        RunTo(frame + 6);
    }
    EXPECT_EQ(level.health(), 100);
}

TEST_F(HammerTest, APlayerAlreadyInsideWhenTheSwingBeginsIsNotHit) {
    Build();
    level.StartLevel();
    RunTo(40);
    level.PutPlayer({0, 0, 0});
    RunTo(100);  // the whole first swing spent inside
    EXPECT_EQ(level.health(), 100);
}

}  // namespace
}  // namespace wobble
