#include "game/player/sticky_surface.h"

#include "engine/scene_io/component_registry.h"

namespace wobble {

WOBBLE_COMPONENT(StickySurface) { t.Field("stickForce", &StickySurface::stickForce); }

}  // namespace wobble
