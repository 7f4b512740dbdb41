/*
 * Subscribes to the tap event of the button on the same object when created and hands the authored
 * cue to the audio system, staying silent when the cue is empty.
 */
#include "game/ui/button_sound.h"

#include "engine/audio/audio_system.h"
#include "engine/core/fields/component_registry.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"

namespace wobble {

WOBBLE_COMPONENT(ButtonSound) { t.Field("sound", &ButtonSound::sound); }

void ButtonSound::OnCreate() {
    if (Button* button = GetComponent<Button>()) button->TapEvent.Subscribe(this, &ButtonSound::OnTap);
}

void ButtonSound::OnTap(Button&) {
    if (sound.empty()) return;
    if (AudioSystem* audio = world().Get<AudioSystem>()) audio->Play(sound);
}

}  // namespace wobble
