// Killing a playing game: the route bot plays the levels one after another in
// a child process that keeps its progress in a settings file, and the child is
// killed with SIGKILL at a random moment, over and over, each new game going
// on from the file the last one left. After every kill the file must load as
// it is (nothing set aside), and the progress in it must be no further back
// than where the game stood one save interval before it died.
//
// WOBBLE_KILL_RUNS sets the number of kills (50 by default, none in the
// sanitizer build unless set; `make soak` kills a thousand times in the normal
// build), WOBBLE_KILL_SEED the seed of the moments.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/random.h"
#include "engine/settings/file_storage.h"
#include "game/core/game_manager.h"
#include "game/testtools/route_bot.h"
#include "game/ui/success_canvas_manager.h"
#include "tests/support/test_support.h"

namespace wobble {
namespace {

const std::string kData = std::string(WOBBLE_SOURCE_DIR) + "/data";
const std::string kGoldKey = "t_Gold_count";

// The progress the game holds, in memory or in the file.
struct Progress {
    int stages = 0;       // "t_cumulativeStages": the level number, only ever grows
    int unlockIndex = 0;  // skins bought, only ever grows
    int gold = 0;         // grows while nothing is bought
    bool operator!=(const Progress& o) const { return stages != o.stages || unlockIndex != o.unlockIndex || gold != o.gold; }
};

Progress Read(const SettingsStore& s) {
    return {s.GetInt(GameManager::cumulativeStagePlayedKey, 0), s.GetInt(SuccessCanvasManager::unlockIndexKey, 0),
            s.GetInt(kGoldKey, 0)};
}

// What the child reports after every frame, into memory shared with the parent.
struct Report {
    double clock = 0.0;  // the game's unscaled clock, which paces the saves
    Progress progress;
};
struct Timeline {
    static constexpr int kSize = 512;
    std::atomic<int> count{0};
    Report reports[kSize];
    const Report& At(int i) const { return reports[i % kSize]; }
};

// The child: the game on a settings file, played by the route bot, reporting
// its progress after every frame. Never returns.
[[noreturn]] void PlayUntilKilled(const std::string& settingsFile, Timeline& timeline) {
    auto t = testing::MakeEngine(kData);
    t.engine->AttachSettings(std::make_unique<SettingsStore>(std::make_unique<FileStorage>(settingsFile)));
    std::string err;
    if (!t.engine->Boot(0, err)) _exit(3);
    RouteBot bot(t.world(), *t.platform);
    for (int frame = 0; frame < 60 * 60 * 10; ++frame) {
        bot.Drive();
        t.engine->RunFrame(1.0f / 60.0f);
        int n = timeline.count.load(std::memory_order_relaxed);
        timeline.reports[n % Timeline::kSize] = {t.world().time().unscaledTime, Read(t.settings())};
        timeline.count.store(n + 1, std::memory_order_release);
    }
    _exit(0);
}

TEST(ProgressKillTest, AGameKilledAtRandomMomentsLosesNoMoreThanOneSaveInterval) {
#if defined(WOBBLE_SANITIZED)
    // The sanitizers see nothing of a process killed outright, and the file's
    // durability does not depend on them: the normal build proves it, at full
    // speed. The soak plays the same game under the sanitizers.
    if (testing::EnvCount("WOBBLE_KILL_RUNS", 0) == 0) GTEST_SKIP() << "kills run in the normal build";
#endif
    const long long kills = testing::EnvCount("WOBBLE_KILL_RUNS", 50);
    Random random(static_cast<std::uint64_t>(testing::EnvCount("WOBBLE_KILL_SEED", 1)));
    // A change reaches the file within the store's interval; gold waits up to
    // 0.2 s more in its counter first; and a frame or two for the moment of the kill.
    const double interval = SettingsStore::kMinSecondsBetweenWrites + 0.2 + 2.0 / 60.0;

    testing::TempDir dir;
    const std::string file = dir.File("settings.json");
    void* shared = mmap(nullptr, sizeof(Timeline), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    Progress saved;  // what the file held after the previous kill
    int checked = 0, furthestStages = 0;
    long long done = 0;
    for (long long kill = 0; kill < kills; ++kill) {
        auto* timeline = new (shared) Timeline();
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) PlayUntilKilled(file, *timeline);
        // The moment: after a random number of frames (up to fifty seconds of
        // play, two or three levels), or, every other time, at a random moment
        // in the two and a half seconds after the first change of progress
        // from then on, where a late save would lose it; then a random
        // fraction of a frame or a few.
        const bool nearAChange = random.Range(0, 2) == 0;
        int target = random.Range(1, 3000);
        const int afterChange = random.Range(0, 150);
        int status = 0;
        bool exited = false;
        bool changeSeen = false;
        for (int seen = 1;;) {
            int n = timeline->count.load(std::memory_order_acquire);
            if (nearAChange && !changeSeen) {
                for (int i = std::max(seen, n - Timeline::kSize + 1); i < n; ++i) {
                    if (i >= target && timeline->At(i).progress != timeline->At(i - 1).progress) {
                        changeSeen = true;
                        target = i + afterChange;
                        break;
                    }
                }
                seen = std::max(seen, n);
                if (n > 6000) changeSeen = true;  // no change in a hundred seconds: any moment will do
            }
            if (n >= target && (!nearAChange || changeSeen)) break;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                exited = true;
                break;
            }
            usleep(200);
        }
        ASSERT_FALSE(exited) << "kill " << kill << ": the game ended by itself (status " << status << ")";
        usleep(static_cast<useconds_t>(random.Range(0, 3000)));
        ::kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "kill " << kill << ": the game ended by itself (status " << status << ")";

        std::vector<std::string> warnings;
        SettingsStore store(std::make_unique<FileStorage>(file), [&](const std::string& w) { warnings.push_back(w); });
        ASSERT_TRUE(warnings.empty()) << "kill " << kill << ": " << warnings.front();
        ASSERT_FALSE(store.loadedCorrupt()) << "kill " << kill;
        Progress now = Read(store);
        // Never behind what an earlier game had saved.
        EXPECT_GE(now.stages, saved.stages) << "kill " << kill;
        EXPECT_GE(now.unlockIndex, saved.unlockIndex) << "kill " << kill;

        // Never behind where this game stood one interval before it died, and
        // never ahead of where it got to: at most the one level of the frame
        // it died in, whose save may have landed before its report.
        int reports = timeline->count.load(std::memory_order_acquire);
        if (reports > 0) {
            const Report& last = timeline->At(reports - 1);
            EXPECT_LE(now.stages, last.progress.stages + 1) << "kill " << kill;
            for (int i = reports - 1; i >= 0 && i >= reports - Timeline::kSize; --i) {
                const Report& r = timeline->At(i);
                if (r.clock > last.clock - interval) continue;
                EXPECT_GE(now.stages, r.progress.stages) << "kill " << kill << " at " << last.clock << " s";
                EXPECT_GE(now.unlockIndex, r.progress.unlockIndex) << "kill " << kill;
                if (r.progress.unlockIndex == last.progress.unlockIndex) {
                    EXPECT_GE(now.gold, r.progress.gold) << "kill " << kill << " at " << last.clock << " s";
                }
                ++checked;
                break;
            }
        }
        if (::testing::Test::HasFailure()) break;
        saved = now;
        ++done;
        if (now.stages > furthestStages) furthestStages = now.stages;
    }
    munmap(shared, sizeof(Timeline));
    // The kills came late enough for the file to be checked against the play,
    // and, over a few dozen games, the play got somewhere: levels were won
    // and saved in between.
    EXPECT_GT(checked, 0);
    if (done >= 20) {
        EXPECT_GT(furthestStages, 1);
    }
    std::printf("kills: %lld, %d checked against the play, level number reached %d, gold %d\n", done, checked,
                furthestStages, saved.gold);
}

}  // namespace
}  // namespace wobble
