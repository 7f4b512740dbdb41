// Button: an overlay element that runs its tap bindings when a press that
// began on it is released over it, while it is interactable. A button that is
// not interactable still catches presses (nothing below it gets them) but does
// nothing with them. Its Image, on the same object, is what fades and dims.
#pragma once

#include <vector>

#include "engine/audio/sound_cue.h"
#include "engine/core/component.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/tap_binding.h"

namespace wobble {

class Image;

class Button : public Component, public PointerDownReceiver, public PointerUpReceiver {
public:
    bool interactable = true;
    std::vector<TapBinding> onTap;
    SoundCue tapSound;  // heard on every tap that counts

    void OnPointerDown(const PointerEvent& event) override;
    void OnPointerUp(const PointerEvent& event) override;

    // Runs the bindings as a tap would (if interactable); for code and tests.
    void Tap();
    Image* image() const;
    int tapCount() const { return tapCount_; }

private:
    int pressedFinger_ = -1;
    int tapCount_ = 0;
};

}  // namespace wobble
