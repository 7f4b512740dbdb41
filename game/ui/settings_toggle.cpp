/*
 * Keeps a stored on/off preference and its picture in step. OnStart reads the value and puts the
 * knob straight in place; Flip inverts it, stores it and recolours the track at once, leaving
 * OnLateUpdate to slide the knob to the end that `on_` selects.
 */
#include "game/ui/settings_toggle.h"

#include <cmath>

#include "engine/core/fields/component_registry.h"
#include "engine/core/world.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_element.h"
#include "game/util/tarvo_utilities.h"

namespace wobble {

WOBBLE_ENUM(PreferenceSwitch, {"Sound", 0}, {"Music", 1}, {"Haptics", 2}, {"Ghost", 3});

WOBBLE_COMPONENT(SettingsToggle) {
    t.Field("setting", &SettingsToggle::setting);
    t.Field("track", &SettingsToggle::track);
    t.Field("knob", &SettingsToggle::knob);
    t.Field("onColor", &SettingsToggle::onColor);
    t.Field("offColor", &SettingsToggle::offColor);
    t.Field("knobTravel", &SettingsToggle::knobTravel);
    t.Operation("Flip", &SettingsToggle::Flip);
}

namespace {

// How fast the knob slides to its end, per second (Decay's rate).
constexpr float kKnobRate = 18.0f;

}  // namespace

void SettingsToggle::OnStart() {
    on_ = GamePreferences::Get(world(), setting);
    ShowState(true);
}

void SettingsToggle::Flip() {
    on_ = !on_;
    GamePreferences::Set(world(), setting, on_);
    ShowState(false);
}

void SettingsToggle::ShowState(bool snap) {
    // The track's own alpha is kept, so a fade running on it is not undone.
    if (track) track->color = Rgba{on_ ? onColor.r : offColor.r, on_ ? onColor.g : offColor.g,
                                   on_ ? onColor.b : offColor.b, track->color.a};
    // Without the snap knobX_ stays as it is, so a flip in mid-slide turns back from where the
    // knob is.
    if (snap) {
        knobX_ = on_ ? knobTravel : -knobTravel;
        if (knob) knob->SetAnchoredPosition({knobX_, knob->CurrentAnchoredPosition().y});
    }
}

void SettingsToggle::OnLateUpdate() {
    if (!knob) return;
    const float goal = on_ ? knobTravel : -knobTravel;
    if (knobX_ == goal) return;
    // Unscaled time keeps the knob sliding while game time is frozen.
    knobX_ = TarvoUtilities::Decay(knobX_, goal, kKnobRate, world().time().unscaledDeltaTime);
    // A decay closes in without quite arriving, so the last quarter pixel is jumped; the early
    // return above then ends the work.
    if (std::fabs(knobX_ - goal) < 0.25f) knobX_ = goal;
    knob->SetAnchoredPosition({knobX_, knob->CurrentAnchoredPosition().y});
}

}  // namespace wobble
