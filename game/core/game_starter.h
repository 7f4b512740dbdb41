// GameStarter: on the start element of the main menu. The first press after
// the scene started starts the level; later presses do nothing.
#pragma once

#include "engine/audio/sound_cue.h"
#include "engine/core/component.h"
#include "engine/ui/pointer_events.h"

namespace wobble {

class GameStarter : public Component, public PointerDownReceiver {
public:
    SoundCue startSound;  // authored: heard as the press starts the level

    void OnStart() override { ready = true; }
    void OnPointerDown(const PointerEvent& event) override;

    bool isReady() const { return ready; }

private:
    bool ready = false;
};

}  // namespace wobble
