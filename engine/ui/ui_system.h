// The overlay's event dispatcher and layout keeper. Once a frame, Dispatch
// re-lays the overlay out if the screen size changed, then turns the fingers
// that went down this frame into presses on the topmost press target whose
// panel groups allow presses, and the fingers that went up into releases on
// whatever received their press. "Topmost" is drawing order: later siblings
// over earlier ones, children over their parents, overlays of a higher sort
// order over lower ones, and otherwise later top objects over earlier ones. A press goes to the nearest object at or above the hit element
// that has press receivers (all of that object's receivers hear it).
#pragma once

#include <vector>

#include "engine/core/ref.h"
#include "engine/math/vec2.h"
#include "engine/ui/overlay_scaler.h"

namespace wobble {

class World;
class Component;
class Platform;
class GameObject;
class Graphic;
class UiElement;
class EventDispatcher;

class UiSystem {
public:
    void Dispatch(World& world, const Platform& platform);

    // The element that a press at this pixel would hit, or null.
    Graphic* PressTargetAt(World& world, Vec2 screen) const;
    // Lays every overlay tree out for the screen size (first time or after a change).
    void Layout(World& world, Vec2 screenSize);

    // Dispatchers announce themselves at create; destroyed ones drop out by themselves.
    void RegisterDispatcher(EventDispatcher& dispatcher);
    bool HasActiveDispatcher() const;

private:
    struct Press {
        int finger = 0;
        Ref<GameObject> downObject;  // received the press
        Ref<GameObject> upObject;    // will receive the release
    };
    void HandleDown(World& world, int finger, Vec2 position);
    void HandleUp(int finger, Vec2 position);

    std::vector<Press> presses_;
    std::vector<Ref<EventDispatcher>> dispatchers_;
    std::vector<Component*> receivers_;
    mutable OverlayOrder order_;  // the top objects in drawing order
    Vec2 screen_{};
};

}  // namespace wobble
