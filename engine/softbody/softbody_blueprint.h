// SoftBodyBlueprint: the rest shape of a soft-body actor (particles with rest
// position in the actor's local space, mass and radius), its shape-matching
// clusters and its indexed particle groups. BuildJellyBody makes the player's
// rounded jelly from a few numbers:
//
//   JellyBodyParams p; p.size = {1, 1, 1}; p.particleSpacing = 0.16f;
//   SoftBodyBlueprint bp = BuildJellyBody(p);   // ~250 particles
//   actor->SetBlueprint(bp);                     // group 0: top, group 1: legs
#pragma once

#include <vector>

#include "engine/math/vec3.h"

namespace wobble {

struct BlueprintParticle {
    Vec3 restPosition{};  // actor-local units
    float mass = 1.0f;    // 0 pins the particle
    float radius = 0.05f;
};

// Particles matched together to their rest shape (indices into the blueprint's particles).
struct ShapeCluster {
    std::vector<int> particles;
};

// A named-by-index subset of the actor's particles (indices into the blueprint's particles).
struct ParticleGroup {
    std::vector<int> particles;
};

struct SoftBodyBlueprint {
    std::vector<BlueprintParticle> particles;
    std::vector<ShapeCluster> clusters;
    std::vector<ParticleGroup> groups;

    int particleCount() const { return static_cast<int>(particles.size()); }
    // Adds every particle that belongs to no cluster to the cluster with the
    // nearest rest centre (a particle outside every cluster keeps no shape).
    void AssignLooseParticles();
};

struct JellyBodyParams {
    using AuthoredRecord = void;
    Vec3 size{1, 1, 1};            // full extents of the body, units
    float particleSpacing = 0.16f; // lattice step, units
    float particleRadius = 0.0f;   // 0: half the spacing
    float totalMass = 1.0f;
    float roundness = 3.0f;        // superellipsoid exponent: 2 = ellipsoid, larger = boxier
    int clusterSpan = 4;           // about this many lattice steps per shape-matching cluster (neighbours share a layer)
    float topFraction = 0.4f;      // upper part of the height that forms group 0 (the stretching top)
    float legsFraction = 0.25f;    // lower part of the height that forms group 1 (the legs)
};

// A rounded lattice jelly centred on its centre of mass (rest positions are
// relative to it). Groups: 0 = top, 1 = legs.
SoftBodyBlueprint BuildJellyBody(const JellyBodyParams& params);

}  // namespace wobble
