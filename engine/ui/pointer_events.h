// Press and release receivers: a component on an overlay element implements
// these to hear presses that the event dispatcher routes to that element.
#pragma once

#include "engine/math/vec2.h"

namespace wobble {

struct PointerEvent {
    int fingerId = 0;
    Vec2 position{};  // pixels, y up
};

class PointerDownReceiver {
public:
    virtual ~PointerDownReceiver() = default;
    virtual void OnPointerDown(const PointerEvent& event) = 0;
};

class PointerUpReceiver {
public:
    virtual ~PointerUpReceiver() = default;
    virtual void OnPointerUp(const PointerEvent& event) = 0;
};

}  // namespace wobble
