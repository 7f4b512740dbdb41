// Steps every soft-body solver of the scene once per physics step; each
// solver raises its contact report at the end of its step.
#pragma once

namespace wobble {

class World;

class SoftBodySystem {
public:
    void Step(World& world, float dt);
};

}  // namespace wobble
