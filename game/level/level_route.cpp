/*
 * Registers the route component and its step record by field name, so that a level's route can be
 * authored as data; there is no route logic here.
 */
#include "game/level/level_route.h"

#include "engine/core/fields/component_registry.h"

namespace wobble {

// One flat record serves every action, so a field's meaning depends on the action: a walk takes
// only the y of stick, while a hold takes both axes.
WOBBLE_RECORD(RouteStep) {
    r.Field("action", &RouteStep::action);
    r.Field("target", &RouteStep::target);
    r.Field("stick", &RouteStep::stick);
    r.Field("tolerance", &RouteStep::tolerance);
    r.Field("checkY", &RouteStep::checkY);
    r.Field("stop", &RouteStep::stop);
    r.Field("seconds", &RouteStep::seconds);
    r.Field("object", &RouteStep::object);
    r.Field("within", &RouteStep::within);
    r.Field("offset", &RouteStep::offset);
    r.Field("arrive", &RouteStep::arrive);
    r.Field("timeout", &RouteStep::timeout);
}

WOBBLE_COMPONENT(LevelRoute) {
    t.Field("steps", &LevelRoute::steps);
    t.Field("clearTime", &LevelRoute::clearTime);
}

}  // namespace wobble
