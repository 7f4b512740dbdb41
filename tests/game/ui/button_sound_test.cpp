// A button's tap sound: heard once on every tap that counts and never for a
// tap that does not count; and through the game's own overlay, as a player
// taps the gear.
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/audio_system.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "game/ui/button_sound.h"
#include "tests/game/ui/overlay_rig.h"

namespace wobble {
namespace {

std::string Sounds(const AudioSystem& audio) {
    std::string s;
    for (std::size_t i = 0; i < audio.logSize(); ++i) s += (s.empty() ? "" : " ") + *audio.logEntry(i).name;
    return s;
}

struct ButtonFixture {
    ButtonFixture() {
        world.Provide<AudioSystem>(&audio);
        world.BeginBuild();
        GameObject* o = world.CreateObject("Button");
        button = o->AddComponent<Button>();
        sound = o->AddComponent<ButtonSound>();
        sound->sound = SoundCue("tap", 0.6f);
        world.EndBuild();
    }
    AudioSystem audio;
    World world;
    Button* button = nullptr;
    ButtonSound* sound = nullptr;
};

TEST(ButtonSoundTest, EachTapThatCountsSoundsOnceAndOthersAreSilent) {
    ButtonFixture f;
    f.button->Tap();
    f.button->Tap();
    EXPECT_EQ(Sounds(f.audio), "tap tap");
    EXPECT_FLOAT_EQ(f.audio.logEntry(0).volume, 0.6f);
    f.button->interactable = false;
    f.button->Tap();
    EXPECT_EQ(Sounds(f.audio), "tap tap");
    // A sound left empty is silence.
    f.button->interactable = true;
    f.sound->sound = SoundCue();
    f.button->Tap();
    EXPECT_EQ(Sounds(f.audio), "tap tap");
}

TEST(ButtonSoundTest, TheOverlaysGearSoundsItsTap) {
    testing::OverlayRig rig;
    rig.Write(2);
    rig.Boot(1);
    rig.Seconds(1.2f);  // the screen has uncovered
    AudioSystem& audio = rig.t.engine->audio();
    audio.ClearLog();
    rig.Tap(rig.At("MainMenuPanel/SettingsButton"));
    EXPECT_EQ(Sounds(audio), "tap");
}

}  // namespace
}  // namespace wobble
