// SettingsToggle: one switch of the settings panel (sound, music, haptics or ghosts).
// It shows the stored value as a sliding knob on a coloured track; Flip, bound
// to the row's button, turns the switch and keeps the new value in the
// settings store (through GamePreferences, so it is heard and felt at once).
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/rgba.h"
#include "game/core/game_preferences.h"

namespace wobble {

class Image;
class UiElement;

class SettingsToggle : public Component {
public:
    // --- authored ---
    PreferenceSwitch setting = PreferenceSwitch::Sound;
    Ref<Image> track;           // coloured by the state
    Ref<UiElement> knob;        // slides to the track's right end when on
    Rgba onColor{0.35f, 0.8f, 0.3f, 1.0f};
    Rgba offColor{0.55f, 0.56f, 0.62f, 1.0f};
    float knobTravel = 28.0f;   // overlay pixels from the track's middle to either end

    void OnStart() override;
    void OnLateUpdate() override;

    // Turns the switch (the row's tap).
    void Flip();
    bool isOn() const { return on_; }

private:
    void ShowState(bool snap);

    bool on_ = true;
    float knobX_ = 0.0f;  // where the knob is drawn now, from the track's middle
};

}  // namespace wobble
