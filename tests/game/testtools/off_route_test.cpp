// Off the route: every level of the scene list, played many times by seeded
// random fingers (presses, drags, flicks, taps and holds in every direction,
// one to three fingers) for 20 seconds each, through the real overlay. In
// every run and every solver step no particle of the jelly sinks more than its
// radius into a solid collider and every position stays finite; a run ends in
// play, a win or a fail, and a jelly that falls below the course has failed
// the level rather than falling on with the level still running.
//
// 50 runs a level (5 under the sanitizers); WOBBLE_OFFROUTE_RUNS sets another
// count (a soak runs a thousand). A failing run writes its fingers as a script
// for `wobble --headless --level N --replay FILE`.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/input/finger_script.h"
#include "engine/math/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/collider_shape.h"
#include "engine/physics/physics_world.h"
#include "engine/softbody/softbody_solver.h"
#include "game/core/game_manager.h"
#include "game/player/player_controller.h"
#include "game/testtools/random_fingers.h"
#include "tests/game/testtools/game_levels.h"
#include "tests/support/test_support.h"

namespace wobble {
namespace {

using testing::CourseBottom;
const std::string& kData = testing::GameDataDir();
constexpr int kFramesPerSecond = 60;
constexpr float kPlaySeconds = 20.0f;
// The program seeds the game's shared random source with this; so do the runs,
// so that a failing run's fingers replay the same in `wobble --replay`.
constexpr std::uint64_t kProgramSeed = 0x5eed;

int RunsPerLevel() {
    if (const char* env = std::getenv("WOBBLE_OFFROUTE_RUNS")) {
        int n = std::atoi(env);
        if (n > 0) return n;
    }
#if defined(WOBBLE_SANITIZED)
    return 5;
#else
    return 50;
#endif
}


// Watches the jelly after every solver step: how deep any particle is inside
// any solid collider (in particle radii) and whether every position is finite.
class SolidWatch {
public:
    explicit SolidWatch(World& world) : world_(world) {}
    ~SolidWatch() { Detach(); }
    SolidWatch(const SolidWatch&) = delete;
    SolidWatch& operator=(const SolidWatch&) = delete;

    // Follows the player's solver, again after a scene load brought a new one.
    void Follow(SoftBodySolver* solver) {
        if (solver == solver_.get()) return;
        Detach();
        if (solver == nullptr) return;
        solver_ = solver;
        solver->CollisionEvent.Subscribe(EventKey::Tagged(this, 1),
                                         [this](SoftBodySolver& s, const SoftBodyContactReport&) { Check(s); });
    }

    float worstDepth = 0.0f;  // deepest overlap seen, in radii (1: the centre on the surface)
    std::string worstWhere;
    bool finite = true;
    std::string firstNonFinite;
    int steps = 0;
    int frame = 0;  // set by the run, for the messages

private:
    void Detach() {
        if (SoftBodySolver* s = solver_.get()) s->CollisionEvent.Unsubscribe(EventKey::Tagged(this, 1));
        solver_.reset();
    }

    void Check(SoftBodySolver& s) {
        ++steps;
        PhysicsWorld* physics = world_.Get<PhysicsWorld>();
        const int n = s.particleCount();
        if (physics == nullptr || n == 0) return;
        Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
        float reach = 0.0f;
        positions_.resize(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            Vec3 p = s.ParticlePosition(i);
            positions_[static_cast<std::size_t>(i)] = p;
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
                if (finite) firstNonFinite = "particle " + std::to_string(i) + " at frame " + std::to_string(frame);
                finite = false;
                return;
            }
            lo = {std::fmin(lo.x, p.x), std::fmin(lo.y, p.y), std::fmin(lo.z, p.z)};
            hi = {std::fmax(hi.x, p.x), std::fmax(hi.y, p.y), std::fmax(hi.z, p.z)};
            reach = std::fmax(reach, s.ParticleRadius(i));
        }
        solids_.clear();
        physics->QuerySolids(Aabb{lo - Vec3{reach, reach, reach}, hi + Vec3{reach, reach, reach}}, solids_);
        for (int index : solids_) {
            const WorldShape& shape = physics->Shape(index).current;
            for (int i = 0; i < n; ++i) {
                float r = s.ParticleRadius(i);
                if (!(r > 0.0f)) continue;
                SurfacePoint sp = ClosestSurfacePoint(shape, positions_[static_cast<std::size_t>(i)]);
                float depth = (r - sp.distance) / r;
                if (depth > worstDepth) {
                    worstDepth = depth;
                    Collider* c = physics->ColliderAt(index);
                    worstWhere = "particle " + std::to_string(i) + " in \"" + (c ? c->gameObject().name : "?") +
                                 "\" at frame " + std::to_string(frame);
                }
            }
        }
    }

    World& world_;
    Ref<SoftBodySolver> solver_;
    std::vector<Vec3> positions_;
    std::vector<int> solids_;
};

struct Tally {
    int played = 0, won = 0, failed = 0, fell = 0, stillPlaying = 0;
    float worstDepth = 0.0f;
    std::string worstWhere;
};

void PlayOneRun(int level, std::uint64_t seed, Tally& tally) {
    auto t = testing::MakeEngine(kData);
    t.world().random().Seed(kProgramSeed);
    std::string err;
    ASSERT_TRUE(t.engine->Boot(level, err)) << err;
    // Two frames hold a physics step: the level's shapes are in the physics cache.
    t.engine->RunFrame(1.0f / kFramesPerSecond);
    t.engine->RunFrame(1.0f / kFramesPerSecond);
    SolidWatch watch(t.world());
    RandomFingers fingers(*t.platform, seed);
    FingerRecorder recorder;
    const float courseBottom = CourseBottom(t.world()) - 1.0f;

    int frame = 2;
    int startFrame = -1, endFrame = -1, fellFrame = -1;
    bool stuckBelow = false;
    const int maxFrames = static_cast<int>(kPlaySeconds * kFramesPerSecond) + 10 * kFramesPerSecond;
    for (; frame < maxFrames; ++frame) {
        GameManager* gm = GameManager::instance.get();
        PlayerController* player = PlayerController::instance.get();
        if (gm == nullptr || player == nullptr) break;
        if (startFrame < 0 && gm->isLevelActive) startFrame = frame;
        if (endFrame < 0 && gm->hasEnded()) {
            endFrame = frame;
            fingers.ReleaseAll();
        }
        // A second past the end (the body falls and settles passively), or 20 s of play.
        if (endFrame >= 0 && frame - endFrame > kFramesPerSecond) break;
        if (startFrame >= 0 && endFrame < 0 && frame - startFrame >= static_cast<int>(kPlaySeconds * kFramesPerSecond)) break;
        Vec3 centre = player->transform().position();
        if (fellFrame < 0 && centre.y < courseBottom) fellFrame = frame;
        // Fallen off the course for two seconds and still playing: the level never ends.
        if (fellFrame >= 0 && endFrame < 0 && frame - fellFrame > 2 * kFramesPerSecond) {
            stuckBelow = true;
            break;
        }
        if (endFrame < 0) fingers.Drive();
        watch.Follow(player->solver());
        watch.frame = frame;
        t.engine->RunFrame(1.0f / kFramesPerSecond);
        recorder.Observe(frame, t.platform->fingers());
    }

    GameManager* gm = GameManager::instance.get();
    ++tally.played;
    if (gm != nullptr && gm->hasEnded()) {
        if (gm->isLevelSuccessful) {
            ++tally.won;
        } else if (fellFrame >= 0) {
            ++tally.fell;
        } else {
            ++tally.failed;
        }
    } else {
        ++tally.stillPlaying;
    }
    if (watch.worstDepth > tally.worstDepth) {
        tally.worstDepth = watch.worstDepth;
        tally.worstWhere = watch.worstWhere + ", seed " + std::to_string(seed);
    }

    const std::string how = "level " + std::to_string(level) + ", seed " + std::to_string(seed) + " (" +
                            std::to_string(fingers.maxFingers()) + " fingers)";
    bool ok = true;
    EXPECT_GT(startFrame, 0) << how << ": the first press did not start the level";
    EXPECT_GT(watch.steps, 0) << how << ": the solver never stepped";
    if (startFrame <= 0 || watch.steps == 0) ok = false;
    if (!watch.finite) {
        ADD_FAILURE() << how << ": a position stopped being a number: " << watch.firstNonFinite;
        ok = false;
    }
    if (watch.worstDepth > 1.0f + 1e-3f) {
        ADD_FAILURE() << how << ": a particle sank " << watch.worstDepth << " radii into a solid (" << watch.worstWhere << ")";
        ok = false;
    }
    if (stuckBelow) {
        ADD_FAILURE() << how << ": the jelly fell below the course at frame " << fellFrame
                      << " and the level was still running two seconds later";
        ok = false;
    }
    if (fellFrame >= 0 && gm != nullptr && gm->hasEnded() && gm->isLevelSuccessful) {
        ADD_FAILURE() << how << ": the jelly fell below the course and the level was won";
        ok = false;
    }
    if (!ok) {
        std::string file = ::testing::TempDir() + "offroute_level" + std::to_string(level) + "_seed" + std::to_string(seed) + ".txt";
        std::ofstream(file) << recorder.text();
        ADD_FAILURE() << how << ": its fingers are in " << file;
    }
}

class OffRouteTest : public ::testing::TestWithParam<int> {};

TEST_P(OffRouteTest, RandomFingersNeverSinkTheJellyIntoSolidsNorLoseItBelowTheCourse) {
    const int level = GetParam();
    const int runs = RunsPerLevel();
    Tally tally;
    for (int run = 0; run < runs; ++run) {
        const std::uint64_t seed = static_cast<std::uint64_t>(level) * 100000u + static_cast<std::uint64_t>(run);
        PlayOneRun(level, seed, tally);
        if (HasFailure()) break;  // one failing run says enough; its script is written
    }
    std::printf("level %d: %d runs, %d won, %d lost to traps, %d lost by falling, %d still playing; deepest particle %.2f radii (%s)\n",
                level, tally.played, tally.won, tally.failed, tally.fell, tally.stillPlaying, tally.worstDepth,
                tally.worstWhere.c_str());
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, OffRouteTest, ::testing::Range(1, testing::GameSceneCount()));

// A play of level 1 in which the jelly used to sink into the ground halfway
// (it had drifted off the course's plane, over the front edge of the ground):
// a stretch, then a long roll to the right through the spikes. It is played on
// the course that level 1 had then, a long flat run with a spike strip, so it
// stays the same whatever becomes of the levels.
const char* kFlatRunCourse = R"([
  {"prefab": "level_managers"},
  {"prefab": "overlay"},
  {"prefab": "camera_rig"},
  {"prefab": "player", "transform": {"position": [0, 0.55, 0]}},
  {"prefab": "level_ground", "name": "StartWall", "transform": {"position": [-5.25, 3, 0], "scale": [0.5, 4, 4]}},
  {"prefab": "level_bounds", "transform": {"position": [18, -3, 0]}, "overrides": [{"components": {"LevelBounds": {"size": [50, 40, 8]}}}]},
  {"prefab": "level_ground", "name": "Ground", "transform": {"position": [17.5, 0, 0], "scale": [45, 1, 4]}},
  {"prefab": "level_damage_volume", "name": "Spikes", "transform": {"position": [12, 0, 0]}},
  {"prefab": "level_ground", "name": "EndWall", "transform": {"position": [40.25, 3, 0], "scale": [0.5, 4, 4]}}
])";

TEST(OffRouteScriptTest, TheStretchThenRollPlayKeepsTheJellyOnTheGround) {
    const char* script =
        "30 tap 0 50% 40%\n"
        "60 press 0 50% 40%\n"
        "62 move 0 50% 55%\n"
        "120 release 0\n"
        "140 press 0 50% 40%\n"
        "142 move 0 65% 40%\n"
        "900 release 0\n";
    FingerScript fingers;
    std::string err;
    ASSERT_TRUE(fingers.Parse(script, "sinking.txt", err)) << err;
    testing::TempDir dir;
    for (const char* folder : {"prefabs", "materials"}) {
        std::filesystem::copy(kData + "/" + folder, dir.File(folder), std::filesystem::copy_options::recursive);
    }
    testing::WriteScenes(dir, {{0, R"([{"components": [{"type": "EntrySceneHandler"}]}])"}, {1, kFlatRunCourse}}, 4);
    auto t = testing::MakeEngine(dir.path());
    t.world().random().Seed(kProgramSeed);
    ASSERT_TRUE(t.engine->Boot(1, err)) << err;
    SolidWatch watch(t.world());
    float lowest = 1e30f, deepest = 0.0f, furthest = 0.0f;
    for (int frame = 0; frame < 1200; ++frame) {
        fingers.Apply(frame, *t.platform);
        PlayerController* player = PlayerController::instance.get();
        ASSERT_NE(player, nullptr);
        watch.Follow(player->solver());
        watch.frame = frame;
        t.engine->RunFrame(1.0f / kFramesPerSecond);
        Vec3 c = player->transform().position();
        lowest = std::fmin(lowest, c.y);
        deepest = std::fmax(deepest, std::fabs(c.z));
        furthest = std::fmax(furthest, c.x);
    }
    // The ground's top is y = 0 and its front edge z = -2: a jelly on it keeps its centre
    // well above the one and far behind the other.
    EXPECT_GT(lowest, 0.2f) << "the jelly sank";
    EXPECT_LT(deepest, 0.1f) << "the jelly drifted off the course's plane";
    EXPECT_GT(furthest, 20.0f) << "the roll did not carry it along the level";
    EXPECT_LE(watch.worstDepth, 1.0f) << watch.worstWhere;
    EXPECT_TRUE(watch.finite);
}

}  // namespace
}  // namespace wobble
