// GateBarrier: a locked gate stops the jelly and says what is missing. In a
// small level: the bars stand from the start, the hint shows near them with
// the keys still to find and goes when the jelly moves away, and the last
// key takes the collider away at once. In the game's first level, played by
// fingers that roll past the key: the jelly stops at the gate, the hint asks
// for the key, and once the key is found the jelly rolls on through and wins.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/transform.h"
#include "engine/input/finger_script.h"
#include "engine/physics/collider.h"
#include "engine/physics/box_collider.h"
#include "engine/ui/panel_group.h"
#include "engine/ui/text.h"
#include "game/core/game_manager.h"
#include "game/level/finish_gate_manager.h"
#include "game/level/gate_barrier.h"
#include "game/level/key_controller.h"
#include "game/level/player_collision_signaller.h"
#include "game/player/player_controller.h"
#include "tests/game/level/level_element_rig.h"
#include "tests/game/testtools/game_levels.h"

namespace wobble {
namespace {

TEST(GateBarrierHintTest, SaysWhatIsMissing) {
    struct Case {
        int missing, needed;
        const char* says;
    };
    for (const Case& c : {Case{1, 1, "FIND THE KEY"}, Case{1, 2, "1 KEY LEFT"}, Case{1, 3, "1 KEY LEFT"}, Case{2, 2, "2 KEYS LEFT"},
                          Case{3, 3, "3 KEYS LEFT"}}) {
        EXPECT_EQ(GateBarrier::HintFor(c.missing, c.needed), c.says) << c.missing << " of " << c.needed;
    }
}

class GateBarrierTest : public ::testing::Test {
protected:
    void Build(int keys) {
        level.Build();
        gate = level.AddGate(kGateAt);
        for (int k = 0; k < keys; ++k) this->keys.push_back(level.AddKey({2.0f + 3.0f * static_cast<float>(k), 0, 0}));
        World& w = level.world();
        w.BeginBuild();
        GameObject* bars = level.Child(&gate->gameObject(), "Barrier");
        collider = bars->AddComponent<BoxCollider>();
        collider->size = {0.3f, 3.0f, 4.0f};
        GameObject* panel = w.CreateObject("Hint");
        hint = panel->AddComponent<PanelGroup>();
        text = level.Child(panel, "Label")->AddComponent<Text>();
        barrier = gate->gameObject().AddComponent<GateBarrier>();
        barrier->barrier = bars;
        barrier->hintCanvas = hint;
        barrier->hintText = text;
        w.EndBuild();
        level.Frames(2);
    }
    void Collect(int k) {
        keys[static_cast<std::size_t>(k)]->pcs->PlayerEnterEvent.Raise();
        level.Frames(1);
    }

    static constexpr Vec3 kGateAt{20, 0, 0};
    testing::LevelRig level;
    FinishGateManager* gate = nullptr;
    std::vector<KeyController*> keys;
    BoxCollider* collider = nullptr;
    PanelGroup* hint = nullptr;
    Text* text = nullptr;
    GateBarrier* barrier = nullptr;
};

TEST_F(GateBarrierTest, TheBarsStandWhileKeysAreMissingAndTheHintShowsNearThem) {
    Build(2);
    EXPECT_TRUE(barrier->standing());
    EXPECT_TRUE(collider->gameObject().activeInHierarchy());
    EXPECT_TRUE(collider->enabled);
    EXPECT_FALSE(collider->isTrigger) << "the bars stop the jelly";
    // Near the bars before the level starts: no hint yet.
    level.PutPlayer(kGateAt + Vec3{-2, 0, 0});
    level.RunSeconds(0.5f);
    EXPECT_FALSE(barrier->hintShown());
    level.StartLevel();
    level.RunSeconds(0.5f);
    EXPECT_TRUE(barrier->hintShown());
    EXPECT_FLOAT_EQ(hint->alpha, 1.0f);
    EXPECT_EQ(text->text, "2 KEYS LEFT");
    // Away from the gate the hint goes; back near it, it says the keys left now.
    level.PutPlayer(kGateAt + Vec3{-10, 0, 0});
    level.RunSeconds(0.6f);
    EXPECT_FALSE(barrier->hintShown());
    EXPECT_FLOAT_EQ(hint->alpha, 0.0f);
    Collect(0);
    EXPECT_TRUE(barrier->standing());
    EXPECT_TRUE(collider->enabled);
    level.PutPlayer(kGateAt + Vec3{-1.5f, 0, 0});
    level.RunSeconds(0.4f);
    EXPECT_TRUE(barrier->hintShown());
    EXPECT_EQ(text->text, "1 KEY LEFT");
    // The last key: the collider goes in that very frame, the bars shrink away, the hint fades.
    keys[1]->pcs->PlayerEnterEvent.Raise();
    level.Frames(1);
    EXPECT_FALSE(collider->enabled);
    EXPECT_FALSE(barrier->standing());
    level.RunSeconds(0.6f);
    EXPECT_FALSE(collider->gameObject().activeInHierarchy());
    EXPECT_FALSE(barrier->hintShown());
    EXPECT_FLOAT_EQ(hint->alpha, 0.0f);
    // And nothing brings it back.
    level.RunSeconds(1.0f);
    EXPECT_FALSE(barrier->standing());
    EXPECT_FALSE(collider->gameObject().activeInHierarchy());
}

TEST_F(GateBarrierTest, AGateWithoutKeysHasNoBars) {
    Build(0);
    level.StartLevel();
    level.PutPlayer(kGateAt + Vec3{-1, 0, 0});
    level.RunSeconds(0.5f);
    EXPECT_FALSE(barrier->standing());
    EXPECT_FALSE(collider->gameObject().activeInHierarchy());
    EXPECT_FALSE(barrier->hintShown());
}

// The first level, played by fingers that roll right, squeeze down the crack
// and roll on right past the key without stretching up to it.
TEST(GateBarrierLevelTest, TheJellyStopsAtTheLockedGateUntilTheKeyIsFound) {
    auto t = testing::MakeEngine(testing::GameDataDir(), "", 540, 960);
    std::string err;
    ASSERT_TRUE(t.engine->Boot(1, err)) << err;
    FingerScript script;
    ASSERT_TRUE(script.Parse("30 tap 0 50% 40%\n60 press 0 50% 30%\n62 move 0 80% 30%\n4.4s move 0 56% 10%\n5.6s move 0 80% 30%\n",
                             "fingers", err))
        << err;
    GateBarrier* barrier = nullptr;
    for (GateBarrier* b : t.world().FindComponents<GateBarrier>()) barrier = b;
    ASSERT_NE(barrier, nullptr) << "the finish gate prefab has no barrier";
    const float gateX = barrier->transform().position().x;
    float furthest = -1e9f;
    std::int64_t frame = 0;
    for (; frame < 60 * 20; ++frame) {
        script.Apply(frame, *t.platform);
        t.Frames(1);
        furthest = std::max(furthest, PlayerController::instance->transform().position().x);
    }
    ASSERT_TRUE(GameManager::instance->isLevelActive);
    ASSERT_EQ(FinishGateManager::instance->registeredKeys.size(), 1u) << "the fingers picked up the key";
    EXPECT_LT(furthest, gateX) << "the jelly rolled on past the locked gate";
    EXPECT_GT(furthest, gateX - 1.5f) << "the jelly never came to the gate";
    EXPECT_TRUE(barrier->hintShown());
    EXPECT_EQ(barrier->hintText->text, "FIND THE KEY");
    // The key found (wherever the jelly is), the way is open and the held finger rolls it through.
    FinishGateManager::instance->registeredKeys[0]->pcs->PlayerEnterEvent.Raise();
    for (int i = 0; i < 60 * 5 && GameManager::instance->isLevelActive; ++i, ++frame) {
        script.Apply(frame, *t.platform);
        t.Frames(1);
    }
    EXPECT_FALSE(GameManager::instance->isLevelActive);
    EXPECT_TRUE(GameManager::instance->isLevelSuccessful);
}

}  // namespace
}  // namespace wobble
