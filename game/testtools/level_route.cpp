/*
 * Names the fields of a route step and the component's list of steps for the registry; a field
 * added to the struct needs its own line here too.
 */
#include "game/testtools/level_route.h"

#include "engine/core/fields/component_registry.h"

namespace wobble {

WOBBLE_RECORD(RouteStep) {
    r.Field("action", &RouteStep::action);
    r.Field("target", &RouteStep::target);
    r.Field("stick", &RouteStep::stick);
    r.Field("tolerance", &RouteStep::tolerance);
    r.Field("checkY", &RouteStep::checkY);
    r.Field("seconds", &RouteStep::seconds);
    r.Field("timeout", &RouteStep::timeout);
}

WOBBLE_COMPONENT(LevelRoute) { t.Field("steps", &LevelRoute::steps); }

}  // namespace wobble
