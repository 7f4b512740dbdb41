// Pins the order of one frame with a component that records every call it gets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/tween/tween_system.h"
#include "tests/support/test_support.h"

namespace wobble {
namespace {

std::vector<std::string>* gLog = nullptr;

void Log(const std::string& s) {
    if (gLog) gLog->push_back(s);
}

class Recorder : public Component {
public:
    std::string tag;
    void OnCreate() override { Log(tag + ".create"); }
    void OnStart() override {
        Log(tag + ".start");
        StartRoutine(StepWaiter());
        StartRoutine(FrameWaiter());
        if (withTweens) {
            TweenSystem& tw = *world().Get<TweenSystem>();
            tw.Value(*this, 0.0f, 1.0f, 100.0f, [this](float) { Log(tag + ".tween-frame"); });
            tw.Value(*this, 0.0f, 1.0f, 100.0f, [this](float) { Log(tag + ".tween-step"); })
                .SetUpdate(TweenUpdate::Physics);
        }
    }
    bool withTweens = false;
    void OnPhysicsStep() override { Log(tag + ".physics"); }
    void OnUpdate() override { Log(tag + ".update"); }
    void OnLateUpdate() override { Log(tag + ".late"); }
    void OnDestroy() override { Log(tag + ".destroy"); }

private:
    Routine StepWaiter() {
        for (;;) {
            co_await NextPhysicsStep();
            Log(tag + ".routine-step");
        }
    }
    Routine FrameWaiter() {
        for (;;) {
            co_await NextFrame();
            Log(tag + ".routine-frame");
        }
    }
};

class FrameOrderTest : public ::testing::Test {
protected:
    void SetUp() override {
        gLog = &log;
        testing::WriteScenes(dir, {}, 2);
        t = testing::MakeEngine(dir.path());
    }
    void TearDown() override { gLog = nullptr; }

    Recorder* Add(const std::string& tag, Transform* parent = nullptr) {
        GameObject* o = t.world().CreateObject(tag, parent);
        auto* r = o->AddComponent<Recorder>();
        r->tag = tag;
        return r;
    }

    testing::TempDir dir;
    testing::TestEngine t;
    std::vector<std::string> log;
};

TEST_F(FrameOrderTest, OneFrameRunsThePhasesInOrder) {
    World& w = t.world();
    w.BeginBuild();
    Recorder* a = Add("a");
    Add("b", &a->transform());
    a->withTweens = true;
    w.EndBuild();
    EXPECT_EQ(log, (std::vector<std::string>{"a.create", "b.create"}));

    // Frame 1 at 0.02 s: components are not started yet when the step runs,
    // so the step reaches nobody; start comes before the first update.
    log.clear();
    t.engine->RunFrame(0.02f);
    EXPECT_EQ(log, (std::vector<std::string>{"a.start", "b.start", "a.update", "b.update", "a.tween-frame", "a.late",
                                             "b.late"}));

    // Frame 2: step hooks, step tweens, step routines; then updates, frame
    // routines, frame tweens, late updates, and the destroys at the end.
    log.clear();
    w.Destroy(&a->gameObject());
    t.engine->RunFrame(0.02f);
    EXPECT_EQ(log, (std::vector<std::string>{"a.physics", "b.physics", "a.tween-step", "a.routine-step", "b.routine-step",
                                             "a.update", "b.update", "a.routine-frame", "b.routine-frame",
                                             "a.tween-frame", "a.late", "b.late", "b.destroy", "a.destroy"}));

    // The destroyed tree is gone: nothing more is called, routines stopped with it.
    log.clear();
    t.engine->RunFrame(0.02f);
    EXPECT_TRUE(log.empty());
}

TEST_F(FrameOrderTest, PhysicsStepsFollowScaledTime) {
    World& w = t.world();
    w.BeginBuild();
    Add("a");
    w.EndBuild();
    t.engine->RunFrame(0.0f);  // start
    auto steps = [&] {
        int n = 0;
        for (const auto& s : log) n += s == "a.physics" ? 1 : 0;
        return n;
    };
    log.clear();
    t.engine->RunFrame(0.05f);  // 2.5 steps of 0.02 s
    EXPECT_EQ(steps(), 2);
    log.clear();
    t.engine->RunFrame(0.01f);  // the half step left over completes
    EXPECT_EQ(steps(), 1);
    log.clear();
    w.time().timeScale = 0.0f;
    t.engine->RunFrame(0.05f);
    EXPECT_EQ(steps(), 0);
    EXPECT_EQ(w.time().deltaTime, 0.0f);
}

// What a frame has left of a step says where between the last two physics
// states it is drawn: at 60 frames a second on 50 steps a second the fraction
// walks down by a sixth each frame and starts again.
TEST_F(FrameOrderTest, TheStepFractionIsTheFramesLeftoverOfAStep) {
    Time& time = t.world().time();
    const float expected[] = {5.0f / 6, 4.0f / 6, 3.0f / 6, 2.0f / 6, 1.0f / 6, 0.0f, 5.0f / 6, 4.0f / 6};
    for (float f : expected) {
        t.engine->RunFrame(1.0f / 60.0f);
        EXPECT_NEAR(time.stepFraction, f, 1e-4f) << "frame " << time.frameCount;
    }
    // Paused: no steps and no drift; the drawn pose holds still.
    time.timeScale = 0.0f;
    t.engine->RunFrame(1.0f / 60.0f);
    EXPECT_NEAR(time.stepFraction, 4.0f / 6, 1e-4f);
    time.timeScale = 1.0f;
    // A backlog given up (more steps than a frame may take) starts afresh.
    time.maxPhysicsStepsPerFrame = 2;
    t.engine->RunFrame(0.09f);
    EXPECT_EQ(time.stepFraction, 0.0f);
}

}  // namespace
}  // namespace wobble
