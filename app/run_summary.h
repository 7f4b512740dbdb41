// The line a run prints when it ends (`wobble --frames N`), read by tests and
// scripts to judge a run from outside: where the game stands, where the jelly
// is, how big it is drawn (its width and height in metres) and how it fares,
// and a hash of the world state that equal runs share:
//   wobble: scene 1 "Level 1" level running after 1200 frames; jelly at (12.40, 0.46), size (1.06, 0.97), health 2; hash 8c1f03a94e5d2b70
#pragma once

#include <string>

namespace wobble {

class Engine;

// `frames` is the number of frames the run played. Ends without a newline.
std::string RunSummaryLine(Engine& engine, int frames);

}  // namespace wobble
