// Routines: the four waits, the first stage running at once, and stopping
// with their owner.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace wobble {
namespace {

struct Owner : Component {
    std::vector<std::string> log;
    bool flag = false;

    // Each stage logs the frame it resumed in, so the log shows both order and timing. The
    // argument is taken by value because a coroutine keeps its own copy across waits, where a
    // reference could dangle.
    Routine Waits(float seconds) {
        log.push_back("begin");
        co_await Seconds(seconds);
        log.push_back("after-seconds@" + std::to_string(world().time().frameCount));
        // The condition reads the owner's flag through this, so it may be tested only while the
        // owner lives.
        co_await Until([this] { return flag; });
        log.push_back("after-until@" + std::to_string(world().time().frameCount));
        co_await NextPhysicsStep();
        log.push_back(std::string("after-step") + (world().time().inPhysicsStep ? "-in-step" : ""));
        co_await NextFrame();
        log.push_back("done@" + std::to_string(world().time().frameCount));
    }
};

class RoutineTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::WriteScenes(dir, {}, 2);
        t = testing::MakeEngine(dir.path());
        owner = t.world().CreateObject("owner")->AddComponent<Owner>();
    }
    // Declared before the engine so that it is destroyed after it: the engine was built on this
    // directory.
    testing::TempDir dir;
    testing::TestEngine t;
    Owner* owner = nullptr;
};

TEST_F(RoutineTest, WaitsResumeInTheirPhases) {
    owner->StartRoutine(owner->Waits(0.1f));
    ASSERT_EQ(owner->log, (std::vector<std::string>{"begin"}));  // the first stage runs at once
    t.Frames(5);  // frames 1..5: 0.083 s
    EXPECT_EQ(owner->log.size(), 1u);
    t.Frames(1);  // frame 6 reaches 0.1 s
    EXPECT_EQ(owner->log.back(), "after-seconds@6");
    t.Frames(3);
    // Three more frames pass with the flag still false, so the routine stays put at two entries.
    EXPECT_EQ(owner->log.size(), 2u);
    owner->flag = true;
    t.Frames(1);
    EXPECT_EQ(owner->log.back(), "after-until@10");
    // Ten frames make 0.1667 s, short of the step due at 0.18 s; eleven make 0.1833 s and pass it.
    t.Frames(1);  // frame 11 holds the next 0.02 s step
    EXPECT_EQ(owner->log.back(), "after-step-in-step");
    t.Frames(1);
    // The wait for a frame began inside frame 11's physics step, and it does not end later in that
    // same frame.
    EXPECT_EQ(owner->log.back(), "done@12");
}

TEST_F(RoutineTest, ZeroSecondsStillLastsToTheNextFrame) {
    struct Z : Component {
        int stage = 0;
        Routine R() {
            stage = 1;
            co_await Seconds(0.0f);
            stage = 2;
        }
    };
    auto* z = t.world().CreateObject("z")->AddComponent<Z>();
    z->StartRoutine(z->R());
    // Even a wait of zero suspends: the code after it has not run when StartRoutine returns.
    EXPECT_EQ(z->stage, 1);
    t.Frames(1);
    EXPECT_EQ(z->stage, 2);
}

TEST_F(RoutineTest, RoutinesStopSilentlyWithTheirOwnerOrOnRequest) {
    // A hundred seconds will not pass in this test, so only the stop can end the routine.
    RoutineId id = owner->StartRoutine(owner->Waits(100.0f));
    EXPECT_TRUE(t.world().routines().IsRunning(id));
    owner->StopRoutine(id);
    t.Frames(1);
    EXPECT_FALSE(t.world().routines().IsRunning(id));

    owner->StartRoutine(owner->Waits(0.05f));
    // A count of one also shows that the stopped routine has left the list.
    EXPECT_EQ(t.world().routines().Count(), 1u);
    t.world().Destroy(&owner->gameObject());
    // Ten frames are well past the 0.05 s wait, but the routine would then sit waiting for a flag
    // that is never set. The count can only fall to zero through the owner's destruction.
    t.Frames(10);
    EXPECT_EQ(t.world().routines().Count(), 0u);
}

TEST_F(RoutineTest, ARoutineThatEndsAtOnceLeavesNothingRunning) {
    struct Quick : Component {
        int ran = 0;
        Routine R() {
            ++ran;
            // Without a co_ keyword in its body this would not be a coroutine at all.
            co_return;
        }
    };
    auto* q = t.world().CreateObject("q")->AddComponent<Quick>();
    RoutineId id = q->StartRoutine(q->R());
    EXPECT_EQ(q->ran, 1);
    // A routine that finished in its first stage has nothing left to stop, and its id is 0.
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(t.world().routines().Count(), 0u);
}

}  // namespace
}  // namespace wobble
