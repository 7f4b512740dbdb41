/*
 * Registers the component and its authored stickForce, which StickyMovement reads while holding.
 */
#include "game/player/sticky_surface.h"

#include "engine/core/fields/component_registry.h"

namespace wobble {

WOBBLE_COMPONENT(StickySurface) { t.Field("stickForce", &StickySurface::stickForce); }

}  // namespace wobble
