// ButtonSound: the sound of a button's tap. It sits beside a Button on the
// same object and plays its cue on every tap that counts (the button's
// TapEvent, before the tap's bindings run), so the button itself knows
// nothing of sound:
//   {"type": "Button", "onTap": [...]}, {"type": "ButtonSound", "sound": {"sound": "tap", "volume": 0.6}}
#pragma once

#include "engine/audio/sound_cue.h"
#include "engine/core/component.h"

namespace wobble {

class Button;

class ButtonSound : public Component {
public:
    // --- authored ---
    SoundCue sound;  // heard on every tap that counts

    void OnCreate() override;

private:
    void OnTap(Button& button);
};

}  // namespace wobble
