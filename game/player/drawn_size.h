// The jelly's size as the player sees it: the world box of its skin (the
// appearance stage shown now) along x and y, in metres, skinned from the
// drawn particles; without a skin, its particles' box and a particle's
// diameter. For reports and proofs (the headless summary line, the tests that
// keep it a jelly); game logic never reads it.
//
//   Vec2 size = JellyDrawnSize(*PlayerController::instance);
//   Vec2 rest = JellyRestSize(*PlayerController::instance);   // the same box for its rest shape
#pragma once

#include "engine/math/vec2.h"

namespace wobble {

class PlayerController;

Vec2 JellyDrawnSize(PlayerController& player);
Vec2 JellyRestSize(PlayerController& player);

}  // namespace wobble
