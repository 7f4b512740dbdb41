// The level flow: single-instance managers, the entry scene, the five level
// events, and the order in which levels are served.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/math/random.h"
#include "game/core/entry_scene_handler.h"
#include "game/core/game_manager.h"
#include "game/core/game_starter.h"
#include "game/core/retry_canvas_controller.h"
#include "tests/support/test_support.h"

namespace wobble {
namespace {

// Each test runs the level flow on a throwaway folder of tiny JSON scenes, where scene 0 holds the
// entry handler and every higher index holds the same level with a manager and a starter. The
// fixture writes the folder, boots an engine on it at a chosen scene, and the test then calls the
// manager, the starter or a retry button. A requested scene load shows only after the next frame,
// so the tests run a frame before they read the active scene index. Progress is checked through
// the settings store, which lives on across loads, while the manager in the static slot is
// replaced by each one.
const char* kLevel = R"([{"name": "Managers", "components": [{"type": "GameManager"}],
                          "children": [{"name": "Start", "components": [{"type": "GameStarter"}]}]}])";
const char* kEntry = R"([{"name": "Entry", "components": [{"type": "EntrySceneHandler"}]}])";

// A data folder of `count` scenes: the entry scene, then levels.
void WriteGame(const testing::TempDir& dir, int count) {
    // Keys are scene indices, so a count of 10 gives the entry scene plus levels 1 to 9.
    std::map<int, std::string> scenes{{0, kEntry}};
    for (int i = 1; i < count; ++i) scenes[i] = kLevel;
    testing::WriteScenes(dir, scenes, count);
}

class GameFlowTest : public ::testing::Test {
protected:
    // Runs no frame itself, so a test can still look at the state before the first one. It returns
    // void because ASSERT_TRUE needs that, and a failed boot leaves this helper, not the calling
    // test.
    void Boot(int count, int scene, const std::string& settings = "") {
        WriteGame(dir, count);
        t = testing::MakeEngine(dir.path(), settings);
        std::string err;
        ASSERT_TRUE(t.engine->Boot(scene, err)) << err;
    }
    // Looks the manager up anew on each call, since a load replaces it. The entry scene has none,
    // so call this only once a level is loaded.
    GameManager& gm() { return *GameManager::instance; }
    SettingsStore& store() { return t.settings(); }
    // Declared before the engine, so it is destroyed after it and the folder outlives its user.
    testing::TempDir dir;
    testing::TestEngine t;
};

TEST_F(GameFlowTest, FirstLaunchGoesThroughTheEntrySceneToLevelOne) {
    Boot(10, 0);
    // The handler starts in frame 1 (at 1/60 s) and waits 0.25 s from there.
    t.Frames(15);
    EXPECT_EQ(t.world().activeSceneIndex(), 0);
    t.Frames(1);
    EXPECT_EQ(t.world().activeSceneIndex(), 1);
    EXPECT_EQ(store().GetInt("t_cumulativeStages", 0), 1);
    EXPECT_EQ(store().GetInt("t_lastPlayedStage", 0), 1);
    EXPECT_EQ(gm().GetTotalStagePlayed(), 1);
    EXPECT_EQ(t.platform->framePolicy().targetFrameRate, 999);
    EXPECT_EQ(t.platform->framePolicy().vSyncCount, 0);
    EXPECT_TRUE(t.platform->framePolicy().neverSleep);
    // The entry handler survives the load and does not run again.
    ASSERT_TRUE(EntrySceneHandler::instance);
    t.Frames(60);
    EXPECT_EQ(t.world().activeSceneIndex(), 1);
}

TEST_F(GameFlowTest, TheStoredLevelIsLoadedAndAStaleOneFallsBackToLevelOne) {
    struct Case {
        int stored;
        // With 10 scenes the valid levels are 1 to 9: 12 is past the end, 0 is the entry scene
        // itself and -3 is no index, so all three fall back to 1.
        int expected;
    } cases[] = {{7, 7}, {9, 9}, {1, 1}, {12, 1}, {0, 1}, {-3, 1}};
    for (const Case& c : cases) {
        testing::TempDir d;
        WriteGame(d, 10);
        auto e = testing::MakeEngine(d.path(), "{\"t_lastPlayedStage\": " + std::to_string(c.stored) + "}");
        std::string err;
        ASSERT_TRUE(e.engine->Boot(0, err));
        e.Frames(17);
        EXPECT_EQ(e.world().activeSceneIndex(), c.expected) << "stored " << c.stored;
    }
}

TEST_F(GameFlowTest, ALevelOpenedDirectlyStoresItsOwnIndex) {
    Boot(10, 4);
    // No frame has run yet: the level's index and the first count are stored during the boot
    // itself.
    EXPECT_EQ(store().GetInt("t_lastPlayedStage", 0), 4);
    EXPECT_EQ(store().GetInt("t_cumulativeStages", 0), 1);
}

TEST_F(GameFlowTest, NextStageFollowsTheListThenDrawsAtRandom) {
    Boot(10, 4);
    gm().NextStage();
    t.Frames(1);
    EXPECT_EQ(t.world().activeSceneIndex(), 5);
    EXPECT_EQ(store().GetInt("t_lastPlayedStage", 0), 5);
    EXPECT_EQ(store().GetInt("t_cumulativeStages", 0), 2);
    // The default of -1 tells a missing key from a stored 0.
    EXPECT_EQ(store().GetInt("t_randomizeStages", -1), -1);  // never written yet

    std::string err;
    ASSERT_TRUE(t.world().LoadSceneNow(9, err));  // the last level
    gm().NextStage();
    t.Frames(1);
    int next = t.world().activeSceneIndex();
    EXPECT_GE(next, 3);
    EXPECT_LE(next, 9);
    EXPECT_EQ(store().GetInt("t_randomizeStages", 0), 1);
    EXPECT_EQ(store().GetInt("t_lastPlayedStage", 0), next);

    // From now on every level is drawn from 3..9, repeats allowed; 1 and 2 never return.
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) {
        gm().NextStage();
        t.Frames(1);
        int s = t.world().activeSceneIndex();
        ASSERT_GE(s, 3);
        ASSERT_LE(s, 9);
        seen.insert(s);
    }
    // All seven levels from 3 to 9 turned up. With even draws, the chance of missing one in 200 is
    // below one in a billion.
    EXPECT_EQ(seen.size(), 7u);
    // One from the boot, one for the step to level 5, one for the first random draw and 200 from
    // the loop make 203. Loading level 9 directly added nothing.
    EXPECT_EQ(store().GetInt("t_cumulativeStages", 0), 203);
}

TEST_F(GameFlowTest, ShortListsDrawFromEveryLevel) {
    // Level 2 is the last of this list, so the very first NextStage has to draw.
    Boot(3, 2);  // entry + two levels: no level 3 to start the random range at
    gm().NextStage();
    t.Frames(1);
    int s = t.world().activeSceneIndex();
    EXPECT_TRUE(s == 1 || s == 2);
    EXPECT_EQ(store().GetInt("t_randomizeStages", 0), 1);
}

TEST_F(GameFlowTest, RestartReloadsTheSameLevelAndChangesNoStoredValue) {
    Boot(10, 3, R"({"t_cumulativeStages": 5, "t_lastPlayedStage": 3})");
    int aboutToChange = 0;
    gm().LevelAboutToChangeEvent.Subscribe(EventKey::Tagged(this, 1), [&] { ++aboutToChange; });
    Ref<GameManager> before = GameManager::instance;
    gm().RestartStage();
    // The event is raised inside the call, before the frame that swaps the scene, so listeners
    // still run in the old one.
    EXPECT_EQ(aboutToChange, 1);
    t.Frames(1);
    EXPECT_EQ(t.world().activeSceneIndex(), 3);
    EXPECT_FALSE(before);  // a fresh scene: the old manager is gone
    EXPECT_TRUE(GameManager::instance);
    EXPECT_EQ(store().GetInt("t_cumulativeStages", 0), 5);
    EXPECT_EQ(store().GetInt("t_lastPlayedStage", 0), 3);
    EXPECT_FALSE(store().HasKey("t_randomizeStages"));
}

TEST_F(GameFlowTest, EndGameRaisesEndedBeforeTheOutcome) {
    Boot(4, 1);
    std::vector<std::string> log;
    gm().LevelStartedEvent.Subscribe(EventKey::Tagged(this, 1), [&] { log.push_back(gm().isLevelActive ? "started:active" : "started"); });
    gm().LevelEndedEvent.Subscribe(EventKey::Tagged(this, 2), [&] { log.push_back(gm().isLevelActive ? "ended:active" : "ended"); });
    gm().LevelSuccessEvent.Subscribe(EventKey::Tagged(this, 3), [&] { log.push_back("success"); });
    gm().LevelFailedEvent.Subscribe(EventKey::Tagged(this, 4), [&] { log.push_back("failed"); });
    gm().StartGame();
    gm().EndGame(true);
    EXPECT_TRUE(gm().isLevelSuccessful);
    gm().EndGame(false);
    EXPECT_FALSE(gm().isLevelSuccessful);
    // The active flag is already set when the start event fires and already cleared when the end
    // event does. The second EndGame raises its events too, although no new StartGame came before
    // it.
    EXPECT_EQ(log, (std::vector<std::string>{"started:active", "ended", "success", "ended", "failed"}));
}

TEST_F(GameFlowTest, OnlyTheFirstPressOnTheStarterStartsTheLevel) {
    Boot(4, 1);
    auto* starter = t.world().FindComponents<GameStarter>().front();
    int starts = 0;
    gm().LevelStartedEvent.Subscribe(EventKey::Tagged(this, 1), [&] { ++starts; });
    starter->OnPointerDown({});  // before the scene started: not ready
    EXPECT_EQ(starts, 0);
    t.Frames(1);
    starter->OnPointerDown({});
    starter->OnPointerDown({});
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(gm().isLevelActive);
}

TEST_F(GameFlowTest, ASecondManagerDestroysItselfAndTheFirstKeepsTheSlot) {
    Boot(4, 1);
    GameManager* first = GameManager::instance.get();
    World& w = t.world();
    w.BeginBuild();
    GameObject* dup = w.CreateObject("Duplicate");
    auto* second = dup->AddComponent<GameManager>();
    w.EndBuild();
    // The duplicate is marked as soon as the build ends, but its object is gone only after the
    // next frame.
    EXPECT_TRUE(second->IsStray());
    EXPECT_FALSE(first->IsStray());
    t.Frames(1);
    EXPECT_EQ(GameManager::instance.get(), first);
    EXPECT_EQ(w.FindObject("Duplicate"), nullptr);
    // After a scene load the new scene's manager takes the stale slot.
    Ref<GameManager> firstRef(first);
    gm().RestartStage();
    t.Frames(1);
    EXPECT_FALSE(firstRef);
    ASSERT_TRUE(GameManager::instance);
    EXPECT_FALSE(GameManager::instance->IsStray());
}

TEST_F(GameFlowTest, RetryButtonReloadsAtOnce) {
    Boot(4, 2);
    World& w = t.world();
    GameObject* o = w.CreateObject("Retry");
    auto* retry = o->AddComponent<RetryCanvasController>();
    retry->ReloadScene();
    t.Frames(1);
    EXPECT_EQ(w.activeSceneIndex(), 2);
    // The index would be 2 without a reload as well. The object added at run time is not in the
    // scene file, so its absence proves that the scene was built again.
    EXPECT_EQ(w.FindObject("Retry"), nullptr);
}

}  // namespace
}  // namespace wobble
