// How a force or torque added to a soft body is read, and the 4-component
// entry of the solver's per-particle external-force list.
//   Force          - mass-weighted: the whole body gets force / total mass
//   Acceleration   - every particle gets the same acceleration whatever its mass
//   Impulse        - velocity change of impulse / total mass, at once
//   VelocityChange - the same velocity change for every particle, at once
#pragma once

#include "engine/math/vec3.h"

namespace wobble {

enum class ForceMode { Force = 0, Acceleration = 1, Impulse = 2, VelocityChange = 3 };

// One entry of SoftBodySolver::externalForces: a world-space force (mass x
// units/s^2) on one particle, applied in the next solver step and then
// cleared. x, y, z are the force; w is unused and kept for the 4-wide layout.
struct ParticleForce {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr ParticleForce() = default;
    constexpr ParticleForce(float x_, float y_, float z_, float w_ = 0.0f) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr Vec3 xyz() const { return {x, y, z}; }
    constexpr bool operator==(const ParticleForce& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
};

}  // namespace wobble
