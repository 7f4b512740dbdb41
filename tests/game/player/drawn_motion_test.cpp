// What the player sees between physics steps: the drawn jelly and the camera
// glide on every drawn frame at the common screen rates, the bandages lie on
// the drawn skin, and the game's own state does not depend on whether frames
// are drawn at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/camera/camera.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/render/surface_piece_renderer.h"
#include "engine/softbody/softbody_solver.h"
#include "game/core/game_manager.h"
#include "game/player/player_controller.h"
#include "tests/game/player/player_feel_rig.h"
#include "tests/support/gather_renderer.h"
#include "tests/support/mesh_distance.h"

namespace wobble {
namespace {

// The real player, cameras and managers on a long flat floor, drawn by a
// renderer that does a drawn frame's CPU work.
struct DrawnPlayer {
    // `extra`: more objects for the scene, each followed by a comma.
    void Build(const std::string& extra = "") {
        std::string scene = R"({"name": "Drawn", "objects": [
            {"prefab": "level_managers"},
            {"prefab": "overlay"},
            {"prefab": "camera_rig"},
            {"prefab": "level_ground", "transform": {"position": [60, 0, 0], "scale": [200, 1, 6]}},)" +
                            extra + R"(
            {"prefab": "player", "transform": {"position": [0, 0.55, 0]}}]})";
        rig.Load("", scene);
        auto r = std::make_unique<testing::GatherRenderer>();
        drawn = r.get();
        rig.t.engine->SetRenderer(std::move(r));
        rig.t.Frames(1);
        GameManager::instance->StartGame();
    }
    // The skinned body of the appearance stage shown now.
    SkinnedMeshRenderer* Body() const {
        GameObject* stage = rig.player->skins[static_cast<std::size_t>(rig.player->skinIndex)].get();
        return stage ? stage->GetComponentInChildren<SkinnedMeshRenderer>() : nullptr;
    }
    // The drawn jelly: the middle of its skinned surface, as drawn this frame.
    Vec3 DrawnJelly() const {
        const Mesh* m = Body()->deformedMesh();
        Vec3 c{};
        for (const Vec3& p : m->positions) c += p;
        return c / static_cast<float>(m->positions.size());
    }
    testing::PlayerFeelRig rig;
    testing::GatherRenderer* drawn = nullptr;
};

class DrawnMotionTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        p.Build();
        ASSERT_NE(p.Body(), nullptr);
    }
    DrawnPlayer p;
};

struct Track {
    std::vector<float> x;
    // Every step is forward and close to the one before it.
    void Check(const char* what, int hz) const {
        ASSERT_GT(x.size(), 10u);
        for (std::size_t i = 2; i < x.size(); ++i) {
            float a = x[i - 1] - x[i - 2];
            float b = x[i] - x[i - 1];
            ASSERT_GT(b, 1e-4f) << what << " stood still at " << hz << " Hz, frame " << i;
            float change = std::fabs(b - a) / std::fmax(a, b);
            ASSERT_LT(change, 0.2f) << what << " at " << hz << " Hz, frame " << i << ": step " << a << " then " << b;
        }
    }
};

TEST_P(DrawnMotionTest, RollingAtSpeedTheJellyAndTheCameraMoveOnEveryDrawnFrame) {
    const int hz = GetParam();
    const float dt = 1.0f / static_cast<float>(hz);
    testing::PlayerFeelRig& rig = p.rig;
    Camera* cam = Camera::Main(rig.t.world());
    ASSERT_NE(cam, nullptr);
    // Up to speed, and past the blend from the start camera to the game camera.
    for (int i = 0; i < 3 * hz; ++i) {
        JoystickManager::instance->screenDelta = {1, 0};
        rig.t.Frames(1, dt);
    }
    Track jelly, camera, physics;
    for (int i = 0; i < hz; ++i) {
        JoystickManager::instance->screenDelta = {1, 0};
        rig.t.Frames(1, dt);
        jelly.x.push_back(p.DrawnJelly().x);
        camera.x.push_back(cam->transform().position().x);
        physics.x.push_back(rig.player->transform().position().x);
    }
    ASSERT_GT(jelly.x.back() - jelly.x.front(), 1.5f) << "not rolling at speed";
    jelly.Check("the drawn jelly", hz);
    camera.Check("the camera", hz);
    // The physics pose itself stands still in the frames without a step: the
    // smoothness above is the drawing's, not the frame rate's.
    int still = 0;
    for (std::size_t i = 1; i < physics.x.size(); ++i) still += physics.x[i] == physics.x[i - 1] ? 1 : 0;
    EXPECT_GT(still, 0);
}

INSTANTIATE_TEST_SUITE_P(ScreenRates, DrawnMotionTest, ::testing::Values(60, 90, 120, 144),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "Hz"; });

// How far the body has turned since `last`, in degrees (the short way); `last` becomes `now`.
float TurnSince(Quat& last, Quat now) {
    float radians = 0.0f;
    Vec3 axis{};
    (last.Inverse() * now).ToAngleAxis(radians, axis);
    last = now;
    return std::fmin(radians, 2.0f * mathf::kPi - radians) * mathf::kRad2Deg;
}

// The damage stages' bandages lie on the skin: through a squash and a roll
// every vertex of every bandage stays just outside the drawn body, neither
// sinking into it nor standing off it.
TEST(DrawnBandageTest, TheBandagesStayOnTheSkinThroughASquashAndARoll) {
    DrawnPlayer p;
    p.Build();
    PlayerController& player = *p.rig.player;
    const Vec3 at = player.transform().position();
    player.TakeDamage(at + Vec3{0, 1, 0}, 0.0f);
    player.TakeDamage(at + Vec3{0, 1, 0}, 0.0f);
    ASSERT_EQ(player.skinIndex, 2);
    SkinnedMeshRenderer* body = p.Body();
    ASSERT_NE(body, nullptr);
    std::vector<SurfacePieceRenderer*> bandages;
    for (SurfacePieceRenderer* r : player.skins[2]->GetComponentsInChildren<SurfacePieceRenderer>()) {
        if (!r->keepShape) bandages.push_back(r);  // the face pieces keep their shape
    }
    ASSERT_EQ(bandages.size(), 4u);  // two bandages, each with its edge
    p.rig.Hold({0, 0}, 0.5f);
    const float restHeight = body->deformedMesh()->boundsMax().y - body->deformedMesh()->boundsMin().y;
    float lowest = restHeight, turned = 0.0f;
    Quat last = player.transform().rotation();
    const Vec2 sticks[] = {{0, -1}, {1, 0}};
    for (Vec2 stick : sticks) {
        for (int frame = 0; frame < 90; ++frame) {
            p.rig.Hold(stick, 1.0f / 60.0f);
            const Mesh& skin = *body->deformedMesh();
            lowest = std::fmin(lowest, skin.boundsMax().y - skin.boundsMin().y);
            turned += TurnSince(last, player.transform().rotation());
            if (frame % 5 != 0) continue;
            for (SurfacePieceRenderer* b : bandages) {
                ASSERT_TRUE(b->bound());
                for (const Vec3& v : b->deformedMesh()->positions) {
                    float d = testing::SignedDistanceToMesh(v, skin);
                    ASSERT_GT(d, 0.0f) << "a bandage sank into the jelly";
                    ASSERT_NEAR(d, b->lift, 0.006f) << "a bandage stands off the jelly";
                }
            }
        }
    }
    EXPECT_LT(lowest, restHeight * 0.8f) << "the jelly never squashed";
    EXPECT_GT(turned, 90.0f) << "the jelly never rolled";
}

// The face of every appearance stage rides on the drawn skin: through a
// stretch, a squash on the ground, a squash against a wall and a roll, every
// vertex of every face piece lies on or just above the drawn body (never
// inside it, never standing off it), and each eye's shine stays on its eye.
TEST(DrawnFaceTest, TheFaceStaysOnTheSkinThroughAStretchSquashesAndARoll) {
    for (int stage = 0; stage < 4; ++stage) {
        SCOPED_TRACE("stage " + std::to_string(stage));
        DrawnPlayer p;
        // A wall a little way ahead to be squashed against.
        p.Build(R"({"prefab": "level_ground", "transform": {"position": [2.2, 2, 0], "scale": [1, 4, 6]}},)");
        PlayerController& player = *p.rig.player;
        // The hits show the damage stages; the last stage shows at death, when
        // the jelly no longer moves, so it is put on directly to be moved.
        for (int hit = 0; hit < std::min(stage, 2); ++hit) player.TakeDamage(player.transform().position() + Vec3{0, 1, 0}, 0.0f);
        if (stage == 3) {
            for (std::size_t i = 0; i < player.skins.size(); ++i) player.skins[i]->SetActive(i == 3);
            player.skinIndex = 3;
        }
        ASSERT_EQ(player.skinIndex, stage);
        SkinnedMeshRenderer* body = p.Body();
        ASSERT_NE(body, nullptr);
        std::vector<SurfacePieceRenderer*> face;
        for (SurfacePieceRenderer* r : player.skins[static_cast<std::size_t>(stage)]->GetComponentsInChildren<SurfacePieceRenderer>()) {
            if (r->keepShape) face.push_back(r);
        }
        // Two eyes, their shines and a mouth; the last stage's two crosses and a mouth.
        ASSERT_EQ(face.size(), 5u);
        p.rig.Hold({0, 0}, 0.5f);
        const Mesh& rest = *body->deformedMesh();
        const float restWidth = rest.boundsMax().x - rest.boundsMin().x, restHeight = rest.boundsMax().y - rest.boundsMin().y;
        float tallest = restHeight, flattest = restHeight, narrowest = restWidth, turned = 0.0f;
        Quat last = player.transform().rotation();
        // Stretch up, squash down on the ground, roll into the wall and lean on it.
        const Vec2 sticks[] = {{0, 1}, {0, -1}, {1, 0}};
        for (Vec2 stick : sticks) {
            for (int frame = 0; frame < 90; ++frame) {
                p.rig.Hold(stick, 1.0f / 60.0f);
                const Mesh& skin = *body->deformedMesh();
                const Vec3 size = skin.boundsMax() - skin.boundsMin();
                tallest = std::fmax(tallest, size.y);
                flattest = std::fmin(flattest, size.y);
                if (stick.x > 0.0f) narrowest = std::fmin(narrowest, size.x);
                turned += TurnSince(last, player.transform().rotation());
                // A few looks a phase, the last at its fullest.
                if (frame % 30 != 29) continue;
                for (SurfacePieceRenderer* piece : face) {
                    ASSERT_TRUE(piece->bound()) << piece->gameObject().name;
                    for (const Vec3& v : piece->deformedMesh()->positions) {
                        float d = testing::SignedDistanceToMesh(v, skin);
                        ASSERT_GT(d, -0.004f) << piece->gameObject().name << " sank into the jelly, frame " << frame;
                        ASSERT_LT(d, 0.09f) << piece->gameObject().name << " stands off the jelly, frame " << frame;
                    }
                }
                // A shine sits on its eye: its middle within the eye's outline.
                for (SurfacePieceRenderer* shine : face) {
                    Transform* parent = shine->transform().parent();
                    SurfacePieceRenderer* eye = parent ? parent->gameObject().GetComponent<SurfacePieceRenderer>() : nullptr;
                    if (eye == nullptr || !eye->keepShape) continue;
                    auto middle = [](const Mesh& m) {
                        Vec3 c{};
                        for (const Vec3& v : m.positions) c += v;
                        return c / static_cast<float>(m.positions.size());
                    };
                    const Vec3 eyeMiddle = middle(*eye->deformedMesh());
                    float reach = 0.0f;
                    for (const Vec3& v : eye->deformedMesh()->positions) reach = std::fmax(reach, (v - eyeMiddle).Magnitude());
                    ASSERT_LT((middle(*shine->deformedMesh()) - eyeMiddle).Magnitude(), reach) << "a shine slid off its eye";
                }
            }
        }
        EXPECT_GT(tallest, restHeight * 1.2f) << "the jelly never stretched";
        EXPECT_LT(flattest, restHeight * 0.8f) << "the jelly never squashed";
        EXPECT_LT(narrowest, restWidth * 0.9f) << "the jelly never squashed against the wall";
        EXPECT_GT(turned, 90.0f) << "the jelly never rolled";
    }
}

// --- drawing leaves the game alone ---

void Mix(std::uint64_t& h, const void* data, std::size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < bytes; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
}
void Mix(std::uint64_t& h, const Vec3& v) { Mix(h, &v, sizeof v); }

// Everything the game computes: every object's pose, every particle, the
// level's state and the player's.
std::uint64_t GameState(World& w) {
    std::uint64_t h = 14695981039346656037ull;
    w.ForEachObject([&](GameObject& o) {
        Mix(h, o.transform().localPosition());
        Quat r = o.transform().localRotation();
        Mix(h, &r, sizeof r);
        Mix(h, o.transform().localScale());
        bool active = o.activeSelf();
        Mix(h, &active, sizeof active);
    });
    for (SoftBodySolver* s : w.FindComponents<SoftBodySolver>(true)) {
        for (int i = 0; i < s->particleCount(); ++i) {
            Mix(h, s->LocalParticlePosition(i));
            Mix(h, s->LocalParticleVelocity(i));
        }
    }
    if (GameManager* gm = GameManager::instance.get()) {
        bool flags[3] = {gm->isLevelActive, gm->isLevelSuccessful, gm->hasEnded()};
        Mix(h, flags, sizeof flags);
    }
    if (PlayerController* p = PlayerController::instance.get()) Mix(h, &p->health, sizeof p->health);
    int scene = w.activeSceneIndex();
    Mix(h, &scene, sizeof scene);
    return h;
}

struct PlayRun {
    std::vector<std::uint64_t> states;  // one a second
    Vec3 player{};
    int drawnFrames = 0;
};

// Level 1 from the game's data, started by a tap, then 20 seconds of seeded
// random fingers: presses, drags, flicks and holds in every direction, with a
// second finger now and then.
PlayRun PlayLevel1(bool drawing) {
    PlayRun run;
    testing::TestEngine t = testing::MakeEngine(std::string(WOBBLE_SOURCE_DIR) + "/data", "", 540, 960);
    testing::GatherRenderer* r = nullptr;
    if (drawing) {
        auto owned = std::make_unique<testing::GatherRenderer>();
        r = owned.get();
        t.engine->SetRenderer(std::move(owned));
    }
    std::string err;
    EXPECT_TRUE(t.engine->Boot(1, err)) << err;
    t.Frames(60);
    t.platform->Press(5, {270, 480});
    t.Frames(1);
    t.platform->Release(5);
    std::mt19937 rng(20240611u);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    bool down = false, second = false;
    Vec2 at{};
    int hold = 0;
    for (int frame = 0; frame < 20 * 60; ++frame) {
        if (hold-- <= 0) {
            float pick = u(rng);
            if (!down) {
                at = {40.0f + 460.0f * u(rng), 60.0f + 600.0f * u(rng)};
                t.platform->Press(0, at);
                down = true;
                hold = pick < 0.3f ? 5 : static_cast<int>(20 + 100 * u(rng));  // a flick or a hold
            } else if (pick < 0.35f) {
                t.platform->Release(0);
                down = false;
                hold = static_cast<int>(30 * u(rng));
            } else {
                hold = static_cast<int>(5 + 40 * u(rng));
            }
            if (u(rng) < 0.1f) {
                if (second) {
                    t.platform->Release(1);
                } else {
                    t.platform->Press(1, {500.0f * u(rng), 900.0f * u(rng)});
                }
                second = !second;
            }
        }
        if (down) {
            at += Vec2{(u(rng) - 0.5f) * 40.0f, (u(rng) - 0.5f) * 40.0f};
            t.platform->Move(0, at);
        }
        t.Frames(1);
        if (frame % 60 == 59) run.states.push_back(GameState(t.world()));
    }
    if (PlayerController* p = PlayerController::instance.get()) run.player = p->transform().position();
    if (r != nullptr) run.drawnFrames = r->frames;
    return run;
}

TEST(DrawingLeavesTheGameAloneTest, AHeadlessRunAndADrawnRunReachTheSameStateBitForBit) {
    PlayRun headless = PlayLevel1(false);
    PlayRun drawn = PlayLevel1(true);
    ASSERT_GT(drawn.drawnFrames, 1000);
    ASSERT_EQ(headless.states.size(), drawn.states.size());
    for (std::size_t i = 0; i < headless.states.size(); ++i) {
        ASSERT_EQ(headless.states[i], drawn.states[i]) << "after " << i + 1 << " s; player headless at ("
                                                       << headless.player.x << ", " << headless.player.y << "), drawn at ("
                                                       << drawn.player.x << ", " << drawn.player.y << ")";
    }
    // The fingers did play: the jelly left its spawn.
    EXPECT_GT(std::fabs(headless.player.x - 0.0f) + std::fabs(headless.player.y - 0.55f), 0.3f);
}

}  // namespace
}  // namespace wobble
