/*
 * Forwards a component's requests to its game object and world, so the component must be attached
 * before these calls. Routines are started under the component's object id, which is how
 * StopAllRoutines finds them.
 */
#include "engine/core/component.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace wobble {

Transform& Component::transform() const { return gameObject_->transform(); }

World& Component::world() const { return gameObject_->world(); }

bool Component::IsActiveAndEnabled() const {
    return enabled && !destroyed_ && gameObject_->activeInHierarchy();
}

RoutineId Component::StartRoutine(Routine routine) {
    World& w = world();
    const Time& t = w.time();
    // A routine started inside a physics step takes the fixed clock as its start time.
    return w.routines().Start(std::move(routine), objectId(), t.frameCount, t.inPhysicsStep ? t.preciseFixedTime : t.preciseTime,
                              t.physicsStepCount);
}

void Component::StopRoutine(RoutineId id) { world().routines().Stop(id); }

void Component::StopAllRoutines() { world().routines().StopAllOwnedBy(objectId()); }

}  // namespace wobble
