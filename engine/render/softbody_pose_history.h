// SoftBodyPoseHistory: the last two physics states of every soft body's
// particles, so a drawn frame can show the body between them (by the world's
// Time::stepFraction) instead of jumping once a step. The runtime records it
// after every physics step; skinned meshes read DrawnParticles. It never feeds
// back into the game: physics and game logic read the solver as it is.
//
//   history.Record(softBodySystem);                  // after each physics step
//   history.DrawnParticles(actor, positions.data());  // world space, one per particle
#pragma once

#include <vector>

#include "engine/core/ref.h"
#include "engine/math/vec3.h"

namespace wobble {

class SoftBodySystem;
class SoftBodySolver;
class SoftBodyActor;

class SoftBodyPoseHistory {
public:
    // Takes each live solver's particles (solver space) as the step left them;
    // the previous record becomes the state before the step. Allocates only
    // when a solver is new or has grown.
    void Record(const SoftBodySystem& system);

    // Where to draw the actor's particles, in world space: `out` gets one
    // position per actor particle. A particle moved since the latest record
    // (teleported, or a body that just joined) is drawn where it is now.
    void DrawnParticles(const SoftBodyActor& actor, Vec3* out) const;

    // Forgets everything (a test or a tool that rebuilds its world).
    void Clear() { entries_.clear(); }

private:
    struct Entry {
        Ref<SoftBodySolver> solver;
        std::vector<float> before;  // x, y, z per particle, solver space
        std::vector<float> after;
        int count = 0;
    };
    const Entry* Find(const SoftBodySolver& solver) const;

    std::vector<Entry> entries_;
};

}  // namespace wobble
