// GameStarter: on the start element of the main menu. The first press after
// the scene started starts the level; later presses do nothing.
#pragma once

#include "engine/core/component.h"
#include "engine/ui/pointer_events.h"

namespace wobble {

class GameStarter : public Component, public PointerDownReceiver {
public:
    void OnStart() override { ready = true; }
    void OnPointerDown(const PointerEvent& event) override;

    bool isReady() const { return ready; }

private:
    bool ready = false;
};

}  // namespace wobble
