// The player prefab's jelly as a player sees it: it keeps its volume (within
// a tenth) through a squash, a stretch, a landing and a roll, so that pulled
// down or pressed flat it spreads instead of sinking, but no further than
// twice its size; a landing squashes it and it springs back; and a quick
// flick of the finger rolls it a little way in the flick's direction, where
// it stays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/physics/box_collider.h"
#include "game/core/game_manager.h"
#include "game/util/tarvo_utilities.h"
#include "tests/game/player/player_feel_rig.h"

namespace wobble {
namespace {

using testing::PlayerFeelRig;

struct Extent {
    float height = 0.0f, width = 0.0f, depth = 0.0f;
};

Extent Measure(const SoftBodyActor& body) {
    Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    for (int i = 0; i < body.particleCount(); ++i) {
        Vec3 p = body.ParticlePosition(i);
        lo = Vec3::Min(lo, p);
        hi = Vec3::Max(hi, p);
    }
    return {hi.y - lo.y, hi.x - lo.x, hi.z - lo.z};
}

class PlayerJellyTest : public ::testing::Test {
protected:
    void SetUp() override {
        rig.Build();
        if (HasFatalFailure()) return;
        rig.Hold({0, 0}, 1.5f);  // settled on the floor
        rest = Measure(*rig.body);
        restVolume = rig.body->RestVolume();
        ASSERT_GT(restVolume, 0.3f);
    }
    // Runs `frames` frames, doing `each` before every one; records the volume's
    // range (as fractions of the rest volume) and the smallest height and widest width.
    void Watch(int frames, const std::function<void(int)>& each) {
        for (int i = 0; i < frames; ++i) {
            each(i);
            float v = rig.body->Volume() / restVolume;
            lowVolume = std::min(lowVolume, v);
            highVolume = std::max(highVolume, v);
            Extent e = Measure(*rig.body);
            lowest = std::min(lowest, e.height);
            widest = std::max(widest, e.width);
        }
    }
    void Report(const char* what) const {
        Extent e = Measure(*rig.body);
        std::printf("%s: height %.0f %%, width %.0f %%, depth %.0f %% of rest; volume %.1f..%.1f %% of rest\n", what,
                    100 * e.height / rest.height, 100 * e.width / rest.width, 100 * e.depth / rest.depth, 100 * lowVolume,
                    100 * highVolume);
    }
    void ExpectVolumeKept(const char* what) const {
        EXPECT_GT(lowVolume, 0.9f) << what;
        EXPECT_LT(highVolume, 1.1f) << what;
    }

    PlayerFeelRig rig;
    Extent rest;
    float restVolume = 0.0f;
    float lowVolume = 1e30f, highVolume = -1e30f, lowest = 1e30f, widest = 0.0f;
};

TEST_F(PlayerJellyTest, AtRestItHoldsItsVolume) {
    Watch(60, [&](int) { rig.Hold({0, 0}, 1.0f / 60.0f); });
    Report("rest");
    EXPECT_NEAR(lowVolume, 1.0f, 0.03f);
    EXPECT_NEAR(highVolume, 1.0f, 0.03f);
}

TEST_F(PlayerJellyTest, PulledDownItSquashesAndSpreads) {
    Watch(90, [&](int) { rig.Hold({0, -1}, 1.0f / 60.0f); });
    Report("squash (stick down)");
    ExpectVolumeKept("squash");
    // Soft, but firm enough to hold together: it sinks to about four fifths of its height.
    EXPECT_LT(lowest, rest.height * 0.8f);
    EXPECT_GT(Measure(*rig.body).width, rest.width * 1.1f) << "squashed, it spreads";
    EXPECT_GT(Measure(*rig.body).depth, rest.depth * 1.1f);
}

TEST_F(PlayerJellyTest, PressedToHalfItsHeightItSpreadsAQuarterWider) {
    // A lid comes down over two seconds to half the jelly's height and stays.
    float bottom = rig.Shape().bottom;
    float r = rig.body->solver()->ParticleRadius(0);
    float top = bottom + rest.height + 2 * r;  // the top of its top particles
    float low = bottom - r + (rest.height + 2 * r) * 0.5f;
    GameObject* lid = rig.t.world().CreateObject("Lid");
    lid->AddComponent<BoxCollider>()->size = {6, 1, 6};
    Watch(180, [&](int i) {
        float y = top + (low - top) * std::min(1.0f, static_cast<float>(i) / 120.0f);
        lid->transform().SetPosition({0, y + 0.5f, 0});
        rig.Hold({0, 0}, 1.0f / 60.0f);
    });
    Report("pressed to half height");
    ExpectVolumeKept("press");
    Extent e = Measure(*rig.body);
    EXPECT_NEAR(e.height + 2 * r, (rest.height + 2 * r) * 0.5f, 0.05f) << "the lid pressed it to half its height";
    EXPECT_GT(e.width, rest.width * 1.25f);
}

TEST_F(PlayerJellyTest, StretchedUpItThinsAndKeepsItsVolume) {
    Watch(90, [&](int) { rig.Hold({0, 1}, 1.0f / 60.0f); });
    Report("stretch (stick up)");
    ExpectVolumeKept("stretch");
    Extent e = Measure(*rig.body);
    EXPECT_GT(e.height, rest.height * 1.2f);
    EXPECT_LT(e.width, rest.width);
}

TEST_F(PlayerJellyTest, ItKeepsItsVolumeThroughALandingAndARoll) {
    rig.Teleport(rig.body->CenterOfMass() + Vec3{0, 3, 0});
    Watch(120, [&](int) { rig.Hold({0, 0}, 1.0f / 60.0f); });
    Report("landing from 3 units");
    ExpectVolumeKept("landing");
    EXPECT_LT(lowest, rest.height * 0.95f) << "the landing squashed it";
    lowVolume = 1e30f;
    highVolume = -1e30f;
    float x0 = rig.Shape().centre.x;
    Watch(120, [&](int) { rig.Hold({1, 0}, 1.0f / 60.0f); });
    Report("rolling for 2 s");
    ExpectVolumeKept("roll");
    EXPECT_GT(rig.Shape().centre.x - x0, 4.0f);
}

// A landing from a metre, as a player sees a jelly land: it squashes
// visibly, springs back up past its resting height at least once, and has
// settled within about a second of touching down.
TEST_F(PlayerJellyTest, ALandingFromAMetreSquashesSpringsBackPastRestAndSettles) {
    const float restHeight = rest.height;
    rig.Teleport(rig.body->CenterOfMass() + Vec3{0, 1.0f, 0});
    std::vector<float> height;
    std::vector<float> bottom;
    Watch(150, [&](int) {
        rig.Hold({0, 0}, 1.0f / 60.0f);
        height.push_back(Measure(*rig.body).height);
        bottom.push_back(rig.Shape().bottom);
    });
    Report("landing from 1 unit");
    ExpectVolumeKept("landing");
    // Touch-down: the first frame its lowest particle is back at the floor.
    const auto touch = static_cast<std::size_t>(
        std::find_if(bottom.begin(), bottom.end(), [](float b) { return b < 0.1f; }) - bottom.begin());
    ASSERT_LT(touch, height.size()) << "it never landed";
    const auto lowest = static_cast<std::size_t>(std::min_element(height.begin() + static_cast<long>(touch), height.end()) - height.begin());
    const float rebound = *std::max_element(height.begin() + static_cast<long>(lowest), height.end());
    // Settled: within 3 % of its resting height from here on.
    std::size_t settled = height.size();
    while (settled > lowest && std::fabs(height[settled - 1] - restHeight) < 0.03f * restHeight) --settled;
    std::printf("landing: squashed to %.0f %% of its resting height %.2f s after touching down, back up to %.1f %%, settled "
                "%.2f s after touching down\n",
                100 * height[lowest] / restHeight, static_cast<float>(lowest - touch) / 60.0f, 100 * rebound / restHeight,
                static_cast<float>(settled - touch) / 60.0f);
    EXPECT_LT(height[lowest], restHeight * 0.9f) << "the landing hardly squashed it";
    EXPECT_GT(rebound, restHeight * 1.01f) << "it did not spring back past its resting height";
    EXPECT_LT(static_cast<float>(settled - touch) / 60.0f, 1.2f) << "it wobbled on too long";
}

// Pressed up into a low ceiling with the stick up, or pulled down while it
// rolls, the jelly squashes and spreads but stays within twice its size and
// keeps its volume.
TEST_F(PlayerJellyTest, StretchedUnderALowCeilingItSpreadsButStaysItsSize) {
    float r = rig.body->solver()->ParticleRadius(0);
    float top = rig.Shape().bottom + rest.height + r;  // the top of its top particles
    GameObject* ceiling = rig.t.world().CreateObject("Ceiling");
    ceiling->AddComponent<BoxCollider>()->size = {20, 1, 6};
    ceiling->transform().SetPosition({0, top + 0.05f + 0.5f, 0});
    Watch(300, [&](int) { rig.Hold({0, 1}, 1.0f / 60.0f); });
    Report("stretched under a ceiling");
    ExpectVolumeKept("stretched under a ceiling");
    EXPECT_LT(widest, rest.width * 2.0f);
    EXPECT_LT(Measure(*rig.body).height, rest.height * 1.2f) << "it went through the ceiling";
}

TEST_F(PlayerJellyTest, PulledDownWhileRollingItStaysItsSize) {
    const float x0 = rig.Shape().centre.x;
    Watch(300, [&](int) { rig.Hold({0.7f, -0.7f}, 1.0f / 60.0f); });
    Report("pulled down while rolling");
    ExpectVolumeKept("pulled down while rolling");
    EXPECT_LT(widest, rest.width * 2.0f);
    EXPECT_GT(rig.Shape().centre.x - x0, 5.0f) << "it did not roll on";
}

// A flick: the finger goes down, sweeps one stick range sideways over five
// frames and lifts, through the real joystick of a running level.
struct FlickResult {
    float peak = 0.0f;   // furthest the centre got in the flick's direction, units
    float end = 0.0f;    // where it is 2.5 s later
    float roll = 0.0f;   // furthest it turned in the flick's direction, degrees
};

FlickResult Flick(PlayerFeelRig& rig, float direction) {
    GameManager::instance->StartGame();
    rig.t.Frames(30);
    const float range = JoystickManager::instance->stickRange * static_cast<float>(rig.t.platform->screenWidth());
    const Vec2 base{270, 300};
    const Vec3 c0 = rig.body->CenterOfMass();
    Quat last = rig.body->transform().rotation();
    FlickResult r;
    float turned = 0.0f;
    auto track = [&] {
        float along = (rig.body->CenterOfMass().x - c0.x) * direction;
        r.peak = std::max(r.peak, along);
        Quat now = rig.body->transform().rotation();
        float radians = 0.0f;
        Vec3 axis{};
        TarvoUtilities::ShortestRotation(last, now).ToAngleAxis(radians, axis);
        // Rolling right turns about -z.
        turned += radians * mathf::kRad2Deg * Vec3::Dot(axis, {0, 0, -direction});
        r.roll = std::max(r.roll, turned);
        last = now;
    };
    rig.t.platform->Press(0, base);
    rig.t.Frames(1);
    for (int i = 1; i <= 5; ++i) {
        rig.t.platform->Move(0, base + Vec2{direction * range * static_cast<float>(i) / 5.0f, 0});
        rig.t.Frames(1);
        track();
    }
    rig.t.platform->Release(0);
    for (int i = 0; i < 150; ++i) {
        rig.t.Frames(1);
        track();
    }
    r.end = (rig.body->CenterOfMass().x - c0.x) * direction;
    return r;
}

TEST(PlayerFlickTest, AFlickRollsItALittleWayThatWayAndItStaysThere) {
    for (float direction : {1.0f, -1.0f}) {
        PlayerFeelRig fresh;  // one at a time: each holds the game's single managers
        fresh.Build();
        fresh.Hold({0, 0}, 1.0f);
        FlickResult r = Flick(fresh, direction);
        std::printf("flick %s: %.2f units at most, %.2f units 2.5 s later, turned %.0f degrees\n", direction > 0 ? "right" : "left",
                    r.peak, r.end, r.roll);
        EXPECT_GT(r.end, 0.25f) << "direction " << direction << ": a quarter of its width at least";
        EXPECT_GT(r.end, r.peak * 0.75f) << "direction " << direction << ": it rocked back";
        EXPECT_GT(r.roll, 8.0f) << "direction " << direction << ": it slid without rolling";
        EXPECT_LT(fresh.Shape().lean, 10.0f) << "it settles upright";
    }
}

}  // namespace
}  // namespace wobble
