// The tweening facility: easing curves, delays, relative targets, loops,
// frame and physics updates, callbacks and silent death with the target.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/world.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/image.h"
#include "engine/ui/panel_group.h"
#include "engine/ui/text.h"
#include "tests/support/test_support.h"

namespace wobble {
namespace {

// Checks tweening by moving time by hand and comparing properties with values worked out on paper.
// The easing tests call Evaluate directly and need no world. The fixture tests create a tween,
// call Step with an update kind and a number of seconds, then read the property back, so each
// expected value depends on the sum of the steps before it. Two further tests boot an engine and
// go through Frames instead, which shows which clock feeds each update kind.
struct EaseCase {
    Ease ease;
    // Overshoot for the back curves and amplitude for the bounce. The rows pass -1 for the curve's
    // default: OutBack at -1 gives 1.0876975, the result for an overshoot of 1.70158.
    float param;
    float t;
    float expected;
};

TEST(EaseTest, EveryCurveStartsAtZeroEndsAtOneAndHitsItsMidValue) {
    // The values follow from the curve formulas. InOutCubic at 0.25 is 4 * 0.25^3 = 0.0625, and at
    // 0.75 it is 1 - 0.0625. Amplitude 0.5 halves the bounce's distance from 1: 1 - 0.5 * (1 -
    // 0.765625) = 0.8828125.
    const EaseCase cases[] = {
        {Ease::Linear, -1, 0.5f, 0.5f},
        {Ease::InCubic, -1, 0.5f, 0.125f},
        {Ease::OutCubic, -1, 0.5f, 0.875f},
        {Ease::InOutCubic, -1, 0.5f, 0.5f},
        {Ease::InOutCubic, -1, 0.25f, 0.0625f},
        {Ease::InOutCubic, -1, 0.75f, 0.9375f},
        {Ease::OutQuad, -1, 0.5f, 0.75f},
        {Ease::OutQuad, -1, 0.25f, 0.4375f},
        {Ease::InBack, -1, 0.5f, -0.0876975f},
        {Ease::OutBack, -1, 0.5f, 1.0876975f},
        {Ease::OutBack, 2.0f, 0.5f, 1.125f},
        {Ease::OutBounce, -1, 0.5f, 0.765625f},
        {Ease::OutBounce, -1, 0.2f, 0.3025f},
        {Ease::OutBounce, 0.5f, 0.5f, 0.8828125f},
    };
    for (const EaseCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.ease));
        // The ends are compared exactly, while the middle value gets a tolerance, because a tween
        // has to start and land on its values without rounding error.
        EXPECT_EQ(Evaluate(c.ease, 0.0f, c.param), 0.0f);
        EXPECT_EQ(Evaluate(c.ease, 1.0f, c.param), 1.0f);
        EXPECT_NEAR(Evaluate(c.ease, c.t, c.param), c.expected, 1e-5f) << "at " << c.t;
    }
}

TEST(EaseTest, BackCurvesOvershootByTheirNamedAmountAndBounceReboundsByItsAmplitude) {
    // Finds the highest or lowest value over 1001 evenly spaced samples, both ends included. The
    // starting values of -10 and 10 lie outside the range of the curves used here, so the first
    // sample replaces them. Sampling can miss the true peak slightly, hence the loose 2e-3
    // tolerance.
    auto extreme = [](Ease e, float param, bool wantMax) {
        float best = wantMax ? -10.0f : 10.0f;
        for (int i = 0; i <= 1000; ++i) {
            float v = Evaluate(e, static_cast<float>(i) / 1000.0f, param);
            best = wantMax ? std::fmax(best, v) : std::fmin(best, v);
        }
        return best;
    };
    // The default overshoot of 1.70158 peaks ten per cent past the end.
    EXPECT_NEAR(extreme(Ease::OutBack, -1.0f, true), 1.1f, 2e-3f);
    EXPECT_NEAR(extreme(Ease::InBack, -1.0f, false), -0.1f, 2e-3f);
    // An overshoot of 4 peaks near 1.38 against 1.1 for the default, so the margin of 0.1 is met
    // with room to spare.
    EXPECT_GT(extreme(Ease::OutBack, 4.0f, true), extreme(Ease::OutBack, -1.0f, true) + 0.1f);
    // No overshoot: back turns into a plain cubic that never passes the end.
    EXPECT_LE(extreme(Ease::OutBack, 0.0f, true), 1.0f);
    EXPECT_NEAR(Evaluate(Ease::OutBack, 0.5f, 0.0f), Evaluate(Ease::OutCubic, 0.5f), 1e-6f);
    // The bounce stays within 0..1; the first fall is the same at any
    // amplitude, and amplitude 0 keeps it on the ground after the first hit.
    EXPECT_LE(extreme(Ease::OutBounce, -1.0f, true), 1.0f);
    EXPECT_GE(extreme(Ease::OutBounce, -1.0f, false), 0.0f);
    // The first hit comes at 1 / 2.75, about 0.364, so 0.3 is still in the first fall and 0.6 is
    // in the first rebound.
    EXPECT_FLOAT_EQ(Evaluate(Ease::OutBounce, 0.3f, 0.25f), Evaluate(Ease::OutBounce, 0.3f));
    EXPECT_FLOAT_EQ(Evaluate(Ease::OutBounce, 0.6f, 0.0f), 1.0f);
    // A larger amplitude dips further below 1: at 0.6 the full bounce gives about 0.77 and the
    // half bounce about 0.89.
    EXPECT_LT(Evaluate(Ease::OutBounce, 0.6f, 1.0f), Evaluate(Ease::OutBounce, 0.6f, 0.5f));
}

// Each test gets a fresh fixture, so the active count and the pool size start from nothing and can
// be compared with plain numbers.
class TweenTest : public ::testing::Test {
protected:
    GameObject* Make(const char* name = "o") { return world.CreateObject(name); }
    float X(GameObject* o) { return o->transform().localPosition().x; }
    // Members are destroyed in reverse order, so the tween system goes before the world whose
    // objects it animates.
    World world;
    TweenSystem tw;
};

TEST_F(TweenTest, APositionTweenFollowsItsCurveAndEndsExactlyOnTheTarget) {
    GameObject* o = Make();
    o->transform().SetLocalPosition({2, 0, 0});
    int completions = 0;
    Tween h = tw.MoveLocal(o->transform(), {6, 0, 0}, 1.0f).SetEase(Ease::Linear).OnComplete([&] {
        ++completions;
        // The final value is in place when the callback runs.
        EXPECT_EQ(X(o), 6.0f);
    });
    // A quarter of the way from 2 to 6 is 3. The next step brings the total to 0.75 s, which gives
    // 5.
    tw.Step(TweenUpdate::Frame, 0.25f);
    EXPECT_FLOAT_EQ(X(o), 3.0f);
    tw.Step(TweenUpdate::Frame, 0.5f);
    EXPECT_FLOAT_EQ(X(o), 5.0f);
    EXPECT_TRUE(h.IsActive());
    tw.Step(TweenUpdate::Frame, 0.3f);  // past the end: clamps
    EXPECT_EQ(X(o), 6.0f);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(h.IsActive());
    // A step after the end must neither move the object nor run the callback a second time.
    tw.Step(TweenUpdate::Frame, 0.3f);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(tw.ActiveCount(), 0u);
}

TEST_F(TweenTest, WithoutANamedEasingATweenUsesOutQuad) {
    GameObject* o = Make();
    tw.MoveLocal(o->transform(), {1, 0, 0}, 1.0f);
    tw.Step(TweenUpdate::Frame, 0.5f);
    // OutQuad at half time is 1 - 0.5^2 = 0.75, which a linear tween, at 0.5, could not be
    // mistaken for.
    EXPECT_FLOAT_EQ(X(o), 0.75f);
}

TEST_F(TweenTest, ADelayHoldsTheTweenAndItsStartValueIsReadWhenTheDelayEnds) {
    GameObject* o = Make();
    tw.MoveLocal(o->transform(), {10, 0, 0}, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f);
    tw.Step(TweenUpdate::Frame, 0.25f);
    EXPECT_EQ(X(o), 0.0f);
    o->transform().SetLocalPosition({6, 0, 0});  // moved during the delay
    // The first 0.25 s of this step uses up the delay and the rest counts as play. From the new
    // start that gives 6 + 4 * 0.25 = 7; a start value read at creation would give 2.5.
    tw.Step(TweenUpdate::Frame, 0.5f);            // 0.25 s into the play
    EXPECT_FLOAT_EQ(X(o), 7.0f);
    tw.Step(TweenUpdate::Frame, 0.75f);
    EXPECT_EQ(X(o), 10.0f);
}

// The position ends at start plus offset, (2 + 1, 1 - 1, 0), and the single scale number is added
// to all three axes. Taken as absolute targets, the same calls would end at (1, -1, 0) and 0.5.
TEST_F(TweenTest, ARelativeTargetIsAnOffsetFromTheStartValue) {
    GameObject* o = Make();
    o->transform().SetLocalPosition({2, 1, 0});
    o->transform().SetLocalScale({2, 2, 2});
    tw.MoveLocal(o->transform(), {1, -1, 0}, 1.0f).SetRelative();
    tw.Scale(o->transform(), 0.5f, 1.0f).SetRelative();
    tw.Step(TweenUpdate::Frame, 1.0f);
    EXPECT_EQ(o->transform().localPosition(), (Vec3{3, 0, 0}));
    EXPECT_EQ(o->transform().localScale(), (Vec3{2.5f, 2.5f, 2.5f}));
}

TEST_F(TweenTest, RestartLoopsReplayFromTheStartAndCompleteOnceAfterTheLast) {
    GameObject* o = Make();
    int done = 0;
    tw.MoveLocal(o->transform(), {1, 0, 0}, 1.0f).SetEase(Ease::Linear).SetLoops(3).OnComplete([&] { ++done; });
    // Time left over from one play carries into the next: 1.5 s is halfway through the second
    // play, and 2.75 s is three quarters through the third.
    tw.Step(TweenUpdate::Frame, 1.5f);
    EXPECT_FLOAT_EQ(X(o), 0.5f);
    tw.Step(TweenUpdate::Frame, 1.25f);
    EXPECT_NEAR(X(o), 0.75f, 1e-5f);
    EXPECT_EQ(done, 0);
    tw.Step(TweenUpdate::Frame, 0.25f);
    // At exactly 3 s the last play rests on its target and does not wrap round to the start value.
    EXPECT_EQ(X(o), 1.0f);
    EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, YoyoLoopsRunEveryOtherPlayBackwards) {
    GameObject* o = Make();
    int done = 0;
    tw.MoveLocal(o->transform(), {4, 0, 0}, 1.0f).SetEase(Ease::InCubic).SetLoops(2, LoopType::Yoyo).OnComplete([&] { ++done; });
    tw.Step(TweenUpdate::Frame, 0.5f);
    EXPECT_FLOAT_EQ(X(o), 0.5f);  // 4 * 0.125
    // The total is 1.5 s, so the backward play reads the curve at 0.5 again. Easing the way back
    // afresh from 4 to 0 would give 3.5 here instead.
    tw.Step(TweenUpdate::Frame, 1.0f);  // halfway back: the curve mirrored in time
    EXPECT_FLOAT_EQ(X(o), 0.5f);
    tw.Step(TweenUpdate::Frame, 0.25f);
    EXPECT_NEAR(X(o), 4.0f * 0.25f * 0.25f * 0.25f, 1e-5f);
    tw.Step(TweenUpdate::Frame, 0.25f);
    EXPECT_EQ(X(o), 0.0f);  // an even number of yoyo plays ends where it began
    EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, EndlessLoopsNeverCompleteAndKeepTheirPhaseOverLongRuns) {
    GameObject* a = Make("a");
    GameObject* b = Make("b");
    bool done = false;
    tw.MoveLocal(a->transform(), {1, 0, 0}, 1.0f).SetEase(Ease::Linear).SetLoops(-1).OnComplete([&] { done = true; });
    Tween yoyo = tw.MoveLocal(b->transform(), {1, 0, 0}, 1.0f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo);
    for (int i = 0; i < 400; ++i) tw.Step(TweenUpdate::Frame, 0.25f);  // 100 s
    tw.Step(TweenUpdate::Frame, 0.25f);
    EXPECT_NEAR(X(a), 0.25f, 1e-4f);
    EXPECT_NEAR(X(b), 0.25f, 1e-4f);  // 100 plays done: an even count, so forward again
    // This brings the total to 101.25 s. With 101 plays done the count is odd, so the yoyo runs
    // backwards and stands at 1 - 0.25.
    tw.Step(TweenUpdate::Frame, 1.0f);
    EXPECT_NEAR(X(b), 0.75f, 1e-4f);  // backwards now
    EXPECT_FALSE(done);
    EXPECT_TRUE(yoyo.IsActive());
    // One huge step does not spin through the plays one by one.
    tw.Step(TweenUpdate::Frame, 1.0e7f + 0.5f);
    EXPECT_TRUE(yoyo.IsActive());
}

// Each Step call names one update kind and leaves tweens of the other kind where they are, so the
// two positions differ after the same calls.
TEST_F(TweenTest, PhysicsTweensAdvanceOnlyInPhysicsStepsAndFrameTweensOnlyInFrames) {
    GameObject* f = Make("f");
    GameObject* p = Make("p");
    tw.MoveLocal(f->transform(), {1, 0, 0}, 1.0f).SetEase(Ease::Linear);
    tw.MoveLocal(p->transform(), {1, 0, 0}, 1.0f).SetEase(Ease::Linear).SetUpdate(TweenUpdate::Physics);
    tw.Step(TweenUpdate::Physics, 0.02f);
    tw.Step(TweenUpdate::Physics, 0.02f);
    EXPECT_EQ(X(f), 0.0f);
    EXPECT_FLOAT_EQ(X(p), 0.04f);
    tw.Step(TweenUpdate::Frame, 0.5f);
    EXPECT_FLOAT_EQ(X(f), 0.5f);
    EXPECT_FLOAT_EQ(X(p), 0.04f);
}

TEST(TweenEngineTest, TheFrameLoopDrivesFrameTweensByScaledTimeAndPhysicsTweensByFixedSteps) {
    testing::TempDir dir;
    testing::WriteScenes(dir, {{0, "[{\"name\": \"A\"}, {\"name\": \"B\"}]"}}, 2);
    auto t = testing::MakeEngine(dir.path());
    std::string err;
    // An assertion that stops the test, since the lookups below need the objects that the booted
    // scene holds.
    ASSERT_TRUE(t.engine->Boot(0, err)) << err;
    GameObject* a = t.world().FindObject("A");
    GameObject* b = t.world().FindObject("B");
    // These tweens belong to the engine's own system, so Frames advances them and the test makes
    // no Step calls.
    t.engine->tweens().MoveLocal(a->transform(), {1, 0, 0}, 1.0f).SetEase(Ease::Linear);
    t.engine->tweens().MoveLocal(b->transform(), {1, 0, 0}, 1.0f).SetEase(Ease::Linear).SetUpdate(TweenUpdate::Physics);
    t.Frames(3, 1.0f / 60.0f);  // 0.05 s: two physics steps of 0.02 s
    EXPECT_NEAR(a->transform().localPosition().x, 0.05f, 1e-5f);
    EXPECT_NEAR(b->transform().localPosition().x, 0.04f, 1e-5f);
    t.world().time().timeScale = 0.0f;  // frozen game time moves neither
    t.Frames(10);
    EXPECT_NEAR(a->transform().localPosition().x, 0.05f, 1e-5f);
    EXPECT_NEAR(b->transform().localPosition().x, 0.04f, 1e-5f);
}

TEST(TweenEngineTest, UnscaledTweensRunOnWallClockTimeThroughAPause) {
    testing::TempDir dir;
    testing::WriteScenes(dir, {{0, "[{\"name\": \"A\"}, {\"name\": \"B\"}]"}}, 2);
    auto t = testing::MakeEngine(dir.path());
    std::string err;
    ASSERT_TRUE(t.engine->Boot(0, err)) << err;
    GameObject* a = t.world().FindObject("A");
    GameObject* b = t.world().FindObject("B");
    t.engine->tweens().MoveLocal(a->transform(), {1, 0, 0}, 1.0f).SetEase(Ease::Linear).SetUpdate(TweenUpdate::Unscaled);
    t.engine->tweens().MoveLocal(b->transform(), {1, 0, 0}, 1.0f).SetEase(Ease::Linear);
    t.world().time().timeScale = 0.5f;  // slowed game time does not slow it
    // Six frames of 0.05 s are 0.3 s of real time but 0.15 s of game time at half speed.
    t.Frames(6, 0.05f);
    EXPECT_NEAR(a->transform().localPosition().x, 0.3f, 1e-5f);
    EXPECT_NEAR(b->transform().localPosition().x, 0.15f, 1e-5f);
    t.world().time().timeScale = 0.0f;  // paused: the game's tween waits, this one goes on
    // Another 0.2 s of real time takes the unscaled tween from 0.3 to 0.5, while the other gets no
    // time at all.
    t.Frames(4, 0.05f);
    EXPECT_NEAR(a->transform().localPosition().x, 0.5f, 1e-5f);
    EXPECT_NEAR(b->transform().localPosition().x, 0.15f, 1e-5f);
}

TEST_F(TweenTest, UpdateCallbacksFollowEveryStepAndACompletionMayChainTheNextTween) {
    GameObject* o = Make();
    std::vector<float> seen;
    int chained = 0;
    tw.MoveLocal(o->transform(), {1, 0, 0}, 0.5f)
        .SetEase(Ease::Linear)
        .OnUpdate([&] { seen.push_back(X(o)); })
        .OnComplete([&] {
            // Starts a tween while the system is still inside Step, so adding one must not disturb
            // the pass in progress.
            tw.MoveLocal(o->transform(), {0, 0, 0}, 0.5f).SetEase(Ease::Linear).OnComplete([&] { ++chained; });
        });
    tw.Step(TweenUpdate::Frame, 0.25f);
    tw.Step(TweenUpdate::Frame, 0.25f);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FLOAT_EQ(seen[0], 0.5f);
    EXPECT_FLOAT_EQ(seen[1], 1.0f);
    // The chained tween waits for the next pass.
    EXPECT_EQ(X(o), 1.0f);
    tw.Step(TweenUpdate::Frame, 0.25f);
    EXPECT_FLOAT_EQ(X(o), 0.5f);
    tw.Step(TweenUpdate::Frame, 0.25f);
    EXPECT_EQ(chained, 1);
    // The chained tween has no update callback of its own and does not inherit the one from the
    // tween before it.
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(TweenTest, ATweenWhoseTargetIsDestroyedEndsSilently) {
    GameObject* o = Make("doomed");
    GameObject* keeper = Make("keeper");
    Image* img = keeper->AddComponent<Image>();
    int updates = 0;
    int completions = 0;
    Tween move = tw.MoveLocal(o->transform(), {1, 0, 0}, 1.0f).OnUpdate([&] { ++updates; }).OnComplete([&] { ++completions; });
    // A plain value whose owner is the doomed object dies with it too.
    float value = 0.0f;
    tw.Value(*o, 0.0f, 1.0f, 1.0f, [&](float v) { value = v; }).OnComplete([&] { ++completions; });
    tw.Alpha(*img, 0.0f, 1.0f);
    tw.Step(TweenUpdate::Frame, 0.25f);
    EXPECT_EQ(updates, 1);
    float frozen = value;
    // Both calls come before the next step, so that step is the first to meet the missing target.
    world.Destroy(o);
    world.ProcessDestroys();
    // The total of 1.25 s is past the end of all three tweens, so a completion count of zero shows
    // that the two on the doomed object were dropped, not just unfinished.
    tw.Step(TweenUpdate::Frame, 1.0f);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(value, frozen);
    EXPECT_FALSE(move.IsActive());
    EXPECT_EQ(img->color.a, 0.0f);  // the live target's tween went on to its end
    EXPECT_EQ(tw.ActiveCount(), 0u);
}

TEST_F(TweenTest, OverlayPropertiesTweenThroughTheirComponents) {
    GameObject* o = Make();
    auto* group = o->AddComponent<PanelGroup>();
    auto* image = o->AddComponent<Image>();
    auto* text = o->AddComponent<Text>();
    group->alpha = 0.0f;
    image->fillAmount = 0.2f;
    text->color = {0, 1, 0, 1};
    // No start values are given, so each tween takes them from its component. Fill and alpha run
    // on the same image at once without disturbing each other.
    tw.Alpha(*group, 1.0f, 1.0f).SetEase(Ease::Linear);
    tw.Fill(*image, 0.6f, 1.0f).SetEase(Ease::Linear);
    tw.Color(*text, Rgba::White(), 1.0f).SetEase(Ease::Linear);
    tw.Alpha(*image, 0.0f, 1.0f).SetEase(Ease::Linear);
    tw.Step(TweenUpdate::Frame, 0.5f);
    EXPECT_FLOAT_EQ(group->alpha, 0.5f);
    EXPECT_FLOAT_EQ(image->fillAmount, 0.4f);
    EXPECT_FLOAT_EQ(image->color.a, 0.5f);
    // Channels blend separately: red and blue go from 0 to 1 and are at half, while green and
    // alpha are 1 at both ends and stay there.
    EXPECT_EQ(text->color, (Rgba{0.5f, 1.0f, 0.5f, 1.0f}));
    tw.Step(TweenUpdate::Frame, 0.5f);
    EXPECT_EQ(group->alpha, 1.0f);
    EXPECT_EQ(image->fillAmount, 0.6f);
    EXPECT_EQ(text->color, Rgba::White());
}

TEST_F(TweenTest, RotationsTurnTheShortWayOrAddEulerAnglesAboutTheLocalAxes) {
    GameObject* a = Make("a");
    GameObject* b = Make("b");
    // 270 degrees about z is reached the short way, through -45 at the middle.
    tw.RotateLocal(a->transform(), {0, 0, 270}, 1.0f).SetEase(Ease::Linear);
    // Adding a full turn passes every angle on the way round.
    b->transform().SetLocalRotation(Quat::Euler(90, 0, 0));
    // A full turn ends in the orientation it began with, so a shortest way blend would not move at
    // all. The angle itself has to be advanced: 360 degrees in 2 s is 90 after half a second.
    tw.RotateLocal(b->transform(), {0, 0, 360}, 2.0f, RotateMode::AddEulerLocal).SetEase(Ease::Linear).SetLoops(-1);
    tw.Step(TweenUpdate::Frame, 0.5f);
    EXPECT_NEAR(a->transform().localEulerAngles().z, 315.0f, 1e-2f);
    // A quarter turn about b's own z, after its 90 degree tilt about x.
    Quat expected = Quat::Euler(90, 0, 0) * Quat::Euler(0, 0, 90);
    // A quaternion and its negative are the same rotation, so the absolute dot product is compared
    // with 1.
    EXPECT_NEAR(std::fabs(Quat::Dot(b->transform().localRotation(), expected)), 1.0f, 1e-5f);
    tw.Step(TweenUpdate::Frame, 0.5f);
    EXPECT_NEAR(a->transform().localEulerAngles().z, 270.0f, 1e-2f);
    expected = Quat::Euler(90, 0, 0) * Quat::Euler(0, 0, 180);
    EXPECT_NEAR(std::fabs(Quat::Dot(b->transform().localRotation(), expected)), 1.0f, 1e-5f);
    // World rotations under a turned parent.
    GameObject* parent = Make("parent");
    GameObject* child = world.CreateObject("child", &parent->transform());
    parent->transform().SetLocalRotation(Quat::Euler(0, 0, 30));
    tw.Rotate(child->transform(), {0, 0, 90}, 1.0f).SetEase(Ease::Linear);
    tw.Step(TweenUpdate::Frame, 1.0f);
    // The target is a world angle, so the local angle has to make up for the parent: 90 - 30 = 60.
    EXPECT_NEAR(child->transform().eulerAngles().z, 90.0f, 1e-2f);
    EXPECT_NEAR(child->transform().localEulerAngles().z, 60.0f, 1e-2f);
}

TEST_F(TweenTest, KillStopsWithoutTheCallbackAndCompleteJumpsToTheEnd) {
    GameObject* o = Make();
    int done = 0;
    Tween k = tw.MoveLocal(o->transform(), {1, 0, 0}, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++done; });
    tw.Step(TweenUpdate::Frame, 0.5f);
    k.Kill();
    // Without the kill this step would finish the tween; instead x stays where the kill left it.
    tw.Step(TweenUpdate::Frame, 0.5f);
    EXPECT_FLOAT_EQ(X(o), 0.5f);
    EXPECT_EQ(done, 0);
    Tween c = tw.MoveLocal(o->transform(), {3, 0, 0}, 1.0f).OnComplete([&] { ++done; });
    // No step has run yet, so completing must work on a tween that has not started, setting the
    // target and running the callback at once.
    c.Complete();
    EXPECT_EQ(X(o), 3.0f);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(c.IsActive());
    // Calls on an ended handle do nothing.
    c.SetDelay(1.0f).SetEase(Ease::Linear).Kill();
    // A zero duration tween lands on its first step.
    tw.MoveLocal(o->transform(), {5, 0, 0}, 0.0f).OnComplete([&] { ++done; });
    // Even a step of zero seconds must start and finish it, with no division by the zero duration.
    // The count of 2 is one from Complete and one from here; the killed tween added nothing.
    tw.Step(TweenUpdate::Frame, 0.0f);
    EXPECT_EQ(X(o), 5.0f);
    EXPECT_EQ(done, 2);
}

TEST_F(TweenTest, EndedTweensGoBackToThePoolSoSteadyPlayDoesNotGrowIt) {
    GameObject* o = Make();
    // All eight move the same object, yet none replaces another: each takes its own slot, so the
    // pool grows to 8.
    for (int i = 0; i < 8; ++i) tw.MoveLocal(o->transform(), {1, 0, 0}, 0.1f);
    tw.Step(TweenUpdate::Frame, 0.2f);
    const std::size_t pool = tw.PoolSize();
    EXPECT_EQ(pool, 8u);
    // A thousand more, never more than eight alive at once, reuse the slots.
    for (int round = 0; round < 125; ++round) {
        for (int i = 0; i < 8; ++i) tw.MoveLocal(o->transform(), {static_cast<float>(i), 0, 0}, 0.1f);
        // Each step is longer than the 0.1 s tweens, so all eight end and free their slots before
        // the next round. Without reuse the pool would reach 1008.
        tw.Step(TweenUpdate::Frame, 0.2f);
    }
    EXPECT_EQ(tw.PoolSize(), pool);
    EXPECT_EQ(tw.ActiveCount(), 0u);
}

}  // namespace
}  // namespace wobble
