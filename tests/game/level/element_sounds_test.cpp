// What the level's elements sound like, and when: a fan's loop lasts exactly
// the stay in its stream, a platform clunks as it reaches either end, a vent
// hisses at every puff, keys chime and only the last one opens the gate with
// its own sound, a lever clacks and its door rumbles as it starts to slide.
// The haptic pulses of the same moments obey the player's switch.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/audio/sound_clip.h"
#include "game/core/game_preferences.h"
#include "game/level/fan_obstacle_controller.h"
#include "game/level/gas_controller.h"
#include "game/level/movable_platform.h"
#include "tests/game/level/level_element_rig.h"

namespace wobble {
namespace {

class ElementSoundsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A clip the mixer can really play, so loops can be seen to stop.
        std::vector<float> tone(22050);
        for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = 0.4f * std::sin(static_cast<float>(i) * 0.07f);
        SoundClip::Create("element_test_tone", std::move(tone), 22050);
        level.Build(true);
    }
    AudioSystem& audio() { return level.rig.t.engine->audio(); }
    // Times (seconds of game time) at which `name` was played.
    std::vector<double> When(const std::string& name) {
        std::vector<double> out;
        for (std::size_t i = 0; i < audio().logSize(); ++i) {
            if (*audio().logEntry(i).name == name) out.push_back(audio().logEntry(i).time);
        }
        return out;
    }
    void Step() { level.Frames(1, 0.02f); }  // one physics step per frame

    testing::LevelRig level;
};

TEST_F(ElementSoundsTest, AFansLoopSoundsForTheStayInItsStreamAndNoLonger) {
    GameObject* obj = level.Volume("Fan", {10, 0, 0}, {4, 4, 4});
    auto* fan = obj->AddComponent<FanObstacleController>();
    fan->blowSound = SoundCue("element_test_tone");
    Step();
    EXPECT_EQ(audio().mixer().activeVoices(), 0);
    level.PutPlayer({10, 0, 0});
    for (int i = 0; i < 20; ++i) Step();
    ASSERT_EQ(audio().logSize(), 1u);
    EXPECT_TRUE(audio().logEntry(0).loop);
    EXPECT_EQ(audio().mixer().activeVoices(), 1);
    level.PlayerAway();
    for (int i = 0; i < 30; ++i) Step();  // its fade-out
    EXPECT_EQ(audio().mixer().activeVoices(), 0);
    // Back in, then the fan goes with its scene while blowing: the loop goes too.
    level.PutPlayer({10, 0, 0});
    for (int i = 0; i < 5; ++i) Step();
    EXPECT_EQ(audio().mixer().activeVoices(), 1);
    EXPECT_EQ(audio().logSize(), 2u);
    level.world().Destroy(obj);
    for (int i = 0; i < 20; ++i) Step();
    EXPECT_EQ(audio().mixer().activeVoices(), 0);
}

TEST_F(ElementSoundsTest, APlatformClunksInTheStepItReachesEitherEnd) {
    GameObject* root = level.world().CreateObject("MovingPlatform");
    GameObject* platform = level.Child(root, "Platform", {1, 2, 0});
    GameObject* end = level.Child(root, "End", {5, 2, 0});
    auto* mover = root->AddComponent<MovablePlatform>();
    mover->travelTime = 1.0f;
    mover->platform = platform;
    mover->endPoint = end;
    mover->clunkSound = SoundCue("clunk");
    Step();
    std::vector<int> clunkSteps;
    std::vector<float> x{platform->transform().position().x};  // x[s]: after step s
    for (int step = 1; step <= 260; ++step) {
        std::size_t plays = audio().totalPlayed();
        Step();
        x.push_back(platform->transform().position().x);
        if (audio().totalPlayed() > plays) clunkSteps.push_back(step);
    }
    // The ends are where the platform turns round.
    std::vector<int> endSteps;
    for (int s = 1; s + 1 < static_cast<int>(x.size()); ++s) {
        float d0 = x[static_cast<std::size_t>(s)] - x[static_cast<std::size_t>(s - 1)];
        float d1 = x[static_cast<std::size_t>(s + 1)] - x[static_cast<std::size_t>(s)];
        if (d0 * d1 < 0.0f) endSteps.push_back(s);
    }
    EXPECT_EQ(clunkSteps, (std::vector<int>{50, 100, 150, 200, 250}));
    EXPECT_EQ(clunkSteps, endSteps);
}

TEST_F(ElementSoundsTest, AVentHissesAtEveryPuff) {
    GameObject* vent = level.world().CreateObject("Vent");
    GameObject* volume = level.Child(vent, "Volume");
    auto* gas = vent->AddComponent<GasController>();
    gas->onDelay = 0.5f;
    gas->offDelay = 0.5f;
    gas->trigger = volume;
    gas->puffSound = SoundCue("gas");
    level.RunSeconds(3.2f);
    std::vector<double> puffs = When("gas");
    ASSERT_EQ(puffs.size(), 4u);  // at 0, 1, 2 and 3 s
    for (std::size_t i = 1; i < puffs.size(); ++i) EXPECT_NEAR(puffs[i] - puffs[i - 1], 1.0, 0.04);
}

TEST_F(ElementSoundsTest, EveryKeyChimesAndOnlyTheLastOneOpensTheGateWithItsSound) {
    FinishGateManager* gate = level.AddGate({40, 0, 0});
    gate->openSound = SoundCue("gate");
    KeyController* first = level.AddKey({10, 0, 0});
    KeyController* second = level.AddKey({20, 0, 0});
    first->collectSound = SoundCue("key");
    second->collectSound = SoundCue("key");
    level.StartLevel();
    Step();
    level.PutPlayer({10, 0, 0});
    Step();
    EXPECT_EQ(When("key").size(), 1u);
    EXPECT_TRUE(When("gate").empty());
    level.PutPlayer({20, 0, 0});
    Step();
    ASSERT_EQ(When("key").size(), 2u);
    ASSERT_EQ(When("gate").size(), 1u);
    EXPECT_EQ(When("gate")[0], When("key")[1]);
    // Brushing a collected key again is silent.
    level.PlayerAway();
    Step();
    level.PutPlayer({20, 0, 0});
    Step();
    EXPECT_EQ(When("key").size(), 2u);
}

TEST_F(ElementSoundsTest, ALeverClacksOnceAndItsDoorRumblesAsItStartsToSlide) {
    DoorController* door = level.AddDoor({30, 0, 0});
    door->openSound = SoundCue("door");
    LeverController* lever = level.AddLever({10, 0, 0});
    lever->pullSound = SoundCue("lever");
    level.StartLevel();
    Step();
    level.PutPlayer({10, 0, 0});
    Step();
    const double pulled = level.now();
    ASSERT_EQ(When("lever").size(), 1u);
    EXPECT_TRUE(When("door").empty());
    level.RunSeconds(2.0f);
    ASSERT_EQ(When("door").size(), 1u);
    EXPECT_NEAR(When("door")[0] - pulled, 1.5, 0.05);  // the slide waits 1.5 s
    level.PlayerAway();
    Step();
    level.PutPlayer({10, 0, 0});
    Step();
    EXPECT_EQ(When("lever").size(), 1u);
}

TEST_F(ElementSoundsTest, HapticPulsesObeyThePlayersSwitchAndSoundsDoNot) {
    KeyController* key = level.AddKey({10, 0, 0});
    key->collectSound = SoundCue("key");
    KeyController* other = level.AddKey({20, 0, 0});
    other->collectSound = SoundCue("key");
    level.AddGate({40, 0, 0});
    level.StartLevel();
    GamePreferences::Set(level.world(), PreferenceSwitch::Haptics, false);
    EXPECT_EQ(level.rig.t.settings().GetInt(GamePreferences::hapticsKey, -1), 0);
    const int pulses = level.platform().mediumPulses();
    level.PutPlayer({10, 0, 0});
    Step();
    EXPECT_EQ(level.platform().mediumPulses(), pulses);
    EXPECT_EQ(When("key").size(), 1u);
    GamePreferences::Set(level.world(), PreferenceSwitch::Haptics, true);
    level.PutPlayer({20, 0, 0});
    Step();
    EXPECT_EQ(level.platform().mediumPulses(), pulses + 1);
    EXPECT_EQ(When("key").size(), 2u);
}

}  // namespace
}  // namespace wobble
