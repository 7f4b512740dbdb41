// BaseTrap: one hit a second while the player is inside its volume, the
// push-back away from the trap's origin, and the stamp that leaving keeps.
#include <gtest/gtest.h>

#include <vector>

#include "game/level/base_trap.h"
#include "game/level/player_collision_signaller.h"
#include "tests/game/player/player_test_rig.h"

namespace wobble {
namespace {

using testing::ExpectVecNear;
using testing::PlayerRig;
using testing::ReadApplied;
using testing::RigOptions;

class BaseTrapTest : public ::testing::Test {
protected:
    void SetUp() override {
        RigOptions o;
        o.health = 20;
        o.stages = 21;
        rig.Build(o);
        Vec3 p = rig.playerObject->transform().position();
        BoxCollider* box = rig.AddBox("Spikes", p + Vec3{-2, 3, 0}, {6, 8, 2}, true, false);
        pcs = box->gameObject().AddComponent<PlayerCollisionSignaller>();
        trap = box->gameObject().AddComponent<BaseTrap>();
        trap->pushBackForce = 4.0f;
    }
    // One frame update of the trap at game time t, with the player inside or not.
    bool FrameAt(float t, bool inside) {
        rig.t.world().time().time = t;
        pcs->isPlayerInside = inside;
        int before = rig.player->health;
        trap->OnUpdate();
        return rig.player->health < before;
    }
    PlayerRig rig;
    PlayerCollisionSignaller* pcs = nullptr;
    BaseTrap* trap = nullptr;
};

TEST_F(BaseTrapTest, FindsItsSignallerAtCreate) { EXPECT_EQ(trap->pcs.get(), pcs); }

TEST_F(BaseTrapTest, AStayFromTenToThirteenAndAHalfHitsFourTimes) {
    rig.gm->StartGame();
    std::vector<float> hits;
    for (float t = 10.0f; t <= 13.5f; t += 0.25f) {
        if (FrameAt(t, true)) hits.push_back(t);
    }
    EXPECT_EQ(hits, (std::vector<float>{10.0f, 11.0f, 12.0f, 13.0f}));
    EXPECT_FLOAT_EQ(trap->nextDamageTimestamp, 14.0f);
    EXPECT_EQ(rig.player->health, 16);
}

TEST_F(BaseTrapTest, LeavingDoesNotClearTheStamp) {
    rig.gm->StartGame();
    std::vector<float> hits;
    for (float t = 10.0f; t <= 11.5f; t += 0.125f) {
        bool inside = !(t >= 10.25f && t < 10.5f);
        if (FrameAt(t, inside)) hits.push_back(t);
    }
    EXPECT_EQ(hits, (std::vector<float>{10.0f, 11.0f}));
}

TEST_F(BaseTrapTest, NothingHappensWhileThePlayerIsOutside) {
    rig.gm->StartGame();
    for (float t = 1.0f; t < 4.0f; t += 0.5f) EXPECT_FALSE(FrameAt(t, false));
    EXPECT_EQ(trap->nextDamageTimestamp, 0.0f);
    EXPECT_TRUE(FrameAt(4.0f, true));
}

TEST_F(BaseTrapTest, TheStampIsSpentEvenWhenNoLevelIsRunning) {
    EXPECT_FALSE(FrameAt(5.0f, true));  // TakeDamage ignores it
    EXPECT_FLOAT_EQ(trap->nextDamageTimestamp, 6.0f);
    rig.gm->StartGame();
    EXPECT_FALSE(FrameAt(5.5f, true));
    EXPECT_TRUE(FrameAt(6.0f, true));
}

TEST_F(BaseTrapTest, PushesHorizontallyAwayFromTheTrapOrigin) {
    rig.gm->StartGame();
    rig.ClearForces();
    ASSERT_TRUE(FrameAt(1.0f, true));
    // The trap sits 2 to the left of the player (and higher): push along +x.
    ExpectVecNear(ReadApplied(*rig.body).acceleration, {4, 0, 0}, 1e-3f, "push");
    trap->pushBackForce = 0.0f;
    rig.ClearForces();
    ASSERT_TRUE(FrameAt(2.0f, true));  // no push, still a hit
    ExpectVecNear(ReadApplied(*rig.body).acceleration, {}, 1e-6f, "no push");
}

TEST_F(BaseTrapTest, APlayerStandingInTheVolumeIsHitOnceASecond) {
    rig.gm->StartGame();
    rig.solver->gravity = Vec3{};  // keep the body inside the volume
    int health = rig.player->health;
    rig.t.Frames(150);  // 2.5 s at 60 frames a second
    EXPECT_TRUE(pcs->isPlayerInside);
    EXPECT_EQ(rig.player->health, health - 3);
    EXPECT_EQ(rig.t.platform->heavyPulses(), 3);
}

}  // namespace
}  // namespace wobble
