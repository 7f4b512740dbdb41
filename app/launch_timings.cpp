/*
 * Measures a launch as a chain of steps, each running from the end of the previous mark to the
 * next. Every mark also samples the peak memory, and the report lists the steps and then the total
 * to the first frame.
 */
#include "app/launch_timings.h"

#include <cstdio>
#include <cstring>

namespace wobble {

namespace {

// The process's peak resident memory in kB (VmHWM), or -1.
long PeakResidentKb() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (f == nullptr) return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, f) != nullptr) {
        // Stops at the first line that yields a number; otherwise kb stays -1. A value of 5120 is
        // later printed as 5.0 MB.
        if (std::strncmp(line, "VmHWM:", 6) == 0 && std::sscanf(line + 6, "%ld", &kb) == 1) break;
    }
    std::fclose(f);
    return kb;
}

}  // namespace

LaunchTimings::LaunchTimings() : start_(std::chrono::steady_clock::now()), last_(start_) { steps_.reserve(16); }

// Only the pointer to the name is stored, so the text must outlive the report; string literals do.
void LaunchTimings::Mark(const char* step) {
    auto now = std::chrono::steady_clock::now();
    steps_.push_back({step, std::chrono::duration<double, std::milli>(now - last_).count(), PeakResidentKb()});
    last_ = std::chrono::steady_clock::now();  // the memory read is not the next step's
}

void LaunchTimings::MarkFirstFrame(const char* step) {
    Mark(step);
    firstFrameMs_ = std::chrono::duration<double, std::milli>(last_ - start_).count();
}

double LaunchTimings::firstFrameMs() const {
    // A negative value means that no first frame was marked.
    return firstFrameMs_ >= 0.0 ? firstFrameMs_ : std::chrono::duration<double, std::milli>(last_ - start_).count();
}

std::string LaunchTimings::Report() const {
    std::string out = "wobble: launch timings (ms since main)\n";
    char line[128];
    for (const Step& s : steps_) {
        if (s.peakKb >= 0) {
            std::snprintf(line, sizeof line, "  %-28s %8.1f ms  (peak %.1f MB)\n", s.name, s.ms, static_cast<double>(s.peakKb) / 1024.0);
        } else {
            std::snprintf(line, sizeof line, "  %-28s %8.1f ms\n", s.name, s.ms);
        }
        out += line;
    }
    std::snprintf(line, sizeof line, "  %-28s %8.1f ms\n", firstFrameMs_ >= 0.0 ? "to the first frame" : "in all", firstFrameMs());
    out += line;
    if (long kb = PeakResidentKb(); kb >= 0) {
        std::snprintf(line, sizeof line, "  peak resident memory of the whole run: %.1f MB\n", static_cast<double>(kb) / 1024.0);
        out += line;
    }
    return out;
}

}  // namespace wobble
