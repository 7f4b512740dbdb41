// ProofReplay: plays a level's recorded proof, the designer's fingers saved
// by the editor beside the level (scenes/proofs/level3.fingers for
// scenes/level3.json), headless as the program runs: a fresh game on the
// screen the proof was recorded on, settings in memory, the program's random
// seed, fixed 1/60 s frames. The tests replay every saved proof and expect
// the level won.
//
//   ProofRun run;
//   if (!ReplayProof(dataDir, "scenes/proofs/level3.fingers", run, error)) ...
//   EXPECT_TRUE(run.won);
#pragma once

#include <cstdint>
#include <string>

namespace wobble {

struct ProofRun {
    bool won = false;
    bool lost = false;
    long long frames = 0;      // frames played, up to the one the level ended on
    std::uint64_t hash = 0;    // the world's state hash after that frame
    std::string scene;         // the scene file it proves
};

// The scene a proof file proves: "proofs/<name>.fingers" beside "<name>.json".
std::string SceneOfProof(const std::string& proofFile);

// Plays until the level ends, or ten seconds past the proof's last touch.
// False with `error` when the proof or its scene cannot be read.
bool ReplayProof(const std::string& dataDir, const std::string& proofFile, ProofRun& out, std::string& error);

}  // namespace wobble
