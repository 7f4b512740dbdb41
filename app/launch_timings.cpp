#include "app/launch_timings.h"

#include <cstdio>

namespace wobble {

LaunchTimings::LaunchTimings() : start_(std::chrono::steady_clock::now()), last_(start_) { steps_.reserve(16); }

void LaunchTimings::Mark(const char* step) {
    auto now = std::chrono::steady_clock::now();
    steps_.push_back({step, std::chrono::duration<double, std::milli>(now - last_).count()});
    last_ = now;
}

double LaunchTimings::totalMs() const { return std::chrono::duration<double, std::milli>(last_ - start_).count(); }

std::string LaunchTimings::Report() const {
    std::string out = "wobble: launch timings (ms since main)\n";
    char line[128];
    for (const Step& s : steps_) {
        std::snprintf(line, sizeof line, "  %-28s %8.1f ms\n", s.name, s.ms);
        out += line;
    }
    std::snprintf(line, sizeof line, "  %-28s %8.1f ms\n", "in all", totalMs());
    return out + line;
}

}  // namespace wobble
