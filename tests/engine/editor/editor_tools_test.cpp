// The editor's small tools: its clock (pause, one exact physics step, time
// scale), the free camera, the JSON line finder and the watch on a scene's files.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/core/time.h"
#include "engine/editor/editor_clock.h"
#include "engine/editor/free_camera.h"
#include "engine/editor/scene_watch.h"
#include "tests/support/test_support.h"

namespace wobble {
namespace {

TEST(EditorClockTest, RunsScaledPausesAndStepsExactlyOnePhysicsStep) {
    testing::TempDir dir;
    testing::WriteScenes(dir, {}, 4);
    testing::TestEngine t = testing::MakeEngine(dir.path());
    std::string error;
    ASSERT_TRUE(t.engine->Boot(0, error));
    EditorClock clock;
    const Time& time = t.world().time();
    EXPECT_FLOAT_EQ(clock.FrameDelta(0.02f, time), 0.02f);
    clock.SetTimeScale(0.5f);
    EXPECT_FLOAT_EQ(clock.FrameDelta(0.02f, time), 0.01f);
    clock.SetTimeScale(7.0f);
    EXPECT_FLOAT_EQ(clock.timeScale(), EditorClock::kMaxScale);
    clock.SetTimeScale(0.0f);
    EXPECT_FLOAT_EQ(clock.timeScale(), EditorClock::kMinScale);
    clock.SetTimeScale(1.0f);

    // Run a few uneven frames so the accumulator holds a remainder.
    for (float d : {0.013f, 0.027f, 0.031f}) t.engine->RunFrame(clock.FrameDelta(d, time));
    clock.SetPaused(true);
    std::int64_t steps = time.physicsStepCount;
    double gameTime = time.preciseTime;
    for (int i = 0; i < 10; ++i) t.engine->RunFrame(clock.FrameDelta(1.0f / 60.0f, time));
    EXPECT_EQ(time.physicsStepCount, steps);  // paused: no time passes, frames still run
    EXPECT_EQ(time.preciseTime, gameTime);
    for (int i = 0; i < 5; ++i) {
        clock.RequestStep();
        t.engine->RunFrame(clock.FrameDelta(1.0f / 60.0f, time));
        EXPECT_EQ(time.physicsStepCount, steps + i + 1);
        t.engine->RunFrame(clock.FrameDelta(1.0f / 60.0f, time));  // the request is used up
        EXPECT_EQ(time.physicsStepCount, steps + i + 1);
    }
    // The game's own slow motion still applies under a step.
    t.world().time().timeScale = 0.25f;
    clock.RequestStep();
    t.engine->RunFrame(clock.FrameDelta(1.0f / 60.0f, time));
    EXPECT_EQ(time.physicsStepCount, steps + 6);
}

TEST(FreeCameraTest, PansWithThePointerAndZoomsTowardsItsFocus) {
    FreeCamera cam;
    cam.Pan(10, 10, 960);
    EXPECT_FALSE(cam.active());  // nothing until it takes over
    cam.Engage({1, 2, -15}, Quat::Identity(), 60.0f);
    EXPECT_TRUE(cam.active());
    cam.Engage({100, 100, 100}, Quat::Identity(), 60.0f);  // already flying: keeps its pose
    EXPECT_EQ(cam.position(), Vec3(1, 2, -15));
    // Dragging the level right by a screen height moves the camera left by the
    // height the view spans at its focus.
    float span = 2.0f * cam.focusDistance() * std::tan(30.0f * 3.14159265f / 180.0f);
    cam.Pan(960, 0, 960);
    EXPECT_NEAR(cam.position().x, 1.0f - span, 1e-3f);
    EXPECT_NEAR(cam.position().y, 2.0f, 1e-5f);
    cam.Pan(0, -480, 960);
    EXPECT_NEAR(cam.position().y, 2.0f + span * 0.5f, 1e-3f);
    float focus = cam.focusDistance();
    cam.Zoom(1);
    EXPECT_NEAR(cam.position().z, -15.0f + focus * 0.1f, 1e-4f);
    for (int i = 0; i < 200; ++i) cam.Zoom(1);
    EXPECT_GE(cam.focusDistance(), 1.0f);  // never past the point it looks at
    for (int i = 0; i < 400; ++i) cam.Zoom(-1);
    EXPECT_LE(cam.focusDistance(), 200.0f);
    cam.Release();
    EXPECT_FALSE(cam.active());
}

TEST(SceneWatchTest, WatchesTheSceneItsPrefabsAndMaterialsAndSeesChanges) {
    testing::TempDir dir;
    dir.Write("scenes/s.json", R"({"objects": [{"prefab": "outer", "components": [{"type": "R", "material": "red"}]}]})");
    dir.Write("prefabs/outer.json", R"({"name": "O", "children": [{"prefab": "inner"}]})");
    dir.Write("prefabs/inner.json", R"({"name": "I", "components": [{"type": "R", "material": "blue"}]})");
    dir.Write("prefabs/unused.json", "{}");
    dir.Write("materials/red.json", "{}");
    dir.Write("materials/blue.json", "{}");
    SceneWatch w;
    w.Watch(dir.path(), "scenes/s.json");
    std::vector<std::string> files = w.files();
    ASSERT_FALSE(files.empty());
    EXPECT_EQ(files[0], "scenes/s.json");
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"materials/blue.json", "materials/red.json", "prefabs/inner.json",
                                                "prefabs/outer.json", "scenes/s.json"}));
    double now = 10.0;
    EXPECT_FALSE(w.Poll(now));
    // A change anywhere shows at the next look, once.
    dir.Write("materials/blue.json", R"({"shader": "x"})");
    EXPECT_FALSE(w.Poll(now + 0.05));  // too soon to look again
    EXPECT_TRUE(w.Poll(now + 0.3));
    EXPECT_FALSE(w.Poll(now + 0.6));
    // A file the scene starts to use is watched from then on.
    dir.Write("prefabs/inner.json", R"({"name": "I", "children": [{"prefab": "unused"}]})");
    EXPECT_TRUE(w.Poll(now + 0.9));
    EXPECT_NE(std::find(w.files().begin(), w.files().end(), "prefabs/unused.json"), w.files().end());
    std::filesystem::remove(dir.File("prefabs/unused.json"));
    EXPECT_TRUE(w.Poll(now + 1.2));
}

TEST(SceneWatchTest, SeesARewriteOfTheSameSizeWithinTheClockTick) {
    // A file system stamps writes with a coarse clock: two writes a moment
    // apart can carry the same time. Here the time is put back by hand.
    testing::TempDir dir;
    dir.Write("scenes/s.json", R"({"objects": [{"prefab": "p"}]})");
    dir.Write("prefabs/p.json", R"({"speed": 2})");
    SceneWatch w;
    w.Watch(dir.path(), "scenes/s.json");
    ASSERT_EQ(w.files().size(), 2u);
    const auto written = std::filesystem::last_write_time(dir.File("prefabs/p.json"));
    dir.Write("prefabs/p.json", R"({"speed": 7})");
    std::filesystem::last_write_time(dir.File("prefabs/p.json"), written);
    EXPECT_TRUE(w.Poll(1.0));
    EXPECT_FALSE(w.Poll(2.0));
    // The same bytes written again are no change.
    dir.Write("prefabs/p.json", R"({"speed": 7})");
    EXPECT_FALSE(w.Poll(3.0));
}

TEST(SceneWatchTest, NamesThatLeaveTheFolderAreNeverWatched) {
    testing::TempDir dir;
    dir.Write("data/scenes/s.json", R"({"objects": [{"prefab": "../../secret"}, {"prefab": "/etc/passwd"}]})");
    dir.Write("secret.json", "{}");
    SceneWatch w;
    w.Watch(dir.File("data"), "scenes/s.json");
    EXPECT_EQ(w.files(), std::vector<std::string>{"scenes/s.json"});
}

}  // namespace
}  // namespace wobble
