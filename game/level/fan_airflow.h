// FanAirflow: makes a fan's wind visible. It sits on a child of the fan
// beside a ParticleEffect and, at start, fits that effect to the fan's volume
// (each level sizes it): streaks rise from the volume's floor across its
// width and fade out at its top, at the speed of the wind, for as long as the
// level runs. A tilted fan tilts its column, since the streaks move along the
// fan's own up axis.
#pragma once

#include "engine/core/component.h"

namespace wobble {

class FanAirflow : public Component {
public:
    // --- authored ---
    float speed = 5.0f;    // units/s the streaks rise
    float density = 2.5f;  // streaks a second for each unit of the column's width

    void OnStart() override;
};

}  // namespace wobble
