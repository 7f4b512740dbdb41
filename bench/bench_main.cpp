// The benchmark program's main: runs the benchmarks as Google Benchmark
// does, then prints one table of the figures that matter (metric, ours, the
// peer's figure or our goal, and the ratio), read from the runs' counters.
// A row whose benchmark did not run (filtered out, or skipped) is left out.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bench/alloc_counter.h"
#include "bench/program_runner.h"

namespace {

// Keeps every run's counters and times by benchmark name while the console shows them.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    // Colour only on a terminal, one counter list per line, as the library's own main prints.
    RecordingReporter() : ConsoleReporter(isatty(fileno(stdout)) != 0 ? OO_Color : OO_None) {}
    // What one benchmark left behind: its counters by name, already in the units the table prints,
    // so PrintTable does no conversion of its own.
    struct Figures {
        std::map<std::string, double> counters;
        double realTime = 0.0;  // in the benchmark's own time unit
    };
    // The library calls this with each batch of finished runs. The figures are copied out first,
    // then the whole batch goes on to the console reporter.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            // A failed run leaves no figures, so its row drops out instead of showing a partial
            // number. The aggregates of repeated runs (mean, median, deviation) are passed over
            // too, as they are not measurements themselves.
            if (r.error_occurred || r.run_type != Run::RT_Iteration) continue;
            // The key is the full name with arguments and suffixes, such as
            // BM_LevelPlayHeadless/level:1/iterations:3000. When a benchmark is repeated, a later
            // run overwrites the earlier one's counters, so the last repetition is what the table
            // shows.
            Figures& f = figures_[r.benchmark_name()];
            for (const auto& [name, c] : r.counters) {
                // An inverted rate arrives in seconds; the tables say nanoseconds.
                const bool perItem = (c.flags & benchmark::Counter::kIsRate) != 0 && (c.flags & benchmark::Counter::kInvert) != 0;
                // Only a counter with both flags is scaled: 2.5e-9 s per item is kept as 2.5. A
                // plain count or an ordinary rate such as fps stays as it came.
                f.counters[name] = perItem ? c.value * 1e9 : c.value;
            }
            f.realTime = r.GetAdjustedRealTime();
        }
        // The base class gets the unfiltered batch, so failed runs and aggregates still show on
        // the console though the table ignores them.
        ConsoleReporter::ReportRuns(runs);
    }
    // An empty result means the benchmark or the counter was not recorded. A recorded 0 is a
    // present value, so callers that test the optional still print a row for 0 allocations.
    std::optional<double> Get(const std::string& bench, const std::string& counter) const {
        auto it = figures_.find(bench);
        if (it == figures_.end()) return std::nullopt;
        auto c = it->second.counters.find(counter);
        if (c == it->second.counters.end()) return std::nullopt;
        return c->second;
    }

private:
    std::map<std::string, Figures> figures_;
};

// Keeps about three significant digits: 123.4 prints as "123 us", 12.34 as "12.3 us", 1.234 as
// "1.23 us". The size is judged without the sign, and an empty unit leaves a trailing space.
std::string Num(double v, const char* unit) {
    char buf[64];
    if (std::fabs(v) >= 100.0) {
        std::snprintf(buf, sizeof(buf), "%.0f %s", v, unit);
    } else if (std::fabs(v) >= 10.0) {
        std::snprintf(buf, sizeof(buf), "%.1f %s", v, unit);
    } else {
        std::snprintf(buf, sizeof(buf), "%.3g %s", v, unit);
    }
    return buf;
}

std::string Ratio(double r) {
    char buf[32];
    std::snprintf(buf, sizeof(buf), "%.2fx", r);
    return buf;
}

// One printed line, its cells already formatted. Rows are filled by position, so the order of
// these members matters; "-" stands in a cell that has nothing to compare.
struct Row {
    std::string metric, ours, other, ratio;
};

// Collects all the rows before printing, because the column widths depend on the longest cell.
// Rows print in the order they are pushed, and a metric indented by two spaces belongs to the row
// above it, so the blocks below cannot be reordered freely.
void PrintTable(const RecordingReporter& rec) {
    std::vector<Row> rows;
    auto get = [&](const std::string& b, const std::string& c) { return rec.Get(b, c); };
    // A figure against a goal it must stay under (ratio: ours / goal, so <= 1 meets it).
    auto atMost = [&](const std::string& metric, const std::string& b, const std::string& c, double goal, const char* unit) {
        // The test is for presence, not for a value other than zero. 50 us against a goal of 100
        // gives 0.50x; a missed goal is only shown, it stops nothing.
        if (auto v = get(b, c)) rows.push_back({metric, Num(*v, unit), "goal <= " + Num(goal, unit), Ratio(*v / goal)});
    };
    // A figure against a goal it must reach (ratio: ours / goal, so >= 1 meets it).
    auto atLeast = [&](const std::string& metric, const std::string& b, const std::string& c, double goal, const char* unit) {
        // 90 fps against a goal of 60 gives 1.50x.
        if (auto v = get(b, c)) rows.push_back({metric, Num(*v, unit), "goal >= " + Num(goal, unit), Ratio(*v / goal)});
    };

    // The solver against Bullet, set up as its users do and tuned to the same
    // sag placed and dropped: each of our SIMD paths timed against it in one loop.
    struct PathGoal {
        // The last part of the benchmark's name; it must match the registered spelling or the
        // path's rows vanish without a message.
        const char* name;
        const char* label;
        double goal;  // the player's jelly: Bullet's step over ours at least this
    };
    const PathGoal paths[] = {{"avx2", "AVX2", 4.0}, {"vector4", "SSE2", 2.5}, {"scalar", "scalar", 1.0}};
    for (const char* body : {"player_jelly", "jelly_1000", "jelly_4000"}) {
        const bool player = std::string(body) == "player_jelly";
        // The first path, in the order of the list above, that has figures for this body. The rows
        // that are printed once per body (heights, Bullet's setup, allocations) are read from it,
        // so they still appear when AVX2 did not run.
        std::string any;
        for (const PathGoal& p : paths) {
            const std::string b = std::string("BM_SoftBodyVersusBullet/") + body + "/" + p.name;
            auto ours = get(b, "ours_us_per_step"), theirs = get(b, "bullet_us_per_step");
            if (!ours || !theirs) continue;
            if (any.empty()) any = b;
            // The parenthesis stays open here because the goal is added only for the player's
            // jelly; it is closed when the row is pushed.
            std::string metric = std::string("solver step, ") + body + ", " + p.label + " (Bullet / ours";
            if (player) metric += ", goal >= " + Ratio(p.goal);
            // Here the ratio is the peer's time over ours, the other way round from atMost: 50 us
            // against Bullet's 200 us gives 4.00x, and higher is better.
            rows.push_back({metric + ")", Num(*ours, "us"), "Bullet " + Num(*theirs, "us"), Ratio(*theirs / *ours)});
            if (player) {
                atMost(std::string("  ns per particle-iteration, ") + body + ", " + p.label, b, "ours_ns_per_particle_iter", 6.0, "ns");
            }
        }
        if (any.empty()) continue;
        // Fixed decimals keep the heights easy to compare digit by digit; Num would print 0.500 as
        // 0.5.
        auto three = [](double v) {
            char buf[16];
            std::snprintf(buf, sizeof(buf), "%.3f", v);
            return std::string(buf);
        };
        // Gives the placed height, a slash, then the dropped ones, as in "0.412 / 0.411 0.410
        // 0.409". Without a placed height the text is empty; a missing drop is left out, and the
        // later ones move up.
        auto heights = [&](const char* who) {
            std::string out;
            auto placed = get(any, std::string(who) + "_height");
            if (!placed) return out;
            out = three(*placed) + " /";
            for (const char* d : {"25cm", "50cm", "100cm"}) {
                if (auto h = get(any, std::string(who) + "_height_drop_" + d)) out += " " + three(*h);
            }
            return out;
        };
        if (auto gap = get(any, "height_gap_pct")) {
            char g[32];
            std::snprintf(g, sizeof(g), "%.1f %% apart", *gap);
            rows.push_back({std::string("  centre at rest, placed / dropped 0.25, 0.5, 1 m, ") + body, heights("ours"),
                            "Bullet " + heights("bullet"), g});
        }
        auto reach = get(any, "bullet_reach"), links = get(any, "bullet_links_per_node"), passes = get(any, "bullet_passes");
        auto kl = get(any, "bullet_link_stiffness"), km = get(any, "bullet_pose_stiffness");
        // The setup is one sentence made of five counters, so it is printed only when all five are
        // there.
        if (reach && links && passes && kl && km) {
            char setup[160];
            // In a cubic cell with edge 1 the face diagonal is about 1.41 and the body diagonal
            // about 1.73, so the bounds 1.2 and 1.5 fall between the three kinds of link. Counters
            // are doubles, hence the cast of the passes for %d.
            std::snprintf(setup, sizeof(setup), "%s links (%.1f a node), %d passes, link %.2f, pose %.2f",
                          *reach < 1.2 ? "edge" : *reach < 1.5 ? "edge + face-diagonal" : "edge + face + body-diagonal", *links,
                          static_cast<int>(*passes), *kl, *km);
            rows.push_back({std::string("  Bullet's setup (randomizeConstraints), ") + body, "-", setup, "-"});
        }
        if (player) {
            if (auto a = get(any, "ours_allocs_per_step"), ba = get(any, "bullet_allocs_per_step"); a && ba) {
                rows.push_back({"  allocations per step, player_jelly (at malloc)", Num(*a, ""), "Bullet " + Num(*ba, ""), "-"});
            }
        }
    }
    // Headless frames of the real levels, the bot playing.
    for (int level = 1; level <= 3; ++level) {
        // The iteration count is part of the name: changing it where the benchmark is registered
        // means changing it here, or these rows disappear.
        const std::string b = "BM_LevelPlayHeadless/level:" + std::to_string(level) + "/iterations:3000";
        atMost("headless frame, level " + std::to_string(level) + " (bot playing, 1/60 s frames)", b, "us_per_frame", 100.0, "us");
        if (auto a = get(b, "allocating_play_frames"), n = get(b, "play_frames"); a && n) {
            rows.push_back({"  frames of play that allocate, level " + std::to_string(level), Num(*a, ""),
                            "of " + Num(*n, "") + " (steady play: 0)", "-"});
        }
    }
    // Sounds in play: decoded when the level loads, the headless output keeping their time without mixing.
    {
        const std::string kept = "BM_LevelSounds/mixing:0/iterations:2", mixed = "BM_LevelSounds/mixing:1/iterations:2";
        if (auto a = get(kept, "allocs_in_frames_with_a_sound"), n = get(kept, "sounds_played"), all = get(kept, "allocs_in_all_frames");
            a && n && all) {
            // The unit carries the closing parenthesis of the metric: 42 sounds give "(42.0 sounds
            // played)".
            rows.push_back({"allocations in 30 s of level 19 (" + Num(*n, "sounds played)"), Num(*all, ""),
                            Num(*a, "") + " in frames with a sound", "-"});
            // Nested so that "of them" never appears without the row it refers to.
            if (auto later = get(kept, "allocs_after_the_first_second")) {
                rows.push_back({"  of them after its first second", Num(*later, ""), "-", "-"});
            }
        }
        auto k = get(kept, "us_per_frame"), m = get(mixed, "us_per_frame");
        // Time-keeping over mixing: 20 us against 25 us gives 0.80x, the part of the mixing
        // frame's time that remains without mixing.
        if (k && m) rows.push_back({"  headless frame, level 19: mixer keeping time only / mixing", Num(*k, "us"), "mixing " + Num(*m, "us"), Ratio(*k / *m)});
    }
    if (auto a = get("BM_LevelPlayWithGhost/iterations:600", "allocating_play_frames"),
        n = get("BM_LevelPlayWithGhost/iterations:600", "ghost_frames");
        a && n) {
        rows.push_back({"  frames of play that allocate, level 1 with its ghost", Num(*a, ""),
                        "of " + Num(*n, "") + " with the ghost (steady play: 0)", "-"});
    }
    if (auto a = get("BM_PlayerFrame", "allocs_per_frame")) {
        // Written by hand rather than through atMost, whose ratio would divide by the goal of 0.
        rows.push_back({"steady frames' allocations (the test level, stick held)", Num(*a, ""), "goal 0", "-"});
    }
    atMost("frame dispatch per component", "BM_FrameDispatch/3000", "ns_per_component_frame", 10.0, "ns");
    // Drawing.
    atLeast("frames per second, level 1, 540x960, 4x MSAA (whole frames)", "BM_LevelFrame/msaa:4/real_time", "fps", 60.0, "fps");
    // The /real_time ending is added by the library to benchmarks timed by the wall clock, and the
    // lookup needs it.
    atLeast("frames per second, level 1, 540x960, 4x MSAA (drawing only)", "BM_LevelDraw/msaa:4/real_time", "fps", 60.0, "fps");
    if (auto cpu = get("BM_LevelDraw/msaa:4/real_time", "cpu_ms_per_frame")) {
        rows.push_back({"  processor time per drawn frame, all driver threads", Num(*cpu, "ms"), "-", "-"});
    }
    // Single-sampled, as a machine whose GL rasterizes on the processor draws: the processor time of a frame.
    atMost("processor time per drawn frame, level 1, 540x960, single-sampled", "BM_LevelDraw/msaa:0/real_time", "cpu_ms_per_frame", 8.0,
           "ms");
    atMost("processor time per drawn frame, level 1, 1080x1920, single-sampled", "BM_LevelDrawTall/real_time", "cpu_ms_per_frame", 25.0,
           "ms");
    if (auto a = get("BM_LevelFrame/msaa:4/real_time", "allocs_per_frame"), d = get("BM_LevelFrame/msaa:4/real_time", "driver_allocs_per_frame");
        a && d) {
        rows.push_back({"  allocations per drawn frame, ours (the GL driver's apart)", Num(*a, ""), "goal 0 (driver " + Num(*d, "") + ")", "-"});
    }
    // Launch and memory.
    atMost("launch to first frame, headless (data checked, level 0 booted)", "BM_LaunchToFirstFrame", "ms_to_first_frame", 300.0, "ms");
    atMost("screenshot run of level 3, first launch (driver cache off)", "BM_LaunchScreenshotRun_ColdShaders/iterations:5/real_time",
           "wall_ms", 200.0, "ms");
    atMost("  its processor time", "BM_LaunchScreenshotRun_ColdShaders/iterations:5/real_time", "cpu_ms", 200.0, "ms");
    atMost("screenshot run of level 3, later launches (driver cache on)", "BM_LaunchScreenshotRun_WarmShaders/iterations:5/real_time",
           "wall_ms", 100.0, "ms");
    atMost("  its processor time", "BM_LaunchScreenshotRun_WarmShaders/iterations:5/real_time", "cpu_ms", 100.0, "ms");
    if (auto check = get("BM_LaunchScreenshotRun_WarmShaders/iterations:5/real_time", "level_data_ms")) {
        rows.push_back({"  of it the level files checked", Num(*check, "ms"), "-", "-"});
    }
    // The same runs from main to the drawn frame read back (no process start, PNG or exit), and its two big steps.
    for (const char* run : {"Cold", "Warm"}) {
        const std::string b = std::string("BM_LaunchScreenshotRun_") + run + "Shaders/iterations:5/real_time";
        // The first letter is compared because == on two C strings would compare their addresses.
        const char* label = run[0] == 'C' ? "first launch" : "later launches";
        atMost(std::string("  main to first drawn frame, ") + label, b, "first_frame_ms", 300.0, "ms");
        auto ctx = get(b, "offscreen_GL_context_ms"), frame = get(b, "the_drawn_frame_ms");
        if (ctx && frame) rows.push_back({"    of it GL context / the drawn frame", Num(*ctx, "ms") + " / " + Num(*frame, "ms"), "-", "-"});
    }
    atMost("peak memory, a minute of headless play", "BM_HeadlessAutoplayPeakMemory/iterations:1/real_time", "peak_rss_MB", 100.0, "MB");
    atMost("peak memory, screenshot run (software GL driver included)", "BM_LaunchScreenshotRun_WarmShaders/iterations:5/real_time",
           "peak_rss_MB", 100.0, "MB");
    atMost("peak memory, level 19 at 1080x1920, drawn (GL driver included)", "BM_PeakMemory_DrawnRun_1080x1920/iterations:3/real_time",
           "peak_rss_MB", 100.0, "MB");
    atMost("peak memory, level 19 at 1080x1920, headless", "BM_PeakMemory_HeadlessRun_1080x1920/iterations:3/real_time",
           "peak_rss_MB", 100.0, "MB");
    if (auto ms = get("BM_LevelRestart/level:1", "ms_per_restart"), a = get("BM_LevelRestart/level:1", "allocs_per_restart"); ms && a) {
        rows.push_back({"level restart, level 1", Num(*ms, "ms"), Num(*a, "allocations"), "-"});
    }
    // The broad phase: cost per collider should not grow with their number.
    for (const char* layout : {"Row", "Columns", "Level"}) {
        const std::string base = std::string("BM_TriggerPass_") + layout + "/";
        // The smallest size is the baseline; without it the layout gets no rows at all. 50 ns at
        // 250 and 55 ns at 4000 gives 1.10x, and a ratio near 1 means the whole pass grows in step
        // with the number of colliders.
        auto first = get(base + "250", "ns_per_collider");
        for (int n : {250, 500, 1000, 2000, 4000}) {
            auto v = get(base + std::to_string(n), "ns_per_collider");
            if (!v || !first) continue;
            rows.push_back({std::string("broad phase, ") + layout + " layout, " + std::to_string(n) + " colliders", Num(*v, "ns"),
                            "at 250: " + Num(*first, "ns"), Ratio(*v / *first)});
        }
    }

    // With nothing recorded, not even the header is printed.
    if (rows.empty()) return;
    // The widths start from the header's own words, so a header longer than its cells still lines
    // up. The ratio comes last and needs no padding.
    std::size_t w0 = 6, w1 = 4, w2 = 13;
    for (const Row& r : rows) {
        w0 = std::max(w0, r.metric.size());
        w1 = std::max(w1, r.ours.size());
        w2 = std::max(w2, r.other.size());
    }
    // Each %-*s takes its width as an int argument ahead of the text, hence the casts from size_t.
    std::printf("\n%-*s  %-*s  %-*s  %s\n", static_cast<int>(w0), "metric", static_cast<int>(w1), "ours", static_cast<int>(w2),
                "peer or goal", "ratio");
    for (const Row& r : rows) {
        std::printf("%-*s  %-*s  %-*s  %s\n", static_cast<int>(w0), r.metric.c_str(), static_cast<int>(w1), r.ours.c_str(),
                    static_cast<int>(w2), r.other.c_str(), r.ratio.c_str());
    }
    if (!wobble::bench::CountsMalloc()) std::printf("(allocations: only operator new is counted on this C library)\n");
}

}  // namespace

int main(int argc, char** argv) {
    // Before anything grows: the processes the launch benchmarks start come from this small helper.
    wobble::bench::StartProgramRunner();
    benchmark::Initialize(&argc, argv);
    // Initialize has removed the flags it knows from argv; anything left, such as a mistyped flag,
    // ends the program before a benchmark runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RecordingReporter reporter;
    // The reporter given here takes the place of the library's default console output, and has to
    // stay alive until the table is printed.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    PrintTable(reporter);
    return 0;
}
