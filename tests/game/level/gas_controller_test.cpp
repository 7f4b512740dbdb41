// GasController: the vent's volume hurts during the start wait, puffs with its
// effect, and is parked 10 units along z (no damage) during each pause.
#include <gtest/gtest.h>

#include "engine/core/transform.h"
#include "engine/render/particle_effect.h"
#include "game/level/base_trap.h"
#include "game/level/gas_controller.h"
#include "tests/game/level/level_element_rig.h"

namespace wobble {
namespace {

class GasTest : public ::testing::Test {
protected:
    void Build() {
        level.Build();
        GameObject* vent = level.world().CreateObject("Vent");
        vent->transform().SetPosition({0, 0, 0});
        GameObject* effectObject = level.Child(vent, "Gas");
        effect = effectObject->AddComponent<ParticleEffect>();
        effect->looping = true;
        effect->rate = 10.0f;
        trigger = level.Volume("GasVolume", kWorking, {2, 2, 2});
        trigger->transform().SetParent(&vent->transform(), true);
        trigger->AddComponent<BaseTrap>();
        gas = vent->AddComponent<GasController>();
        gas->startDelay = 2.0f;
        gas->onDelay = 1.0f;
        gas->offDelay = 1.5f;
        gas->gasEffect = effect;
        gas->trigger = trigger;
    }
    Vec3 TriggerAt() const { return trigger->transform().position(); }

    static constexpr Vec3 kWorking{1, 1, 0};
    testing::LevelRig level;
    ParticleEffect* effect = nullptr;
    GameObject* trigger = nullptr;
    GasController* gas = nullptr;
};

TEST_F(GasTest, TheVolumeHurtsDuringTheStartWaitAndIsParkedInEachPause) {
    Build();
    testing::PlaySpy plays(*effect);
    level.StartLevel();
    level.PutPlayer(kWorking);
    level.RunSeconds(1.95f);
    // Still in place and not puffing yet, but it hurt: at the first step and one second later.
    EXPECT_EQ(TriggerAt(), kWorking);
    EXPECT_FALSE(effect->isEmitting());
    EXPECT_EQ(level.health(), 98);

    level.RunSeconds(0.2f);  // 2.15 s: on
    EXPECT_TRUE(effect->isEmitting());
    EXPECT_EQ(TriggerAt(), kWorking);
    EXPECT_EQ(level.health(), 97);  // the hit at 2 s

    level.RunSeconds(1.0f);  // 3.15 s: off, parked 10 along z
    EXPECT_FALSE(effect->isEmitting());
    EXPECT_EQ(TriggerAt(), (Vec3{1, 1, 10}));
    int parked = level.health();
    level.RunSeconds(1.2f);  // 4.35 s: still off, no damage
    EXPECT_EQ(level.health(), parked);
    EXPECT_FALSE(trigger->GetComponent<PlayerCollisionSignaller>()->isPlayerInside);

    level.RunSeconds(0.3f);  // 4.65 s: on again, back in place, a fresh enter hits at once
    EXPECT_TRUE(effect->isEmitting());
    EXPECT_EQ(TriggerAt(), kWorking);
    EXPECT_EQ(level.health(), parked - 1);
    EXPECT_EQ(plays.count, 2);
}

}  // namespace
}  // namespace wobble
