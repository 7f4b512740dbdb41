// Runs the game program in a fresh process and reports what it took: wall
// and processor time, peak resident memory. The processes are started by a
// small helper forked before the benchmarks grow (StartProgramRunner, first
// thing in main), because a child forked straight from a big process is
// charged that process's memory as its own peak.
//   ProgramRun r = RunProgram({"--autoplay", "--frames", "600"}, {"VAR=value"});
#pragma once

#include <string>
#include <vector>

namespace wobble::bench {

struct ProgramRun {
    bool ok = false;  // started and exited with status 0
    double wallMs = 0.0, cpuMs = 0.0, peakMb = 0.0;
};

void StartProgramRunner();
// The program (WOBBLE_BINARY) with these arguments and environment additions,
// its output thrown away, or its error output written to `errorFile` when one is named.
ProgramRun RunProgram(const std::vector<std::string>& args, const std::vector<std::string>& env,
                      const std::string& errorFile = std::string());

}  // namespace wobble::bench
