// Reading a running game's simulated state from outside, for headless runs,
// soak tests and the --frames summary: a hash of everything play changes
// (soft-body particles, transforms, settings) and a search for the first of
// those values that is no longer a finite number.
#pragma once

#include <cstdint>
#include <string>

namespace wobble {

class Engine;

// FNV-1a over the bits of every particle's position and velocity (solver by
// solver), every object's local pose and active flag (in hierarchy order) and
// every settings key and value. Equal inputs give equal hashes, bit for bit.
std::uint64_t WorldStateHash(Engine& engine);

// The hash as 16 lower-case hex digits.
std::string WorldStateHashText(std::uint64_t hash);

// Empty while every particle position and velocity and every transform is
// finite; otherwise names the first value that is not ("particle 12 of
// solver Player: position (nan, 0.5, 0)").
std::string FirstNonFiniteState(Engine& engine);

}  // namespace wobble
