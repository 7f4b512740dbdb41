// TouchData and TouchState: what the touch events carry. Positions are in
// normalised screen units: pixels divided by the screen width on both axes,
// so one unit is a screen width either way (z is always 0).
#pragma once

#include <cstdint>

#include "engine/math/vec3.h"

namespace wobble {

enum class TouchState : std::int32_t { Start = 0, Continue = 1, End = 2, None = 3 };

struct TouchData {
    Vec3 initialPos{};     // where the press began
    Vec3 currentPos{};     // where the finger is now
    Vec3 absoluteDelta{};  // currentPos - initialPos
    Vec3 frameDelta{};     // currentPos - the trailing position
};

}  // namespace wobble
