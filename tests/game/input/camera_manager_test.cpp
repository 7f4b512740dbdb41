// Cameras of a level: the hand-over from the start camera to the game camera,
// confetti on success, stick vectors turned into ground directions, and the
// game camera's anchor following the player.
#include <gtest/gtest.h>

#include "engine/camera/camera.h"
#include "engine/camera/virtual_camera.h"
#include "engine/render/particle_effect.h"
#include "game/core/game_manager.h"
#include "game/input/camera_manager.h"
#include "game/player/game_cam_controller.h"
#include "game/player/player_controller.h"
#include "game/util/tarvo_utilities.h"
#include "tests/support/test_support.h"

namespace wobble {
namespace {

// Builds a two-camera level in code, then drives it through the game manager and checks what
// reaches the real camera. SetUp wires the camera manager's references between BeginBuild and
// EndBuild and runs one frame, so each test begins with the start camera already in view. Level
// start and level end are triggered on the game manager, never on the camera manager itself. A
// second fixture builds a player and a camera anchor, and there the tests choose the smoothing and
// count physics steps.
class CameraManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::WriteScenes(dir, {}, 2);
        t = testing::MakeEngine(dir.path());
        World& w = t.world();
        w.BeginBuild();
        gm = w.CreateObject("Managers")->AddComponent<GameManager>();
        GameObject* camObj = w.CreateObject("Main Camera");
        cam = camObj->AddComponent<Camera>();
        cam->defaultBlendTime = 0.5f;
        GameObject* s = w.CreateObject("StartCam");
        s->transform().SetPosition({0, 5, -20});
        startCam = s->AddComponent<VirtualCamera>();
        // The higher priority wins the view: 10 against 0 here, and 0 against 50 once the level
        // has started.
        startCam->priority = 10;
        GameObject* g = w.CreateObject("GameCam");
        g->transform().SetPosition({3, 2, -12});
        gameCam = g->AddComponent<VirtualCamera>();
        gameCam->priority = 0;
        GameObject* c = w.CreateObject("Confetti");
        confetti = c->AddComponent<ParticleEffect>();
        confetti->burstCount = 5;
        GameObject* child = w.CreateObject("Sparks", &c->transform());
        childEffect = child->AddComponent<ParticleEffect>();
        manager = w.CreateObject("Cameras")->AddComponent<CameraManager>();
        manager->mainCam = Ref<Camera>(cam);
        manager->startCam = Ref<VirtualCamera>(startCam);
        manager->gameCam = Ref<VirtualCamera>(gameCam);
        manager->confetti = Ref<ParticleEffect>(confetti);
        w.EndBuild();
        t.Frames(1);
    }
    // Declared before the engine so that it is destroyed after it: members go in reverse order,
    // and the engine was made from this directory's path.
    testing::TempDir dir;
    testing::TestEngine t;
    GameManager* gm = nullptr;
    Camera* cam = nullptr;
    VirtualCamera* startCam = nullptr;
    VirtualCamera* gameCam = nullptr;
    ParticleEffect* confetti = nullptr;
    ParticleEffect* childEffect = nullptr;
    CameraManager* manager = nullptr;
};

TEST_F(CameraManagerTest, LevelStartHandsTheViewToTheGameCamera) {
    EXPECT_EQ(t.engine->cameraBrain().activeCamera(), startCam);
    EXPECT_EQ(cam->transform().position(), (Vec3{0, 5, -20}));
    gm->StartGame();
    EXPECT_EQ(startCam->priority, 0);
    EXPECT_EQ(gameCam->priority, 50);
    // The priorities change inside StartGame, but the view is chosen while a frame runs, so one
    // frame has to pass before the brain is asked.
    t.Frames(1);
    EXPECT_EQ(t.engine->cameraBrain().activeCamera(), gameCam);
    EXPECT_TRUE(t.engine->cameraBrain().IsBlending());
    // 40 frames of 1/60 s are about 0.67 s, longer than the 0.5 s blend.
    t.Frames(40);
    EXPECT_FALSE(t.engine->cameraBrain().IsBlending());
    EXPECT_NEAR((cam->transform().position() - Vec3{3, 2, -12}).Magnitude(), 0.0f, 1e-4f);
}

TEST_F(CameraManagerTest, SuccessPlaysTheConfettiWithItsChildren) {
    testing::PlaySpy confettiPlays(*confetti), childPlays(*childEffect);
    gm->EndGame(false);
    EXPECT_EQ(confettiPlays.count, 0);
    // The earlier failed end must not block this one: the same level still gets its confetti,
    // exactly once.
    gm->EndGame(true);
    EXPECT_EQ(confettiPlays.count, 1);
    EXPECT_EQ(childPlays.count, 1);
    EXPECT_EQ(confetti->particleCount(), 5);
}

// The camera's forward is flattened onto the ground and brought back to length one. Pitched down
// 30 degrees, its flat part is only 0.87 long, yet a stick y of 0.8 must give z = 0.8, not 0.69.
// Looking straight down leaves no flat forward, so stick up gives zero, while stick right still
// works.
TEST_F(CameraManagerTest, StickInputBecomesAGroundDirectionSeenFromTheCamera) {
    struct Case {
        const char* what;
        Vec3 euler;
        Vec2 input;
        Vec3 expected;
    };
    const Case cases[] = {
        {"level camera, stick up", {0, 0, 0}, {0, 1}, {0, 0, 1}},
        {"level camera, stick right", {0, 0, 0}, {1, 0}, {1, 0, 0}},
        {"yawed right, stick up", {0, 90, 0}, {0, 1}, {1, 0, 0}},
        {"yawed right, stick right", {0, 90, 0}, {1, 0}, {0, 0, -1}},
        {"looking down, stick up", {90, 0, 0}, {0, 1}, {0, 0, 0}},
        {"looking down, stick right", {90, 0, 0}, {1, 0}, {1, 0, 0}},
        {"pitched down 30, diagonal", {30, 0, 0}, {0.6f, 0.8f}, {0.6f, 0, 0.8f}},
    };
    for (const Case& c : cases) {
        // No frame runs inside the loop, so the conversion has to read the camera's rotation as it
        // is at the call.
        cam->transform().SetRotation(Quat::Euler(c.euler));
        Vec3 got = manager->ConvertToCameraRelativeInput(c.input);
        EXPECT_NEAR(got.x, c.expected.x, 1e-5f) << c.what;
        EXPECT_NEAR(got.y, c.expected.y, 1e-5f) << c.what;
        EXPECT_NEAR(got.z, c.expected.z, 1e-5f) << c.what;
    }
}

class GameCamControllerTest : public ::testing::Test {
protected:
    // Called by each test instead of SetUp because the smoothing must be set before EndBuild. The
    // expected anchor position is player plus offset: (2, 1, 0) + (0, 3, -10) = (2, 4, -10).
    void Make(float smoothing) {
        testing::WriteScenes(dir, {}, 2);
        t = testing::MakeEngine(dir.path());
        World& w = t.world();
        w.BeginBuild();
        player = w.CreateObject("Player");
        player->transform().SetPosition({2, 1, 0});
        // Only its slot matters here: the controller stays off.
        player->AddComponent<PlayerController>()->enabled = false;
        anchor = w.CreateObject("Anchor");
        // Far off and tilted, so that both the jump and the reset rotation show up.
        anchor->transform().SetPosition({-50, 0, 0});
        anchor->transform().SetRotation(Quat::Euler(10, 20, 30));
        ctrl = anchor->AddComponent<GameCamController>();
        ctrl->offset = {0, 3, -10};
        ctrl->smoothing = smoothing;
        w.EndBuild();
    }
    testing::TempDir dir;
    testing::TestEngine t;
    GameObject* player = nullptr;
    GameObject* anchor = nullptr;
    GameCamController* ctrl = nullptr;
};

TEST_F(GameCamControllerTest, StartJumpsToTheOffsetAndDropsRotation) {
    Make(5.0f);
    t.Frames(1, 0.01f);  // shorter than a physics step
    // Nothing in the fixture hands the player over; the controller finds it itself.
    EXPECT_EQ(ctrl->target(), player);
    EXPECT_EQ(anchor->transform().position(), (Vec3{2, 4, -10}));
    EXPECT_EQ(anchor->transform().rotation(), Quat::Identity());
}

TEST_F(GameCamControllerTest, ZeroSmoothingStaysWhereStartPutIt) {
    Make(0.0f);
    t.Frames(1);
    player->transform().SetPosition({10, 1, 0});
    // Half a second holds about 25 physics steps, so the anchor stays put although steps do run.
    t.Frames(30);
    EXPECT_EQ(anchor->transform().position(), (Vec3{2, 4, -10}));
}

TEST_F(GameCamControllerTest, LargeSmoothingLandsOnTheTargetEachStep) {
    Make(1000.0f);
    t.Frames(1);
    player->transform().SetPosition({10, -2, 1});
    // Two frames of a full step each guarantee at least one physics step, whatever the first frame
    // left banked. The target is (10, -2, 1) + (0, 3, -10) = (10, 1, -9).
    t.Frames(2, 0.02f);
    Vec3 p = anchor->transform().position();
    EXPECT_NEAR(p.x, 10.0f, 1e-4f);
    EXPECT_NEAR(p.y, 1.0f, 1e-4f);
    EXPECT_NEAR(p.z, -9.0f, 1e-4f);
}

TEST_F(GameCamControllerTest, FollowsByDecayOncePerPhysicsStepOnly) {
    Make(3.0f);
    t.Frames(1, 0.01f);  // start; half a physics step is banked
    Vec3 before = anchor->transform().position();
    player->transform().SetPosition({12, 1, 0});
    t.Frames(1, 0.01f);  // the bank reaches one step
    Vec3 expected = TarvoUtilities::Decay(before, Vec3{12, 4, -10}, 3.0f, 0.02f);
    Vec3 got = anchor->transform().position();
    // Only x is compared with the decay, since the player moved along x alone.
    EXPECT_NEAR(got.x, expected.x, 1e-5f);
    EXPECT_GT(got.x, before.x);
    EXPECT_LT(got.x, 12.0f);
    t.Frames(1, 0.01f);  // no step in this frame: no move
    // Exact equality holds because the step used up the bank, and 0.01 s is again only half a
    // step.
    EXPECT_EQ(anchor->transform().position(), got);
    EXPECT_EQ(anchor->transform().rotation(), Quat::Identity());
}

}  // namespace
}  // namespace wobble
