// LevelRoute: the way through a level, authored next to the level's layout,
// as an ordered list of steps for the route bot (`wobble --autoplay` and the
// tests that prove every level can be won). A step walks the jelly to a point
// (steering the stick sideways until it is there), holds the stick in one
// direction for a while, lets go, or waits for a moving piece of the level
// (a hammer, spikes, a platform) to come to a place, as a player watches for
// the moment to go. `clearTime` is the designer's own time for the level.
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
    // the stick `stick.y` upward while walking. With `stop` the walk brakes to
    // come to rest there (within `tolerance`), as before a hazard.
    // "hold": hold the stick at `stick` for `seconds`. "release": let go for `seconds`.
    // "wait": hold the stick at `stick` until the level object `object` ("Name"
    // or "Name/Child/...") comes within `within` of `target` (world units, per
    // axis; an axis of 0 is not looked at). With `arrive` it must be seen
    // outside first, so the wait ends on the moment it gets there. A wait with
    // no object holds the jelly still for `seconds`.
    // "ride": as "wait", while steering to stay on `object` `offset` units
    // along x from its centre: riding a moving platform to the end of its trip.
    std::string action = "walk";
    Vec3 target{};
    Vec2 stick{};
    float tolerance = 0.5f;
    bool checkY = false;
    bool stop = false;
    float seconds = 0.0f;
    std::string object;
    Vec3 within{};
    float offset = 0.0f;
    bool arrive = true;
    // A walk or wait that takes longer than this gives up on the route (the bot is stuck).
    float timeout = 30.0f;
};

class LevelRoute : public Component {
public:
    std::vector<RouteStep> steps;
    // Seconds from the level's start to the gate that the route is meant to
    // take; the bot must win within half as long again.
    float clearTime = 0.0f;
};

}  // namespace wobble
