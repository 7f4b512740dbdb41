// Rotator: spins its object at `anglesPerSec` (Euler degrees per second,
// turned about z, then x, then y), about the world's axes or its own, in
// frame updates or, with useFixedUpdate, in physics steps.
#pragma once

#include "engine/core/component.h"
#include "engine/math/vec3.h"

namespace wobble {

// Whose axes a turn uses.
enum class Space { World = 0, Self = 1 };

class Rotator : public Component {
public:
    // --- authored ---
    bool useFixedUpdate = false;
    Vec3 anglesPerSec{};  // degrees per second about x, y, z
    Space space = Space::World;

    void OnUpdate() override;
    void OnPhysicsStep() override;

private:
    void Rotate(float dt);
};

}  // namespace wobble
