// LevelCensus: what a loaded level is made of, counted from its components:
// keys, traps, motion elements, tubes and sticky walls, levers and doors.
// The level sheet prints it under each level's picture and the level tests
// use it to check that the game teaches its pieces and meets them again.
//
//   LevelCensus c = TakeCensus(world);
//   c.hammers; c.Describe();   // "3 keys, 2 hammers, 1 tube"
#pragma once

#include <string>

namespace wobble {

class World;

struct LevelCensus {
    int keys = 0;
    int spikes = 0;         // damage traps that stay where they are
    int risingSpikes = 0;
    int hammers = 0;
    int gasVents = 0;
    int jumpPads = 0;
    int stickyWalls = 0;
    int tubes = 0;
    int fans = 0;
    int movingPlatforms = 0;
    int rotators = 0;
    int levers = 0;
    int doors = 0;
    bool tutorial = false;
    int hints = 0;

    // The pieces in a short line, most important first; "no keys" when the gate is open.
    std::string Describe() const;
};

LevelCensus TakeCensus(World& world);

}  // namespace wobble
