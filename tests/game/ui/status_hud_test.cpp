// StatusHud in the game's own levels: the hearts count the health left and
// the key count the keys found out of those the gate needs, both right from
// the start; a hit pops a heart, beats the rest and flashes the screen; a key
// found pulses the count; a level without keys shows the hearts alone,
// centred; the HUD is there during play only.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/transform.h"
#include "engine/ui/image.h"
#include "engine/ui/panel_group.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_element.h"
#include "game/core/game_manager.h"
#include "game/level/finish_gate_manager.h"
#include "game/level/key_controller.h"
#include "game/level/player_collision_signaller.h"
#include "game/player/player_controller.h"
#include "game/ui/status_hud.h"
#include "tests/game/testtools/game_levels.h"
#include "tests/support/test_support.h"

namespace wobble {
namespace {

struct HudLevel {
    testing::TestEngine t;
    StatusHud* hud = nullptr;

    explicit HudLevel(int level) {
        t = testing::MakeEngine(testing::GameDataDir(), "", 540, 960);
        std::string err;
        EXPECT_TRUE(t.engine->Boot(level, err)) << err;
        t.Frames(2);
        auto huds = t.world().FindComponents<StatusHud>();
        EXPECT_EQ(huds.size(), 1u);
        if (!huds.empty()) hud = huds[0];
    }
    void Seconds(float s) { t.Frames(static_cast<int>(std::ceil(s * 60.0f))); }
    Image& Heart(int i) { return *hud->hearts[static_cast<std::size_t>(i)]->GetComponent<Image>(); }
    float HeartScale(int i) { return hud->hearts[static_cast<std::size_t>(i)]->transform().localScale().x; }
    float Alpha() { return hud->GetComponent<PanelGroup>()->alpha; }
    std::string KeysText() { return hud->keysText->text; }
    void Start() {
        Seconds(1.2f);
        GameManager::instance->StartGame();
        Seconds(1.0f);
    }
    void Hit() { PlayerController::instance->TakeDamage(PlayerController::instance->transform().position() + Vec3{-1, 0, 0}, 0.0f); }
    KeyController* Key(int i) {
        auto keys = t.world().FindComponents<KeyController>();
        return i < static_cast<int>(keys.size()) ? keys[static_cast<std::size_t>(i)] : nullptr;
    }
};

TEST(StatusHudTest, HeartsCountTheHealthLeftAndAHitPopsOneBeatsTheRestAndFlashes) {
    HudLevel l(16);
    ASSERT_NE(l.hud, nullptr);
    EXPECT_EQ(l.Alpha(), 0.0f) << "no HUD over the start screen";
    l.Start();
    EXPECT_FLOAT_EQ(l.Alpha(), 1.0f);
    ASSERT_EQ(PlayerController::instance->health, 3);
    EXPECT_EQ(l.hud->shownHealth(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(l.Heart(i).alpha(), 1.0f) << i;
    EXPECT_FLOAT_EQ(l.hud->hitFlash->alpha(), 0.0f);

    l.Hit();
    l.t.Frames(3);
    EXPECT_EQ(l.hud->shownHealth(), 2);
    EXPECT_EQ(l.hud->hitsFlashed(), 1);
    EXPECT_GT(l.hud->hitFlash->alpha(), 0.3f) << "the screen flashes";
    EXPECT_GT(l.HeartScale(2), 1.05f) << "the lost heart swells";
    EXPECT_GT(l.HeartScale(0), 1.05f) << "the ones left beat";
    l.Seconds(0.5f);
    EXPECT_FLOAT_EQ(l.Heart(2).alpha(), 0.0f) << "and is gone";
    EXPECT_FLOAT_EQ(l.Heart(0).alpha(), 1.0f);
    EXPECT_FLOAT_EQ(l.Heart(1).alpha(), 1.0f);
    EXPECT_NEAR(l.HeartScale(0), 1.0f, 1e-4f) << "the beat is over";
    EXPECT_FLOAT_EQ(l.hud->hitFlash->alpha(), 0.0f);

    // The last hit ends the level: no heart is left, and the HUD goes with the game panel.
    l.Hit();
    l.t.Frames(2);
    l.Hit();
    l.Seconds(1.0f);
    EXPECT_EQ(l.hud->shownHealth(), 0);
    EXPECT_EQ(l.hud->hitsFlashed(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(l.Heart(i).alpha(), 0.0f) << i;
    EXPECT_FLOAT_EQ(l.Alpha(), 0.0f);
}

TEST(StatusHudTest, TheKeyCountShowsTheKeysFoundOutOfThoseTheGateNeedsAndPulses) {
    HudLevel l(16);
    ASSERT_NE(l.hud, nullptr);
    ASSERT_EQ(FinishGateManager::instance->keysNeeded, 2);
    EXPECT_TRUE(l.hud->keysRow->gameObject().activeSelf());
    EXPECT_EQ(l.KeysText(), "0/2");
    l.Start();
    for (int k = 0; k < 2; ++k) {
        KeyController* key = l.Key(k);
        ASSERT_NE(key, nullptr);
        key->pcs->PlayerEnterEvent.Raise();
        l.t.Frames(3);
        EXPECT_EQ(l.KeysText(), std::to_string(k + 1) + "/2");
        EXPECT_GT(l.hud->keyIcon->transform().localScale().x, 1.05f) << "the key pulses";
        l.Seconds(0.4f);
        EXPECT_NEAR(l.hud->keyIcon->transform().localScale().x, 1.0f, 1e-4f);
    }
    EXPECT_EQ(l.hud->shownKeysFound(), 2);
    // The hearts and the keys make one row, centred on the screen.
    const UiElement& hearts = *l.hud->heartsRow;
    const UiElement& keys = *l.hud->keysRow;
    const float left = hearts.CurrentAnchoredPosition().x - 0.5f * hearts.sizeDelta.x;
    const float right = keys.CurrentAnchoredPosition().x + 0.5f * keys.sizeDelta.x;
    EXPECT_NEAR(left + right, 0.0f, 0.5f);
    EXPECT_GT(keys.CurrentAnchoredPosition().x - 0.5f * keys.sizeDelta.x, hearts.CurrentAnchoredPosition().x + 0.5f * hearts.sizeDelta.x);
}

TEST(StatusHudTest, ALevelWithoutKeysShowsTheHeartsAloneInTheMiddle) {
    HudLevel l(18);
    ASSERT_NE(l.hud, nullptr);
    ASSERT_EQ(FinishGateManager::instance->keysNeeded, 0);
    EXPECT_FALSE(l.hud->keysRow->gameObject().activeSelf());
    EXPECT_NEAR(l.hud->heartsRow->CurrentAnchoredPosition().x, 0.0f, 1e-3f);
    EXPECT_EQ(l.hud->shownHealth(), 3);
}

// Every level of the game has the HUD, and it reads the level's own gate.
TEST(StatusHudTest, EveryLevelShowsItsHealthAndItsGatesKeys) {
    for (int level = 1; level < testing::GameSceneCount(); ++level) {
        HudLevel l(level);
        ASSERT_NE(l.hud, nullptr) << "level " << level;
        EXPECT_EQ(l.hud->shownHealth(), PlayerController::instance->health) << "level " << level;
        const int needed = FinishGateManager::instance->keysNeeded;
        EXPECT_EQ(l.hud->shownKeysNeeded(), needed) << "level " << level;
        EXPECT_EQ(l.hud->keysRow->gameObject().activeSelf(), needed > 0) << "level " << level;
        if (needed > 0) {
            EXPECT_EQ(l.KeysText(), "0/" + std::to_string(needed)) << "level " << level;
        }
    }
}

}  // namespace
}  // namespace wobble
