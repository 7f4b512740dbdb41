// SoftBodyBlueprint: the rest shape of a soft-body actor (particles with rest
// position in the actor's local space, mass and radius), its shape-matching
// clusters, its indexed particle groups and the closed surface through its
// outer particles that the solver keeps the body's volume with. BuildJellyBody
// makes the player's rounded jelly from a few numbers:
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

// One face of the body's closed surface (indices into the blueprint's
// particles): a quad a-b-c-d, going counter-clockwise seen from outside; a
// triangle repeats its last corner (d = c). A quad counts as the mean of its
// two triangulations, so a lattice's surface leans to neither diagonal.
struct SurfaceFace {
    int a = 0, b = 0, c = 0, d = 0;
};

struct SoftBodyBlueprint {
    std::vector<BlueprintParticle> particles;
    std::vector<ShapeCluster> clusters;
    std::vector<ParticleGroup> groups;
    // Empty: the body has no volume of its own to keep (the solver keeps none).
    std::vector<SurfaceFace> surface;

    int particleCount() const { return static_cast<int>(particles.size()); }
    // The volume the surface encloses at the rest positions (0 without one).
    float RestVolume() const;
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

// The volume a closed surface encloses with its corners at `positions`
// (count of them; faces naming others are skipped).
float EnclosedVolume(const std::vector<SurfaceFace>& surface, const Vec3* positions, int count);

// A rounded lattice jelly centred on its centre of mass (rest positions are
// relative to it). Groups: 0 = top, 1 = legs. Its surface is the outside of
// the lattice cells whose eight corners are all particles.
SoftBodyBlueprint BuildJellyBody(const JellyBodyParams& params);

}  // namespace wobble
