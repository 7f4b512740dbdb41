// EventDispatcher: the marker of a scene's overlay input. While at least one
// active dispatcher is in the loaded scenes, the UI system routes presses and
// releases; with none, the overlay ignores fingers.
#pragma once

#include "engine/core/component.h"

namespace wobble {

class EventDispatcher : public Component {
public:
    void OnCreate() override;
};

}  // namespace wobble
