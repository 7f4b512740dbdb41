// TouchSurface: on the full-screen overlay element under the buttons; passes
// its presses and releases to the InputManager.
#pragma once

#include "engine/core/component.h"
#include "engine/ui/pointer_events.h"

namespace wobble {

class TouchSurface : public Component, public PointerDownReceiver, public PointerUpReceiver {
public:
    void OnPointerDown(const PointerEvent& event) override;
    void OnPointerUp(const PointerEvent& event) override;
};

}  // namespace wobble
