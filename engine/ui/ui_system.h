// The overlay's event dispatcher: turns the fingers that went down or up this
// frame into press and release events on the topmost press target.
#pragma once

namespace wobble {

class World;
class Platform;

class UiSystem {
public:
    void Dispatch(World& world, const Platform& platform);
};

}  // namespace wobble
