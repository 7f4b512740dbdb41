// Button: an overlay element that runs its tap bindings when a press that
// began on it is released over it, while it is interactable. A button that is
// not interactable still catches presses (nothing below it gets them) but does
// nothing with them. Its Image, on the same object, is what fades and dims.
// Each tap that counts raises TapEvent before the bindings run, for whoever
// wants to hear of it (the game's button sound) without the button knowing them.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/event_list.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/tap_binding.h"

namespace wobble {

class Image;

class Button : public Component, public PointerDownReceiver, public PointerUpReceiver {
public:
    bool interactable = true;
    std::vector<TapBinding> onTap;
    EventList<Button&> TapEvent;

    void OnPointerDown(const PointerEvent& event) override;
    void OnPointerUp(const PointerEvent& event) override;

    // Runs the bindings as a tap would (if interactable); for code and tests.
    void Tap();
    Image* image() const;

private:
    int pressedFinger_ = -1;
};

}  // namespace wobble
