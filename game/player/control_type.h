// ControlType: which movement the player's physics step runs. Regular on
// ordinary ground, Tube while touching a tube, Sticky while held by a sticky
// surface, None while flying a jump or after death.
#pragma once

namespace wobble {

enum class ControlType : int { Regular = 0, Tube = 1, Sticky = 2, None = 3 };

}  // namespace wobble
