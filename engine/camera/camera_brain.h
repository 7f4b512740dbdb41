// Picks the live virtual camera of highest priority each frame and blends the
// rendering camera towards it when the choice changes.
#pragma once

namespace wobble {

class World;

class CameraBrain {
public:
    void Update(World& world, float dt);
};

}  // namespace wobble
