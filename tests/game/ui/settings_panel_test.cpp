// The settings panel of the start screen, through the overlay as a player
// taps it: the gear opens it over the start area, each row flips its switch
// and keeps it in the settings store, the switches hold from the next launch
// on, and tapping beside the card or its close button puts it away.
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/audio_system.h"
#include "game/core/game_preferences.h"
#include "game/ui/settings_toggle.h"
#include "tests/game/ui/overlay_rig.h"

namespace wobble {
namespace {

class SettingsPanelTest : public ::testing::Test {
protected:
    void Boot(const std::string& settings = "") {
        rig.Write(2);
        rig.Boot(1, settings);
        rig.Seconds(1.2f);  // the screen has uncovered
    }
    PanelGroup& Panel() { return *rig.At("MainMenuPanel/SettingsPanel").GetComponent<PanelGroup>(); }
    GameObject& Row(const std::string& name) { return rig.At("MainMenuPanel/SettingsPanel/Card/" + name + "Row"); }
    SettingsToggle& Toggle(const std::string& name) { return *Row(name).GetComponent<SettingsToggle>(); }
    void Open() {
        rig.Tap(rig.At("MainMenuPanel/SettingsButton"));
        rig.Seconds(0.5f);
    }
    AudioSystem& audio() { return rig.t.engine->audio(); }
    Platform& platform() { return *rig.t.platform; }

    testing::OverlayRig rig;
};

TEST_F(SettingsPanelTest, TheGearOpensThePanelOverTheStartAreaAndTheLevelWaits) {
    Boot();
    EXPECT_EQ(Panel().alpha, 0.0f);
    EXPECT_FALSE(Panel().receivesPresses);
    Open();
    EXPECT_EQ(Panel().alpha, 1.0f);
    EXPECT_TRUE(Panel().receivesPresses);
    EXPECT_FALSE(rig.gm().isLevelActive);  // the tap on the gear did not start the level
    // A tap on the card between the rows changes nothing, and starts nothing.
    GameObject& card = rig.At("MainMenuPanel/SettingsPanel/Card");
    Vec2 title = testing::OverlayRig::Centre(rig.At("MainMenuPanel/SettingsPanel/Card/Title"));
    rig.TapAt(title);
    EXPECT_FALSE(rig.gm().isLevelActive);
    EXPECT_TRUE(Toggle("Sound").isOn());
    // Beside the card: the panel goes, and the next tap starts the level.
    Vec2 below = testing::OverlayRig::Centre(card) - Vec2{0.0f, card.GetComponent<UiElement>()->size().y * 0.5f + 60.0f};
    rig.TapAt(below);
    rig.Seconds(0.5f);
    EXPECT_EQ(Panel().alpha, 0.0f);
    EXPECT_FALSE(rig.gm().isLevelActive);
    rig.TapAt(below);
    EXPECT_TRUE(rig.gm().isLevelActive);
}

TEST_F(SettingsPanelTest, EachRowFlipsItsSwitchWhichIsKeptAndAppliedAtOnce) {
    Boot();
    Open();
    ASSERT_TRUE(audio().soundEnabled());
    rig.Tap(Row("Sound"));
    EXPECT_FALSE(Toggle("Sound").isOn());
    EXPECT_EQ(rig.store().GetInt(GamePreferences::soundKey, -1), 0);
    EXPECT_FALSE(audio().soundEnabled());
    EXPECT_TRUE(audio().musicEnabled());
    rig.Tap(Row("Music"));
    EXPECT_EQ(rig.store().GetInt(GamePreferences::musicKey, -1), 0);
    EXPECT_FALSE(audio().musicEnabled());
    rig.Tap(Row("Haptics"));
    EXPECT_EQ(rig.store().GetInt(GamePreferences::hapticsKey, -1), 0);
    EXPECT_FALSE(platform().hapticsEnabled());
    // The knob slides to the off end; the track takes the off colour.
    rig.Seconds(0.5f);
    SettingsToggle& sound = Toggle("Sound");
    EXPECT_NEAR(sound.knob->CurrentAnchoredPosition().x, -sound.knobTravel, 1e-3f);
    EXPECT_EQ(sound.track->color.r, sound.offColor.r);
    // And back on.
    rig.Tap(Row("Sound"));
    EXPECT_TRUE(audio().soundEnabled());
    EXPECT_EQ(rig.store().GetInt(GamePreferences::soundKey, -1), 1);
    rig.Seconds(0.5f);
    EXPECT_NEAR(sound.knob->CurrentAnchoredPosition().x, sound.knobTravel, 1e-3f);
    // Closed with its button.
    rig.Tap(rig.At("MainMenuPanel/SettingsPanel/Card/CloseButton"));
    rig.Seconds(0.5f);
    EXPECT_EQ(Panel().alpha, 0.0f);
}

TEST_F(SettingsPanelTest, StoredSwitchesHoldFromLaunchAndShowOnThePanel) {
    Boot(R"({"t_soundOn": 0, "t_musicOn": 1, "t_hapticsOn": 0})");
    EXPECT_FALSE(audio().soundEnabled());
    EXPECT_TRUE(audio().musicEnabled());
    EXPECT_FALSE(platform().hapticsEnabled());
    EXPECT_FALSE(Toggle("Sound").isOn());
    EXPECT_TRUE(Toggle("Music").isOn());
    EXPECT_FALSE(Toggle("Haptics").isOn());
    EXPECT_NEAR(Toggle("Sound").knob->CurrentAnchoredPosition().x, -Toggle("Sound").knobTravel, 1e-3f);
    // A value of another kind under a key reads as on.
    Boot(R"({"t_soundOn": "off", "t_musicOn": 0.0})");
    EXPECT_TRUE(audio().soundEnabled());
    EXPECT_TRUE(audio().musicEnabled());
}

}  // namespace
}  // namespace wobble
