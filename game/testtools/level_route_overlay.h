// The editor's overlay of a level's route for the route bot: each walk step's
// target with its tolerance, joined in order, and the hold and release steps
// as marks where they happen (a hold's stick direction as an arrow).
#pragma once

#include "engine/math/rgba.h"

namespace wobble {

class DebugDraw;
class World;

namespace route_overlay {

inline constexpr Rgba kWalk{0.3f, 1.0f, 0.4f, 1.0f};
inline constexpr Rgba kHold{1.0f, 0.85f, 0.2f, 1.0f};
inline constexpr Rgba kRelease{0.7f, 0.7f, 0.7f, 1.0f};

// Draws the routes of every LevelRoute in the world.
void Draw(const World& world, DebugDraw& dd);

}  // namespace route_overlay

}  // namespace wobble
