// The program as a player starts it, in a fresh process each time: a
// screenshot run of level 3 (launch, load, one drawn frame, the PNG, exit),
// with the GL driver's shader cache switched off (a first launch on a
// machine) and on (every launch after), and a headless run of the bot
// through the levels for the peak memory. Counters: wall-clock and
// processor milliseconds of the whole run, and its peak resident memory.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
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

void Report(benchmark::State& state, const std::vector<ProgramRun>& runs) {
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
    if (warmUp) RunProgram(args, env);
    std::vector<ProgramRun> runs;
    for (auto _ : state) {
        ProgramRun r = RunProgram(args, env);
        if (!r.ok) {
            state.SkipWithError((std::string("the ") + what + " run failed").c_str());
            break;
        }
        runs.push_back(r);
    }
    Report(state, runs);
    std::filesystem::remove_all(dir);
}

const std::vector<std::string> kScreenshotArgs = {"--screenshot", "{dir}/shot.png", "--level", "3", "--frames", "1", "--data-dir", "{dir}"};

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

}  // namespace
}  // namespace wobble
