// Where a launch spends its time: named marks taken from the start of main,
// printed one line each by --timings so a slow start shows its slow step,
// with the process's peak resident memory so far (where Linux tells it).
//   LaunchTimings t; ... t.Mark("window"); ... std::fputs(t.Report().c_str(), stderr);
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace wobble {

class LaunchTimings {
public:
    LaunchTimings();
    // The time since the last mark (or the start) is charged to `step`.
    void Mark(const char* step);
    // A mark whose end is the first frame on the screen (or read back): the
    // report's total runs to it; steps after it are listed but not counted.
    void MarkFirstFrame(const char* step);
    // One line a step, "  step  12.3 ms  (peak 40 MB)", then the time from
    // the start to the first frame (to the last mark when none was drawn).
    std::string Report() const;
    double firstFrameMs() const;

private:
    struct Step {
        const char* name;
        double ms;
        long peakKb;  // -1: not known
    };
    std::chrono::steady_clock::time_point start_, last_;
    double firstFrameMs_ = -1.0;
    std::vector<Step> steps_;
};

}  // namespace wobble
