// The game camera shows the way ahead: the jelly rolls flat out along a long,
// flat course (data/scenes/tests/long_run.json, built from the same camera
// rig and player as every level) on a 9:16 and a 20:9 screen, and at every
// frame of the run at least 1.5 s of course shows ahead of it, at its own
// height and depth, to the right edge of the screen. The jelly sits left of
// centre, clear of the thumb at the bottom and the counters at the top, and
// stays big enough to read its face. Every level frames the jelly with that
// same rig.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/camera/camera.h"
#include "engine/camera/virtual_camera.h"
#include "engine/softbody/softbody_actor.h"
#include "game/core/game_manager.h"
#include "game/player/game_cam_controller.h"
#include "game/player/player_controller.h"
#include "tests/game/testtools/game_levels.h"
#include "tests/support/test_support.h"

namespace wobble {
namespace {

const std::string kData = std::string(WOBBLE_SOURCE_DIR) + "/data";
constexpr float kSecondsAhead = 1.5f;
// A phone's screen is some 65-70 mm wide: at a thirteenth of its width the
// jelly is 5 mm across, its eyes and mouth still apart.
constexpr float kSmallestJellyShare = 1.0f / 13.0f;

struct Screen {
    int w, h;
};

struct Framing {
    testing::TestEngine t;
    Screen size{};

    explicit Framing(Screen s) : size(s) {
        t = testing::MakeEngine(kData, "", s.w, s.h);
        LoadError le;
        int index = t.engine->AddSceneFile("scenes/tests/long_run.json", le);
        EXPECT_GE(index, 0) << le.ToString();
        std::string error;
        EXPECT_TRUE(t.world().LoadSceneNow(index, error)) << error;
    }
    Camera& cam() { return *t.engine->cameraBrain().MainCamera(); }
    Vec3 jelly() { return PlayerController::instance->transform().position(); }
    // World units of course shown ahead of the jelly, at its height and depth.
    float Ahead() {
        const Vec3 p = jelly();
        const Vec3 s = cam().WorldToScreenPoint(p, size.w, size.h);
        const Vec3 eye = cam().transform().position();
        const Vec3 dir = cam().ScreenToWorldPoint({static_cast<float>(size.w), s.y, 1.0f}, size.w, size.h) - eye;
        const float depth = (p.z - eye.z) / dir.z;
        return eye.x + dir.x * depth - p.x;
    }
    // The jelly's particles on screen: left, right, bottom and top, in pixels.
    void JellyBox(float& x0, float& x1, float& y0, float& y1) {
        SoftBodyActor* body = PlayerController::instance->softbody.get();
        x0 = y0 = 1e9f;
        x1 = y1 = -1e9f;
        for (int i = 0; i < body->particleCount(); ++i) {
            const Vec3 q = cam().WorldToScreenPoint(body->ParticlePosition(i), size.w, size.h);
            x0 = std::min(x0, q.x);
            x1 = std::max(x1, q.x);
            y0 = std::min(y0, q.y);
            y1 = std::max(y1, q.y);
        }
    }
};

class CameraFramingTest : public ::testing::TestWithParam<Screen> {};

TEST_P(CameraFramingTest, ASecondAndAHalfOfCourseShowsAheadAtFullRollingSpeed) {
    Framing f(GetParam());
    const float W = static_cast<float>(f.size.w), H = static_cast<float>(f.size.h);
    f.t.Frames(72);
    GameManager::instance->StartGame();
    f.t.Frames(120);  // the view has blended from the start camera to the game camera
    ASSERT_EQ(f.t.engine->cameraBrain().activeCamera()->priority, 50);

    // At rest: left of centre, between the thumb's stick and the counters, big enough to read.
    float x0, x1, y0, y1;
    f.JellyBox(x0, x1, y0, y1);
    const float cx = 0.5f * (x0 + x1), cy = 0.5f * (y0 + y1);
    EXPECT_LT(cx, 0.4f * W) << "the jelly is framed at " << cx / W * 100.0f << " % of the width";
    EXPECT_GT(x0, 0.1f * W);
    EXPECT_GT(cy, 0.3f * H);
    EXPECT_LT(cy, 0.6f * H);
    EXPECT_GE((x1 - x0) / W, kSmallestJellyShare) << "the jelly is " << x1 - x0 << " px across";

    // Flat out to the right: a finger dragged well past the stick's range.
    f.t.platform->Press(0, {0.3f * W, 0.3f * H});
    f.t.Frames(2);
    f.t.platform->Move(0, {0.3f * W + 0.3f * W, 0.3f * H});
    f.t.Frames(60 * 4);
    const float from = f.jelly().x;
    f.t.Frames(60);
    const float speed = f.jelly().x - from;
    ASSERT_GT(speed, 3.0f) << "the jelly does not roll flat out on the flat";
    float least = 1e9f;
    for (int i = 0; i < 90; ++i) {
        f.t.Frames(1);
        least = std::min(least, f.Ahead());
    }
    EXPECT_GE(least, kSecondsAhead * speed) << "at " << speed << " units/s only " << least << " units ("
                                            << least / speed << " s) of course show ahead";
    // Rolling, the jelly keeps its size and stays on the screen's left half.
    f.JellyBox(x0, x1, y0, y1);
    EXPECT_GE((x1 - x0) / W, kSmallestJellyShare);
    EXPECT_LT(0.5f * (x0 + x1), 0.5f * W);
}

// A hit shakes the view enough to be seen from this far back: the jelly
// jumps about on the screen by more than a hundredth of its width, and the
// view settles again within half a second.
TEST(CameraFramingShakeTest, AHitShakesTheViewVisibly) {
    Framing f({540, 960});
    f.t.Frames(72);
    GameManager::instance->StartGame();
    f.t.Frames(150);
    const Vec3 rest = f.cam().WorldToScreenPoint(f.jelly(), 540, 960);
    PlayerController::instance->TakeDamage(f.jelly() + Vec3{0, 0, 1}, 0.0f);
    float most = 0.0f;
    for (int i = 0; i < 15; ++i) {
        f.t.Frames(1);
        const Vec3 s = f.cam().WorldToScreenPoint(f.jelly(), 540, 960);
        most = std::max(most, std::hypot(s.x - rest.x, s.y - rest.y));
    }
    EXPECT_GT(most, 0.01f * 540.0f) << "the view moved only " << most << " px";
    f.t.Frames(30);
    const Vec3 after = f.cam().WorldToScreenPoint(f.jelly(), 540, 960);
    EXPECT_LT(std::hypot(after.x - rest.x, after.y - rest.y), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Phones, CameraFramingTest,
                         ::testing::Values(Screen{540, 960}, Screen{1080, 1920}, Screen{1080, 2400}, Screen{1440, 3200}),
                         [](const ::testing::TestParamInfo<Screen>& info) {
                             return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

// What the run above proves holds in the levels only if they frame the jelly
// with the same rig: the same follow offset and smoothing, lens and tilt.
TEST(CameraFramingLevelsTest, EveryLevelFramesTheJellyAsTheProvenRigDoes) {
    struct Rig {
        Vec3 offset{};
        float smoothing = 0.0f, fov = 0.0f, narrowest = 0.0f;
        Quat tilt{};
    };
    auto read = [](testing::TestEngine& t) {
        Rig r;
        auto anchors = t.world().FindComponents<GameCamController>();
        EXPECT_EQ(anchors.size(), 1u);
        if (anchors.empty()) return r;
        r.offset = anchors[0]->offset;
        r.smoothing = anchors[0]->smoothing;
        Camera* cam = t.engine->cameraBrain().MainCamera();
        r.narrowest = cam->narrowestAspect;
        for (VirtualCamera* v : t.world().FindComponents<VirtualCamera>()) {
            if (v->follow.get() == &anchors[0]->gameObject()) {
                r.fov = v->fieldOfView;
                r.tilt = v->transform().rotation();
            }
        }
        return r;
    };
    Rig want;
    {
        Framing proven({540, 960});
        want = read(proven.t);
    }
    EXPECT_GT(want.narrowest, 0.0f);
    for (int level = 1; level < testing::GameSceneCount(); ++level) {
        auto t = testing::MakeEngine(kData, "", 540, 960);
        std::string err;
        ASSERT_TRUE(t.engine->Boot(level, err)) << err;
        t.Frames(1);
        const Rig got = read(t);
        testing::ExpectNear(got.offset, want.offset, 1e-4f);
        EXPECT_FLOAT_EQ(got.smoothing, want.smoothing) << "level " << level;
        EXPECT_FLOAT_EQ(got.fov, want.fov) << "level " << level;
        EXPECT_FLOAT_EQ(got.narrowest, want.narrowest) << "level " << level;
        EXPECT_NEAR(std::fabs(Quat::Dot(got.tilt, want.tilt)), 1.0f, 1e-5f) << "level " << level;
    }
}

}  // namespace
}  // namespace wobble
