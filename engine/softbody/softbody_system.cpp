/*
 * Runs one shape sync per pass and then steps the enabled solvers one after another. The list
 * holds bare pointers it does not own, so a solver must be unregistered before it dies.
 */
#include "engine/softbody/softbody_system.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/softbody/softbody_solver.h"

namespace wobble {

void SoftBodySystem::Register(SoftBodySolver& solver) {
    if (std::find(solvers_.begin(), solvers_.end(), &solver) == solvers_.end()) solvers_.push_back(&solver);
}

void SoftBodySystem::Unregister(SoftBodySolver& solver) {
    solvers_.erase(std::remove(solvers_.begin(), solvers_.end(), &solver), solvers_.end());
}

void SoftBodySystem::Step(World& world, float dt) {
    PhysicsWorld* physics = world.Get<PhysicsWorld>();
    // Without a PhysicsWorld the solvers still step, and get a null physics pointer.
    if (physics != nullptr) physics->SyncShapes(true);
    // Index loop: a contact handler may create or destroy solvers.
    for (std::size_t i = 0; i < solvers_.size(); ++i) {
        SoftBodySolver* s = solvers_[i];
        if (s->IsActiveAndEnabled()) s->Step(dt, physics);
    }
}

}  // namespace wobble
