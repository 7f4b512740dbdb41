// FinishGateManager: open without keys, locked until the last key, open at
// once after it, the last key inside the gate ending the level through the
// reset triggers, and EndGame called once however often the player enters.
#include <gtest/gtest.h>

#include "engine/core/transform.h"
#include "game/core/game_manager.h"
#include "game/level/finish_gate_manager.h"
#include "tests/game/level/level_element_rig.h"

namespace wobble {
namespace {

class GateTest : public ::testing::Test {
protected:
    void Build() {
        level.Build();
        GameManager& gm = *level.rig.gm;
        gm.LevelEndedEvent.Subscribe(EventKey::Tagged(this, 1), [this] { ++ended; });
        gm.LevelSuccessEvent.Subscribe(EventKey::Tagged(this, 2), [this] { ++succeeded; });
    }
    void Step(int n = 1) { level.Frames(n, 0.02f); }  // one physics step per frame
    void Visit(Vec3 at) {
        level.PutPlayer(at);
        Step();
        level.PlayerAway();
        Step();
    }
    GameObject* Lock() { return gate->lockMesh.get(); }

    static constexpr Vec3 kGateAt{20, 0, 0};
    testing::LevelRig level;
    FinishGateManager* gate = nullptr;
    int ended = 0, succeeded = 0;
};

TEST_F(GateTest, WithoutKeysTheGateIsOpenAndTheFirstEntryDuringALevelWins) {
    Build();
    gate = level.AddGate(kGateAt);
    Step();
    EXPECT_FALSE(Lock()->activeSelf());
    EXPECT_FALSE(gate->lockedMode);
    EXPECT_TRUE(gate->canTrigger);
    // Before the level starts the entry is ignored, and the gate stays open.
    Visit(kGateAt);
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(gate->canTrigger);
    level.StartLevel();
    level.PutPlayer(kGateAt);
    Step();
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(succeeded, 1);
    EXPECT_FALSE(level.rig.gm->isLevelActive);
    EXPECT_TRUE(level.rig.gm->isLevelSuccessful);
}

TEST_F(GateTest, TwoKeysLockTheGateUntilTheSecondThenItOpensAtOnce) {
    Build();
    gate = level.AddGate(kGateAt);
    KeyController* first = level.AddKey({5, 0, 0});
    KeyController* second = level.AddKey({10, 0, 0});
    Step();  // the keys register in their start phase
    EXPECT_TRUE(gate->lockedMode);
    EXPECT_TRUE(Lock()->activeSelf());
    EXPECT_FALSE(gate->canTrigger);
    ASSERT_EQ(gate->registeredKeys.size(), 2u);
    EXPECT_EQ(gate->registeredKeys[0].get(), first);
    level.StartLevel();

    Visit(kGateAt);
    EXPECT_EQ(ended, 0);  // locked

    Visit({5, 0, 0});
    ASSERT_TRUE(first->alreadyTriggered);
    ASSERT_EQ(gate->registeredKeys.size(), 1u);
    EXPECT_EQ(gate->registeredKeys[0].get(), second);
    EXPECT_FALSE(gate->canTrigger);
    Step(10);
    EXPECT_TRUE(Lock()->activeSelf());
    EXPECT_FLOAT_EQ(Lock()->transform().localScale().x, 1.0f);  // nothing changed at the gate
    Visit(kGateAt);
    EXPECT_EQ(ended, 0);

    Visit({10, 0, 0});
    EXPECT_TRUE(gate->registeredKeys.empty());
    EXPECT_TRUE(gate->canTrigger);  // open at once, not after the shrink
    level.PutPlayer(kGateAt);
    Step();
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(succeeded, 1);
    EXPECT_GT(Lock()->transform().localScale().x, 0.5f);  // still shrinking
    Step(50);  // 1 s of shrink
    EXPECT_NEAR(Lock()->transform().localScale().x, 0.0f, 1e-5f);
    EXPECT_TRUE(Lock()->activeSelf());  // stays active at zero size
}

TEST_F(GateTest, TheLastKeyInsideTheGateEndsTheLevelInTheNextPhysicsStep) {
    Build();
    gate = level.AddGate(kGateAt, {6, 6, 6});
    KeyController* key = level.AddKey(kGateAt);
    Step();
    level.StartLevel();
    // Into the gate beside the key: the locked gate ignores the entry.
    level.PutPlayer(kGateAt + Vec3{2, 0, 0});
    Step();
    ASSERT_TRUE(gate->pcs->isPlayerInside);
    EXPECT_EQ(ended, 0);
    // Onto the key, never leaving the gate.
    level.PutPlayer(kGateAt);
    Step();
    ASSERT_TRUE(key->alreadyTriggered);
    EXPECT_FALSE(gate->pcs->isPlayerInside);  // the reset forgot the player
    EXPECT_EQ(ended, 0);
    Step();
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(succeeded, 1);
}

TEST_F(GateTest, EndGameIsCalledOnceHoweverOftenThePlayerEnters) {
    Build();
    gate = level.AddGate(kGateAt);
    Step();
    level.StartLevel();
    for (int i = 0; i < 4; ++i) Visit(kGateAt);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(gate->canTrigger);
    // A new level start in the same scene does not re-open a spent gate either.
    level.StartLevel();
    Visit(kGateAt);
    EXPECT_EQ(ended, 1);
}

}  // namespace
}  // namespace wobble
