// The way the game shows a key reaching the gate, on the real key and gate
// prefabs: a copy of the key flies to the lock and the lock pulses as it
// arrives; the last key makes the whole gate flash at once, through the
// material overriders that the gate prefab binds to its events.
#include <gtest/gtest.h>

#include <string>

#include "game/level/finish_gate_manager.h"
#include "game/level/key_controller.h"
#include "game/render/tarvo_material_overrider.h"
#include "tests/game/player/player_feel_rig.h"

namespace wobble {
namespace {

class GateFeedbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        rig.Load("", R"({"name": "Gate", "objects": [
            {"prefab": "level_managers"},
            {"prefab": "overlay"},
            {"prefab": "camera_rig"},
            {"prefab": "level_ground", "transform": {"position": [10, 0, 0], "scale": [40, 1, 6]}},
            {"prefab": "player", "transform": {"position": [0, 0.55, 0]}},
            {"prefab": "element_key", "name": "KeyA", "transform": {"position": [4, 0.9, 0]}},
            {"prefab": "element_key", "name": "KeyB", "transform": {"position": [8, 0.9, 0]}},
            {"prefab": "element_finish_gate", "transform": {"position": [20, 0, 0]}}]})");
        rig.t.Frames(30);
        gate = FinishGateManager::instance.get();
        ASSERT_NE(gate, nullptr);
        GameObject* g = &gate->gameObject();
        post = g->transform().Find("PostFront")->gameObject().GetComponent<TarvoMaterialOverrider>();
        lock = g->transform().Find("Lock/LockBody")->gameObject().GetComponent<TarvoMaterialOverrider>();
        ASSERT_NE(post, nullptr);
        ASSERT_NE(lock, nullptr);
    }
    // Puts the jelly on a key until a physics step has collected it.
    void Collect(Vec3 at) {
        const std::size_t before = gate->registeredKeys.size();
        for (int i = 0; i < 5 && gate->registeredKeys.size() == before; ++i) {
            rig.Teleport(at);
            rig.t.Frames(1);
        }
    }
    // A flying copy of a key: a root object named like the key's mesh.
    GameObject* Flying() {
        for (GameObject* r : rig.t.world().roots()) {
            if (r->name == "KeyMesh") return r;
        }
        return nullptr;
    }

    testing::PlayerFeelRig rig;
    FinishGateManager* gate = nullptr;
    TarvoMaterialOverrider* post = nullptr;
    TarvoMaterialOverrider* lock = nullptr;
};

TEST_F(GateFeedbackTest, EachKeyFliesToTheLockWhichPulsesAsItArrives) {
    Collect({4, 0.9f, 0});
    ASSERT_EQ(gate->registeredKeys.size(), 1u);
    GameObject* copy = Flying();
    ASSERT_NE(copy, nullptr);
    const Vec3 lockAt = gate->lockMesh->transform().position();
    const float startDistance = (copy->transform().position() - lockAt).Magnitude();
    EXPECT_EQ(lock->GetPulse(), 0.0f);
    // Halfway it is high above the line between key and lock, and nearer the lock.
    rig.t.Frames(27);
    ASSERT_EQ(Flying(), copy);
    EXPECT_GT(copy->transform().position().y, lockAt.y + 1.0f);
    EXPECT_LT((copy->transform().position() - lockAt).Magnitude(), startDistance);
    EXPECT_EQ(post->GetPulse(), 0.0f);  // the gate stays shut: one key is still out
    // It lands on the lock, goes, and the lock flashes.
    bool pulsed = false;
    for (int i = 0; i < 40 && !pulsed; ++i) {
        rig.t.Frames(1);
        pulsed = lock->GetPulse() > 0.5f;
    }
    EXPECT_TRUE(pulsed);
    EXPECT_EQ(Flying(), nullptr);
    EXPECT_EQ(post->GetPulse(), 0.0f);
}

TEST_F(GateFeedbackTest, TheLastKeyMakesTheGateFlashAtOnce) {
    Collect({4, 0.9f, 0});
    rig.t.Frames(80);
    EXPECT_EQ(post->GetPulse(), 0.0f);
    Collect({8, 0.9f, 0});
    ASSERT_TRUE(gate->registeredKeys.empty());
    EXPECT_EQ(post->GetPulse(), 1.0f);
    // On and off a few times, then back to its own look.
    int changes = 0;
    float last = post->GetPulse();
    for (int i = 0; i < 90; ++i) {
        rig.t.Frames(1);
        if (post->GetPulse() != last) ++changes;
        last = post->GetPulse();
    }
    EXPECT_GE(changes, 5);
    EXPECT_EQ(post->GetPulse(), 0.0f);
}

}  // namespace
}  // namespace wobble
