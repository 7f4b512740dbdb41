// LevelRoute: the way through a level, authored next to the level's layout,
// as an ordered list of steps for the route bot (`wobble --autoplay` and the
// tests that prove every level can be won). A step either walks the jelly to
// a point (steering the stick sideways until it is there) or holds the stick
// in one direction for a while.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/vec2.h"
#include "engine/math/vec3.h"

namespace wobble {

struct RouteStep {
    using AuthoredRecord = void;
    // "walk": steer towards `target` until within `tolerance` of it on x, or
    // past it (and, when `checkY`, no lower than `tolerance` below it), giving
    // the stick `stick.y` upward while walking.
    // "hold": hold the stick at `stick` for `seconds`. "release": let go for `seconds`.
    std::string action = "walk";
    Vec3 target{};
    Vec2 stick{};
    float tolerance = 0.5f;
    bool checkY = false;
    float seconds = 0.0f;
    // A walk that takes longer than this gives up on the route (the bot is stuck).
    float timeout = 30.0f;
};

class LevelRoute : public Component {
public:
    std::vector<RouteStep> steps;
};

}  // namespace wobble
