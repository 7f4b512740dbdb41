// The program as a player starts it, in a fresh process each time: a
// screenshot run of level 3 (launch, load, one drawn frame, the PNG, exit),
// with the GL driver's shader cache switched off (a first launch on a
// machine) and on (every launch after), and a headless run of the bot
// through the levels for the peak memory. Counters: wall-clock and
// processor milliseconds of the whole run, its peak resident memory and, for
// drawn runs, the milliseconds from main to the first frame read back and
// the steps of that (the program's --timings). Then the peak memory of a
// longer run at a phone's size, drawn and headless.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/program_runner.h"

namespace wobble {
namespace {

using bench::ProgramRun;
using bench::RunProgram;

std::string TempDir(const char* what) {
    std::string dir =
        (std::filesystem::temp_directory_path() / ("wobble_bench_" + std::string(what) + "_" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(dir);
    return dir;
}

// The steps of a --timings report ("  step name     12.3 ms ..." lines: the
// name in a column 28 wide), added into `sums`.
void AddTimings(const std::string& file, std::map<std::string, double>& sums) {
    constexpr std::size_t kNameWidth = 28;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() <= kNameWidth + 2 || line.compare(0, 2, "  ") != 0) continue;
        double ms = 0.0;
        char unit[3] = {0};
        if (std::sscanf(line.c_str() + 2 + kNameWidth, "%lf %2s", &ms, unit) != 2 || std::string(unit) != "ms") continue;
        std::string name = line.substr(2, kNameWidth);
        name.erase(name.find_last_not_of(' ') + 1);
        std::replace(name.begin(), name.end(), ' ', '_');
        sums[name] += ms;
    }
}

void Report(benchmark::State& state, const std::vector<ProgramRun>& runs, const std::map<std::string, double>& timings) {
    double wall = 0, cpu = 0, peak = 0;
    for (const ProgramRun& r : runs) {
        wall += r.wallMs;
        cpu += r.cpuMs;
        peak = std::max(peak, r.peakMb);
    }
    const double n = static_cast<double>(runs.empty() ? 1 : runs.size());
    state.counters["wall_ms"] = wall / n;
    state.counters["cpu_ms"] = cpu / n;
    state.counters["peak_rss_MB"] = peak;
    for (const auto& [name, ms] : timings) state.counters[name == "to_the_first_frame" ? "first_frame_ms" : name + "_ms"] = ms / n;
}

// Runs the program once per iteration with these arguments ("{dir}" stands
// for a folder of its own), and reports the runs; `warmUp` runs it once
// first, untimed.
void RunEach(benchmark::State& state, const char* what, std::vector<std::string> args, const std::vector<std::string>& env,
             bool warmUp) {
    const std::string dir = TempDir(what);
    for (std::string& a : args) {
        if (std::size_t at = a.find("{dir}"); at != std::string::npos) a.replace(at, 5, dir);
    }
    const bool timed = std::find(args.begin(), args.end(), "--timings") != args.end();
    const std::string errorFile = timed ? dir + "/timings.txt" : std::string();
    if (warmUp) RunProgram(args, env);
    std::vector<ProgramRun> runs;
    std::map<std::string, double> timings;
    for (auto _ : state) {
        ProgramRun r = RunProgram(args, env, errorFile);
        if (!r.ok) {
            state.SkipWithError((std::string("the ") + what + " run failed").c_str());
            break;
        }
        runs.push_back(r);
        if (timed) AddTimings(errorFile, timings);
    }
    Report(state, runs, timings);
    std::filesystem::remove_all(dir);
}

const std::vector<std::string> kScreenshotArgs = {"--screenshot", "{dir}/shot.png", "--level", "3", "--frames", "1",
                                                  "--data-dir", "{dir}", "--timings"};

void BM_LaunchScreenshotRun_ColdShaders(benchmark::State& state) {
    RunEach(state, "screenshot", kScreenshotArgs, {"MESA_SHADER_CACHE_DISABLE=true"}, false);
}
// The first run fills the driver's cache.
void BM_LaunchScreenshotRun_WarmShaders(benchmark::State& state) { RunEach(state, "screenshot", kScreenshotArgs, {}, true); }
BENCHMARK(BM_LaunchScreenshotRun_ColdShaders)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LaunchScreenshotRun_WarmShaders)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// A minute of the bot playing headless, level after level: the peak memory of play.
void BM_HeadlessAutoplayPeakMemory(benchmark::State& state) {
    RunEach(state, "autoplay", {"--autoplay", "--frames", "3600", "--data-dir", "{dir}"}, {}, false);
}
BENCHMARK(BM_HeadlessAutoplayPeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peak memory the bar counts, drawn and headless: level 19 (the busiest
// scene) played for ten seconds at a phone's 1080x1920, its last frame drawn
// offscreen and written out as a PNG, and the same run with nothing drawn.
// The drawn run's peak is the driver's (its code and buffers) plus the game's;
// the headless one is the game's alone. The warm-up fills the shader cache.
const std::vector<std::string> kPeakRunArgs = {"--level", "19", "--frames", "600", "--size", "1080x1920", "--data-dir", "{dir}"};

std::vector<std::string> WithArgs(std::vector<std::string> args, std::initializer_list<std::string> more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

void BM_PeakMemory_DrawnRun_1080x1920(benchmark::State& state) {
    RunEach(state, "peak_drawn", WithArgs(kPeakRunArgs, {"--screenshot", "{dir}/shot.png"}), {}, true);
}
void BM_PeakMemory_HeadlessRun_1080x1920(benchmark::State& state) {
    RunEach(state, "peak_headless", kPeakRunArgs, {}, false);
}
BENCHMARK(BM_PeakMemory_DrawnRun_1080x1920)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PeakMemory_HeadlessRun_1080x1920)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace wobble
