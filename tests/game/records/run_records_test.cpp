// A level's records from play: scripted wins (over par, under par, with a
// hit) earn their medals and keep the best time, the success screen says how
// the run went, the ghost of the best run plays that run again to the bit and
// is dropped when the level's file changes, the ghost switch hides it, and a
// settings file from before the records loads with its progress.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/input/finger_script.h"
#include "engine/softbody/softbody_actor.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/core/game_preferences.h"
#include "game/player/player_controller.h"
#include "game/records/ghost_jelly.h"
#include "game/records/level_run_recorder.h"
#include "game/ui/level_map.h"
#include "game/ui/level_records_panel.h"
#include "tests/game/ui/overlay_rig.h"

namespace wobble {
namespace {

constexpr float kStep = 0.02f;  // one physics step a frame

std::uint32_t Bits(float f) {
    std::uint32_t b = 0;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

// A short flat course: the level's managers and overlay, the cameras, the
// player on a long floor, and a route whose clear time is the par.
std::string Course(float par, const std::string& more = "") {
    return R"({"prefab": "camera_rig", "id": "cameras"},
              {"prefab": "level_ground", "name": "Floor", "transform": {"position": [20, 0, 0], "scale": [60, 1, 4]}},
              {"prefab": "player", "id": "playerRig", "transform": {"position": [0, 0.55, 0]}},
              {"name": "Route", "components": [{"type": "LevelRoute", "clearTime": )" +
           std::to_string(par) + "}]}" + (more.empty() ? "" : ", " + more);
}

class RunRecordsTest : public ::testing::Test {
protected:
    void Write(int levels, float par, const std::string& more = "") { rig.Write(levels, "[]", Course(par, more)); }
    void Boot(int scene, const std::string& settings = "") {
        rig.Boot(scene, settings);
        rig.Seconds(1.2f);  // the start screen uncovers
    }
    // Starts the level, plays `seconds` of it (a hit partway when `hit`) and wins it.
    LevelRunRecorder::RunResult Win(float seconds, bool hit) {
        rig.gm().StartGame();
        const int steps = static_cast<int>(std::lround(seconds / kStep));
        for (int i = 0; i < steps; ++i) {
            if (hit && i == steps / 2) {
                const Vec3 at = PlayerController::instance->transform().position();
                PlayerController::instance->TakeDamage(at + Vec3{1.0f, 0.0f, 0.0f}, 1.0f);
            }
            rig.t.Frames(1, kStep);
        }
        rig.gm().EndGame(true);
        rig.Seconds(2.0f);  // the success screen shows the run
        return LevelRunRecorder::instance->lastRun();
    }
    LevelRecordsPanel& Panel() { return *rig.At("SuccessPanel/Records").GetComponent<LevelRecordsPanel>(); }
    Text& PanelText(const char* child) { return *rig.At(std::string("SuccessPanel/Records/") + child).GetComponent<Text>(); }
    bool MedalBright(const char* child) {
        return rig.At(std::string("SuccessPanel/Records/") + child).GetComponent<Image>()->color.a > 0.99f;
    }

    testing::OverlayRig rig;
};

TEST_F(RunRecordsTest, ScriptedWinsEarnTheirMedalsAndKeepTheBestTime) {
    Write(2, 10.0f);
    Boot(1);
    struct Run {
        const char* what;
        float seconds;
        bool hit;
        int runMedals;
        bool newBest;
        float best;
        int allMedals;
        const char* bestShown;
    } runs[] = {
        {"over par, no hit", 12.0f, false, kMedalFinished | kMedalNoHit, true, 12.0f, kMedalFinished | kMedalNoHit, "NEW BEST"},
        {"under par, a hit", 8.0f, true, kMedalFinished | kMedalUnderPar, true, 8.0f, kAllMedals, "NEW BEST"},
        {"under par, no hit, slower than the best", 9.0f, false, kAllMedals, false, 8.0f, kAllMedals, "BEST 8.00"},
        {"over par, a hit", 14.0f, true, kMedalFinished, false, 8.0f, kAllMedals, "BEST 8.00"},
    };
    for (const Run& r : runs) {
        SCOPED_TRACE(r.what);
        const LevelRunRecorder::RunResult got = Win(r.seconds, r.hit);
        ASSERT_TRUE(got.recorded);
        EXPECT_FLOAT_EQ(got.seconds, r.seconds);
        EXPECT_EQ(got.par, 10.0f);
        EXPECT_EQ(got.runMedals, r.runMedals);
        EXPECT_EQ(got.newBest, r.newBest);
        EXPECT_FLOAT_EQ(got.bestSeconds, r.best);
        EXPECT_EQ(got.allMedals, r.allMedals);
        // Kept under the level's own keys.
        EXPECT_FLOAT_EQ(rig.store().GetFloat("rec_s1_best"), r.best);
        EXPECT_EQ(LevelRecords::Read(rig.store(), "s1").medals, r.allMedals);
        EXPECT_EQ(rig.store().GetInt("rec_s1_underPar", 0), (r.allMedals & kMedalUnderPar) != 0 ? 1 : 0);
        EXPECT_EQ(rig.store().GetInt("rec_s1_noHit", 0), (r.allMedals & kMedalNoHit) != 0 ? 1 : 0);
        // The success screen says the same.
        EXPECT_EQ(PanelText("RunTime").text, LevelRecords::FormatSeconds(r.seconds));
        EXPECT_EQ(PanelText("RunBest").text, r.bestShown);
        EXPECT_EQ(PanelText("RunPar").text, "PAR 10.00");
        EXPECT_EQ(Panel().shownNewBest(), r.newBest);
        EXPECT_TRUE(MedalBright("MedalFinished"));
        EXPECT_EQ(MedalBright("MedalUnderPar"), (r.runMedals & kMedalUnderPar) != 0);
        EXPECT_EQ(MedalBright("MedalNoHit"), (r.runMedals & kMedalNoHit) != 0);
        // Another go at the same level (the progression's own retry).
        rig.gm().RestartStage();
        rig.Frames(1);
        rig.Seconds(1.2f);
    }
    // Nothing of this level leaks into another's records.
    EXPECT_FALSE(rig.store().HasKey("rec_s2_best"));
}

TEST_F(RunRecordsTest, ALossKeepsNoRecord) {
    Write(2, 10.0f);
    Boot(1);
    rig.gm().StartGame();
    rig.t.Frames(100, kStep);
    rig.gm().EndGame(false);
    rig.Seconds(1.0f);
    EXPECT_FALSE(LevelRunRecorder::instance->lastRun().recorded);
    for (const char* key : {"rec_s1_best", "rec_s1_underPar", "rec_s1_noHit", "rec_s1_ghost"}) EXPECT_FALSE(rig.store().HasKey(key)) << key;
}

// The fingers of a short run: start the level, roll right, lift, push again.
constexpr const char* kRun = R"(
0 tap 1 50% 40%
10 press 0 50% 30%
12 move 0 64% 30%
150 move 0 58% 36%
200 release 0
215 press 0 50% 30%
217 move 0 65% 31%
320 release 0
)";

TEST_F(RunRecordsTest, TheGhostOfAReplayedRunPlaysItBackToTheBitAndGoesWhenTheLevelChanges) {
    Write(2, 10.0f);
    Boot(1);
    FingerScript script;
    std::string error;
    ASSERT_TRUE(script.Parse(kRun, "run.txt", error)) << error;
    // Plays the script from the start screen and wins when it ends; `each`
    // looks on after every frame of play.
    auto play = [&](auto each) {
        script.Rewind();
        std::int64_t frame = 0;
        for (; frame <= script.lastFrame() + 20; ++frame) {
            script.Apply(frame, *rig.t.platform);
            rig.t.Frames(1, kStep);
            if (GameManager::IsLevelRunning()) each();
        }
        rig.gm().EndGame(true);
        rig.Seconds(0.5f);
    };
    // Run 1: no ghost yet; the run is recorded.
    EXPECT_EQ(LevelRunRecorder::instance->ghost(), nullptr);
    GhostJelly* ghost = rig.world().FindComponents<GhostJelly>(true).at(0);
    play([&] { EXPECT_FALSE(ghost->playing()); });
    const std::string text = rig.store().GetString("rec_s1_ghost");
    ASSERT_FALSE(text.empty());
    EXPECT_LE(text.size(), GhostTrack::kMaxTextBytes);
    const std::vector<GhostPose> recorded = LevelRunRecorder::instance->run();
    ASSERT_GT(recorded.size(), 300u);
    EXPECT_GT(recorded.back().x - recorded.front().x, 2.0f) << "the run went somewhere";

    // Run 2: the same fingers again. The body takes the same path, and the
    // ghost of run 1 is where the body is after every frame, to the bit.
    rig.gm().RestartStage();
    rig.Frames(1);
    rig.Seconds(1.2f);
    ghost = rig.world().FindComponents<GhostJelly>(true).at(0);
    ASSERT_NE(LevelRunRecorder::instance->ghost(), nullptr);
    EXPECT_EQ(LevelRunRecorder::instance->ghost()->stride, 1);
    int compared = 0;
    play([&] {
        ASSERT_TRUE(ghost->playing());
        const Transform& body = PlayerController::instance->softbody->transform();
        const Vec3 g = ghost->transform().position();
        const Vec3 b = body.position();
        ASSERT_EQ(Bits(g.x), Bits(b.x)) << "step " << ghost->step();
        ASSERT_EQ(Bits(g.y), Bits(b.y)) << "step " << ghost->step();
        EXPECT_NEAR(g.z, b.z + ghost->depthOffset, 1e-3f);  // a plane behind the body
        // And it is the recorded pose of that step.
        const GhostPose& p = recorded.at(static_cast<std::size_t>(ghost->step()));
        ASSERT_EQ(Bits(g.x), Bits(p.x));
        ASSERT_EQ(Bits(ghost->transform().localScale().y), Bits(p.height));
        ++compared;
    });
    EXPECT_GT(compared, 300);
    // The same time is not a new best: the ghost stays the first run's.
    EXPECT_EQ(rig.store().GetString("rec_s1_ghost"), text);

    // The level's file changes (a designer moved a piece): the ghost goes,
    // the best time and medals stay.
    rig.t.engine->Shutdown();
    const std::string kept = rig.t.storage->data();
    rig.Write(2, "[]", Course(10.0f, R"({"name": "NewRock", "transform": {"position": [30, 1, 0]}})"));
    Boot(1, kept);
    EXPECT_EQ(LevelRunRecorder::instance->ghost(), nullptr);
    EXPECT_FALSE(rig.store().HasKey("rec_s1_ghost"));
    EXPECT_TRUE(rig.store().HasKey("rec_s1_best"));
    EXPECT_TRUE(LevelRunRecorder::instance->record().finished);
    rig.gm().StartGame();
    rig.t.Frames(30, kStep);
    EXPECT_FALSE(rig.world().FindComponents<GhostJelly>(true).at(0)->playing());
    // A level file left as it was keeps its ghost.
    rig.gm().EndGame(true);
    rig.Seconds(0.5f);
    EXPECT_TRUE(rig.store().HasKey("rec_s1_ghost"));  // the first win on the new version records one
}

TEST_F(RunRecordsTest, TheGhostSwitchHidesTheGhost) {
    Write(2, 10.0f);
    Boot(1);
    Win(3.0f, false);
    ASSERT_TRUE(rig.store().HasKey("rec_s1_ghost"));
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        rig.store().SetInt(GamePreferences::ghostKey, on ? 1 : 0);
        rig.gm().RestartStage();
        rig.Frames(1);
        rig.Seconds(1.2f);
        rig.gm().StartGame();
        rig.t.Frames(20, kStep);
        GhostJelly* ghost = rig.world().FindComponents<GhostJelly>(true).at(0);
        EXPECT_EQ(ghost->playing(), on);
        EXPECT_EQ(ghost->look->activeInHierarchy(), on);
        rig.gm().EndGame(false);
    }
}

TEST_F(RunRecordsTest, ASettingsFileFromBeforeTheRecordsLoadsWithItsProgress) {
    Write(5, 10.0f);
    // What the game kept before it kept records: progress, gold, the skins, the switches.
    const std::string before = R"({"t_lastPlayedStage": 3, "t_cumulativeStages": 3, "t_randomizeStages": 0,
        "t_Gold_count": 120, "qm_unlockPercentage": 0.68, "qm_unlockIndex": 1,
        "t_soundOn": 1, "t_musicOn": 0, "t_hapticsOn": 1})";
    rig.dir.Write("save/settings.json", before);
    rig.BootWithFile(0, rig.dir.File("save/settings.json"));
    rig.Seconds(0.5f);
    ASSERT_EQ(rig.world().activeSceneIndex(), 3);
    rig.Frames(1);
    EXPECT_EQ(rig.LevelLabel(), "LEVEL 3");
    EXPECT_EQ(rig.gold().GetResource(), 120);
    EXPECT_EQ(rig.success().GetUnlockIndex(), 1);
    EXPECT_FLOAT_EQ(rig.success().GetUnlockPercentage(), 0.68f);
    EXPECT_FALSE(rig.t.engine->audio().musicEnabled());
    EXPECT_TRUE(GamePreferences::Get(rig.world(), PreferenceSwitch::Ghost));  // on when missing
    EXPECT_FALSE(LevelRunRecorder::instance->record().finished);
    // The levels played before the records count as reached, without medals.
    LevelMap& map = *LevelMap::instance;
    for (int level = 1; level <= 5; ++level) EXPECT_EQ(map.IsReached(level), level <= 3) << level;
    for (const auto& [key, value] : rig.store().values()) EXPECT_NE(key.rfind("rec_", 0), 0u) << key;
    // A win there: the old values carry on as the game always kept them, and
    // the records of the level join them.
    Win(3.0f, false);
    rig.Seconds(2.0f);  // the payout has flown into the counter
    rig.t.engine->Shutdown();
    nlohmann::json saved = nlohmann::json::parse(rig.dir.Read("save/settings.json"));
    nlohmann::json want = nlohmann::json::parse(before);
    want["t_Gold_count"] = 170;
    want["qm_unlockPercentage"] = 1.0;
    for (auto it = want.begin(); it != want.end(); ++it) {
        EXPECT_NEAR(saved[it.key()].get<double>(), it.value().get<double>(), 1e-6) << it.key();
    }
    EXPECT_NEAR(saved["rec_s3_best"].get<double>(), 3.0, 1e-6);
    EXPECT_EQ(saved["rec_s3_underPar"], 1);
    EXPECT_EQ(saved["rec_s3_noHit"], 1);
    EXPECT_TRUE(saved["rec_s3_ghost"].is_string());
}

}  // namespace
}  // namespace wobble
