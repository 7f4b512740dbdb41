// How the jelly's moments sound and shake: the real player prefab dropped
// onto a floor from low and from high, pushed and pulled on the stick, and
// hurt; the sounds come from the audio system's record of plays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio_system.h"
#include "game/core/game_manager.h"
#include "game/input/camera_shake.h"
#include "game/player/player_feel.h"
#include "tests/game/player/player_feel_rig.h"

namespace wobble {
namespace {

class PlayerFeelTest : public ::testing::Test {
protected:
    void SetUp() override {
        rig.Load("", R"({"name": "Feel", "objects": [
            {"prefab": "level_managers"},
            {"prefab": "overlay"},
            {"prefab": "camera_rig"},
            {"prefab": "level_ground", "transform": {"scale": [200, 1, 6]}},
            {"prefab": "player", "transform": {"position": [0, 0.55, 0]}}]})");
        feel = rig.player->GetComponent<PlayerFeel>();
        ASSERT_NE(feel, nullptr);
        shake = rig.t.world().FindComponents<CameraShake>().empty() ? nullptr
                                                                     : rig.t.world().FindComponents<CameraShake>()[0];
        ASSERT_NE(shake, nullptr);
        rig.t.Frames(60);  // settled on the floor
    }
    AudioSystem& audio() { return rig.t.engine->audio(); }
    // Every play of `name` since the record was last cleared.
    std::vector<PlayedSound> Plays(const std::string& name) {
        std::vector<PlayedSound> out;
        for (std::size_t i = 0; i < audio().logSize(); ++i) {
            if (*audio().logEntry(i).name == name) out.push_back(audio().logEntry(i));
        }
        return out;
    }
    // Drops the body from `height` above the floor and lets it come to rest;
    // whether the camera shook on the way.
    bool Drop(float height) {
        audio().ClearLog();
        rig.Teleport({0.0f, 0.5f + height, 0.0f});
        bool shook = false;
        for (int i = 0; i < 150; ++i) {
            rig.t.Frames(1);
            shook = shook || shake->shaking();
        }
        return shook;
    }

    testing::PlayerFeelRig rig;
    PlayerFeel* feel = nullptr;
    CameraShake* shake = nullptr;
};

TEST_F(PlayerFeelTest, TheJellySquishesAsItFirstSettlesOntoTheStage) {
    // SetUp ran the first second: one soft squish, nothing else.
    std::vector<PlayedSound> lands = Plays("land");
    ASSERT_EQ(lands.size(), 1u);
    EXPECT_LT(lands[0].volume, 0.5f * feel->landSound.volume);
    EXPECT_LT(lands[0].time, 0.2);
}

TEST_F(PlayerFeelTest, ALandingIsLouderTheHarderItHits) {
    Drop(1.0f);
    std::vector<PlayedSound> low = Plays("land");
    Drop(4.5f);
    std::vector<PlayedSound> high = Plays("land");
    ASSERT_EQ(low.size(), 1u);
    ASSERT_GE(high.size(), 1u);  // a bounce may land again, softer
    EXPECT_GT(high[0].volume, low[0].volume * 1.5f);
    EXPECT_LE(high[0].volume, feel->landSound.volume + 1e-6f);
}

TEST_F(PlayerFeelTest, OnlyABigFallShakesTheCamera) {
    EXPECT_FALSE(Drop(1.0f));
    EXPECT_TRUE(Drop(4.5f));
    // The shake dies down and gives the camera back its own offset.
    rig.t.Frames(60);
    EXPECT_FALSE(shake->shaking());
    EXPECT_EQ(shake->currentOffset(), (Vec3{}));
}

TEST_F(PlayerFeelTest, AMereTouchOrARollAlongTheFloorIsSilent) {
    audio().ClearLog();
    rig.Teleport({0.0f, 0.58f, 0.0f});
    rig.t.Frames(60);
    GameManager::instance->StartGame();
    rig.Hold({1.0f, 0.0f}, 2.0f);
    EXPECT_TRUE(Plays("land").empty());
}

TEST_F(PlayerFeelTest, TheStickStretchesAndSquashesWithASoundEachTimeItCrossesOver) {
    GameManager::instance->StartGame();
    audio().ClearLog();
    rig.Hold({0.0f, 1.0f}, 0.5f);   // up: one stretch, however long it is held
    rig.Hold({0.0f, 0.0f}, 0.5f);
    rig.Hold({0.0f, -1.0f}, 0.5f);  // down: one squash
    rig.Hold({0.0f, 0.0f}, 0.5f);
    EXPECT_EQ(Plays("stretch").size(), 1u);
    EXPECT_EQ(Plays("squash").size(), 1u);
    // Waggled faster than the sounds may follow each other: fewer sounds than waggles.
    audio().ClearLog();
    for (int i = 0; i < 10; ++i) {
        rig.Hold({0.0f, 1.0f}, 2.0f / 60.0f);
        rig.Hold({0.0f, -1.0f}, 2.0f / 60.0f);
    }
    EXPECT_LT(Plays("stretch").size() + Plays("squash").size(), 10u);
    EXPECT_GE(Plays("stretch").size() + Plays("squash").size(), 1u);
}

TEST_F(PlayerFeelTest, AHitSoundsAndShakesAndTheLastHitSoundsDeath) {
    GameManager::instance->StartGame();
    audio().ClearLog();
    rig.player->TakeDamage({-2.0f, 0.5f, 0.0f}, 5.0f);
    EXPECT_EQ(Plays("hit").size(), 1u);
    EXPECT_TRUE(shake->shaking());
    rig.t.Frames(1);
    EXPECT_NE(shake->currentOffset(), (Vec3{}));
    while (GameManager::instance->isLevelActive) rig.player->TakeDamage({-2.0f, 0.5f, 0.0f}, 0.0f);
    EXPECT_EQ(Plays("death").size(), 1u);
    EXPECT_EQ(Plays("hit").size(), static_cast<std::size_t>(rig.player->skins.size()) - 2);
    // Hits outside a level are ignored, and so make no sound.
    rig.player->TakeDamage({-2.0f, 0.5f, 0.0f}, 0.0f);
    EXPECT_EQ(Plays("death").size() + Plays("hit").size(), rig.player->skins.size() - 1);
}

}  // namespace
}  // namespace wobble
