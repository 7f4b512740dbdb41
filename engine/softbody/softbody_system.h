// SoftBodySystem: the scene's soft-body service. Every SoftBodySolver
// registers with it when created; Step, called by the frame function once per
// physics step, refreshes the collider shapes of the PhysicsWorld and steps
// every live solver in registration order. Each solver raises its contact
// report at the end of its own step.
#pragma once

#include <vector>

namespace wobble {

class World;
class SoftBodySolver;

class SoftBodySystem {
public:
    void Step(World& world, float dt);

    void Register(SoftBodySolver& solver);
    void Unregister(SoftBodySolver& solver);
    const std::vector<SoftBodySolver*>& solvers() const { return solvers_; }

private:
    std::vector<SoftBodySolver*> solvers_;
};

}  // namespace wobble
