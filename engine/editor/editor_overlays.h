// The editor's engine-level overlays, drawn into the debug drawing: every
// collider of the scene (solid ones and triggers in their own colours), and
// the soft bodies' particles and latest contacts. The game's own overlays
// (the route, the player's velocity) live with the game.
#pragma once

#include "engine/math/rgba.h"

namespace wobble {

class DebugDraw;
class PhysicsWorld;
class SoftBodySystem;

namespace editor_overlays {

inline constexpr Rgba kSolidCollider{1.0f, 0.55f, 0.1f, 1.0f};
inline constexpr Rgba kTriggerCollider{0.75f, 0.45f, 1.0f, 1.0f};
inline constexpr Rgba kParticle{1.0f, 1.0f, 0.6f, 1.0f};
inline constexpr Rgba kContact{1.0f, 0.2f, 0.8f, 1.0f};
// A particle is a diamond of its radius: a body has hundreds, and a software
// rasteriser pays for every side.
inline constexpr int kParticleSides = 4;
// Length of a contact's normal mark, world units.
inline constexpr float kContactMark = 0.25f;

// Colliders that take part in physics (enabled, object active).
void DrawColliders(const PhysicsWorld& physics, DebugDraw& dd);
// Each particle as a small circle facing the side-on view; each contact of
// the latest solver step as a mark along its normal.
void DrawSoftBodies(const SoftBodySystem& softBodies, DebugDraw& dd, bool particles, bool contacts);

}  // namespace editor_overlays

}  // namespace wobble
