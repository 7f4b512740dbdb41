// Off the route: every level of the scene list, played many times by seeded
// random fingers (presses, drags, flicks, taps, holds in every direction, long
// leans on one stick, side-to-side sweeps, one to three fingers) for 20
// seconds each, through the real overlay, and with every stick direction held
// for a minute and a half, with the slight diagonals of a thumb that means
// right or left, none of which may win a level from level 2 on (under the
// sanitizers two diagonals and the long drag, for 10 s). In every run and every solver step no particle of the jelly
// sinks more than its radius into a solid collider, every position stays
// finite, the jelly is drawn within twice its rest size in width and in
// height and keeps its volume within a tenth; a run ends in play, a win or a fail,
// and a jelly that falls below the course has failed the level rather than
// falling on with the level still running.
//
// 50 random runs a level (5 under the sanitizers); WOBBLE_OFFROUTE_RUNS sets
// another count (a soak runs a thousand). A failing run writes its fingers as
// a script for `wobble --headless --level N --replay FILE`.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/input/finger_script.h"
#include "engine/math/mathf.h"
#include "engine/math/random.h"
#include "engine/platform/headless_platform.h"
#include "engine/physics/collider.h"
#include "engine/physics/collider_shape.h"
#include "engine/physics/physics_world.h"
#include "engine/softbody/softbody_actor.h"
#include "engine/softbody/softbody_solver.h"
#include "game/core/game_manager.h"
#include "game/input/joystick_manager.h"
#include "game/player/drawn_size.h"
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
    // Enough to take every element's code through the sanitizers; the
    // property itself is proven by the normal build's fifty.
    return 3;
#else
    return 50;
#endif
}


// Watches the jelly after every solver step (how deep any particle is inside
// any solid collider, in particle radii, and whether every position is
// finite) and every frame (how far its drawn extent, the box of its skin
// along x and y, and its volume get from rest).
class JellyWatch {
public:
    explicit JellyWatch(World& world) : world_(world) {}
    ~JellyWatch() { Detach(); }
    JellyWatch(const JellyWatch&) = delete;
    JellyWatch& operator=(const JellyWatch&) = delete;

    // Follows the player's jelly, again after a scene load brought a new one.
    void Follow(PlayerController& player) {
        SoftBodyActor* body = player.softbody.get();
        SoftBodySolver* solver = body != nullptr ? body->solver() : nullptr;
        if (solver == solver_.get() && body == body_.get()) return;
        Detach();
        if (solver == nullptr) return;
        solver_ = solver;
        body_ = body;
        restExtent_ = JellyRestSize(player);
        solver->CollisionEvent.Subscribe(EventKey::Tagged(this, 1),
                                         [this](SoftBodySolver& s, const SoftBodyContactReport&) { Check(s); });
    }

    // The jelly as this frame draws it: its extent against its rest extent, and its volume.
    void MeasureFrame(PlayerController& player) {
        const SoftBodyActor* body = body_.get();
        if (body == nullptr || body != player.softbody.get() || !(restExtent_.x > 0.0f) || !(restExtent_.y > 0.0f)) return;
        const Vec2 e = JellyDrawnSize(player);
        const float w = e.x / restExtent_.x, h = e.y / restExtent_.y;
        if (w > widest) { widest = w; widestFrame = frame; }
        if (h > tallest) { tallest = h; tallestFrame = frame; }
        const float v = body->Volume() / body->RestVolume();
        if (v < leastVolume) { leastVolume = v; leastVolumeFrame = frame; }
        if (v > mostVolume) { mostVolume = v; mostVolumeFrame = frame; }
    }

    float worstDepth = 0.0f;  // deepest overlap seen, in radii (1: the centre on the surface)
    std::string worstWhere;
    bool finite = true;
    std::string firstNonFinite;
    int steps = 0;
    int frame = 0;  // set by the run, for the messages
    // The widest and the tallest the jelly was drawn, as multiples of its rest
    // extent, and its smallest and largest volume as fractions of its rest volume.
    float widest = 0.0f, tallest = 0.0f, leastVolume = 1e30f, mostVolume = 0.0f;
    int widestFrame = -1, tallestFrame = -1, leastVolumeFrame = -1, mostVolumeFrame = -1;

private:
    void Detach() {
        if (SoftBodySolver* s = solver_.get()) s->CollisionEvent.Unsubscribe(EventKey::Tagged(this, 1));
        solver_.reset();
        body_.reset();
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
    Ref<SoftBodyActor> body_;
    Vec2 restExtent_{1, 1};
    std::vector<Vec3> positions_;
    std::vector<int> solids_;
};

// What every run asks of the jelly's shape, frame by frame: within twice its
// rest extent in width and in height, its volume within a tenth of rest.
constexpr float kMaxExtent = 2.0f;
constexpr float kVolumeBand = 0.1f;

struct Tally {
    int played = 0, won = 0, failed = 0, fell = 0, stillPlaying = 0;
    float worstDepth = 0.0f;
    std::string worstWhere;
    float widest = 0.0f, tallest = 0.0f, leastVolume = 1e30f, mostVolume = 0.0f;
    std::string widestWhere, tallestWhere;
    float lastEnd = -1.0f;  // seconds of play before the last run's level ended, -1 while it ran on
    Vec2 lastFurthest{0, 0}, lastAt{0, 0};  // the last run's jelly: the furthest right it got, and where it ended
    int lastHealth = 0;                     // and the health it had left

    void Print(int level, const char* what) const {
        std::printf("level %d, %s: %d runs, %d won, %d lost to traps, %d lost by falling, %d still playing; deepest particle "
                    "%.2f radii (%s); at most %.2f times its rest width (%s) and %.2f its rest height (%s); volume %.3f..%.3f of rest; "
                    "the last run ended after %.1f s, got as far as (%.1f, %.1f) and stopped at (%.1f, %.1f) with health %d\n",
                    level, what, played, won, failed, fell, stillPlaying, worstDepth, worstWhere.c_str(), widest,
                    widestWhere.c_str(), tallest, tallestWhere.c_str(), leastVolume, mostVolume, lastEnd, lastFurthest.x,
                    lastFurthest.y, lastAt.x, lastAt.y, lastHealth);
    }
};

// One play of a level: `drive` moves the fingers before each frame while the
// level runs (frame, platform); `release` lifts them when it ends. Plays up
// to `seconds` of the running level and a second past its end.
void PlayRun(int level, const std::string& how, float seconds, float maxExtent, const std::function<void(int)>& drive,
             const std::function<void()>& release, Tally& tally, testing::TestEngine& t) {
    std::string err;
    t.world().random().Seed(kProgramSeed);
    ASSERT_TRUE(t.engine->Boot(level, err)) << err;
    // Two frames hold a physics step: the level's shapes are in the physics cache.
    t.engine->RunFrame(1.0f / kFramesPerSecond);
    t.engine->RunFrame(1.0f / kFramesPerSecond);
    JellyWatch watch(t.world());
    FingerRecorder recorder;
    const float courseBottom = CourseBottom(t.world()) - 1.0f;

    Vec2 furthest{-1e30f, 0}, at{0, 0};
    int frame = 2;
    int startFrame = -1, endFrame = -1, fellFrame = -1;
    bool stuckBelow = false;
    const int maxFrames = static_cast<int>(seconds * kFramesPerSecond) + 10 * kFramesPerSecond;
    for (; frame < maxFrames; ++frame) {
        GameManager* gm = GameManager::instance.get();
        PlayerController* player = PlayerController::instance.get();
        if (gm == nullptr || player == nullptr) break;
        if (startFrame < 0 && gm->isLevelActive) startFrame = frame;
        if (endFrame < 0 && gm->hasEnded()) {
            endFrame = frame;
            release();
        }
        // A second past the end (the body falls and settles passively), or the run's time of play.
        if (endFrame >= 0 && frame - endFrame > kFramesPerSecond) break;
        if (startFrame >= 0 && endFrame < 0 && frame - startFrame >= static_cast<int>(seconds * kFramesPerSecond)) break;
        Vec3 centre = player->transform().position();
        at = {centre.x, centre.y};
        if (centre.x > furthest.x) furthest = at;
        if (fellFrame < 0 && centre.y < courseBottom) fellFrame = frame;
        // Fallen off the course for two seconds and still playing: the level never ends.
        if (fellFrame >= 0 && endFrame < 0 && frame - fellFrame > 2 * kFramesPerSecond) {
            stuckBelow = true;
            break;
        }
        if (endFrame < 0) drive(frame);
        watch.Follow(*player);
        watch.frame = frame;
        t.engine->RunFrame(1.0f / kFramesPerSecond);
        if (PlayerController* drawn = PlayerController::instance.get()) watch.MeasureFrame(*drawn);
        recorder.Observe(frame, t.platform->fingers());
    }

    GameManager* gm = GameManager::instance.get();
    ++tally.played;
    tally.lastFurthest = furthest;
    tally.lastAt = at;
    tally.lastHealth = PlayerController::instance.get() != nullptr ? PlayerController::instance->health : 0;
    tally.lastEnd = endFrame >= 0 && startFrame >= 0 ? static_cast<float>(endFrame - startFrame) / kFramesPerSecond : -1.0f;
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
        tally.worstWhere = watch.worstWhere + ", " + how;
    }
    if (watch.widest > tally.widest) {
        tally.widest = watch.widest;
        tally.widestWhere = how + " at frame " + std::to_string(watch.widestFrame);
    }
    if (watch.tallest > tally.tallest) {
        tally.tallest = watch.tallest;
        tally.tallestWhere = how + " at frame " + std::to_string(watch.tallestFrame);
    }
    tally.leastVolume = std::fmin(tally.leastVolume, watch.leastVolume);
    tally.mostVolume = std::fmax(tally.mostVolume, watch.mostVolume);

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
    if (watch.widest > maxExtent || watch.tallest > maxExtent) {
        ADD_FAILURE() << how << ": the jelly grew to " << watch.widest << " times its rest width (frame " << watch.widestFrame
                      << ") and " << watch.tallest << " times its rest height (frame " << watch.tallestFrame << "), more than "
                      << maxExtent;
        ok = false;
    }
    if (watch.leastVolume < 1.0f - kVolumeBand || watch.mostVolume > 1.0f + kVolumeBand) {
        ADD_FAILURE() << how << ": its volume went from " << watch.leastVolume << " (frame " << watch.leastVolumeFrame << ") to "
                      << watch.mostVolume << " (frame " << watch.mostVolumeFrame << ") of rest";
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
        std::string name = how;
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        }
        std::string file = ::testing::TempDir() + "offroute_" + name + ".txt";
        std::ofstream(file) << recorder.text();
        ADD_FAILURE() << how << ": its fingers are in " << file;
    }
}

void PlayOneRun(int level, std::uint64_t seed, Tally& tally) {
    auto t = testing::MakeEngine(kData);
    RandomFingers fingers(*t.platform, seed);
    const std::string how = "level " + std::to_string(level) + ", seed " + std::to_string(seed) + " (" +
                            std::to_string(fingers.maxFingers()) + " fingers)";
    PlayRun(level, how, kPlaySeconds, kMaxExtent, [&](int) { fingers.Drive(); }, [&] { fingers.ReleaseAll(); }, tally, t);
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
    tally.Print(level, "random fingers");
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, OffRouteTest, ::testing::Range(1, testing::GameSceneCount()));

// The joystick's full deflection in pixels (once a level has loaded its overlay).
float StickRange(const HeadlessPlatform& platform) {
    JoystickManager* joystick = JoystickManager::instance.get();
    return (joystick != nullptr ? joystick->stickRange : 0.25f) * static_cast<float>(platform.screenWidth());
}

// One stick held from the start: a tap starts the level, then a finger goes
// down at 50 % of the screen's width and 40 % of its height, moves by
// `offset(platform)` pixels and stays there.
void HoldOneStick(int level, const std::string& how, const std::function<Vec2(const HeadlessPlatform&)>& offset,
                  float seconds, float maxExtent, Tally& tally) {
    auto t = testing::MakeEngine(kData);
    const Vec2 base{0.5f * static_cast<float>(t.platform->screenWidth()), 0.4f * static_cast<float>(t.platform->screenHeight())};
    bool down = false;
    PlayRun(
        level, how, seconds, maxExtent,
        [&](int frame) {
            if (frame == 30) t.platform->Press(0, base);
            if (frame == 31) t.platform->Release(0);
            if (frame == 60) {
                t.platform->Press(0, base);
                down = true;
            }
            if (frame == 62) t.platform->Move(0, base + offset(*t.platform));
        },
        [&] {
            if (down) t.platform->Release(0);
            down = false;
        },
        tally, t);
}

// One stick held for the whole of a level: how far the finger moves from
// where it went down, and how large the jelly may grow while it is held.
struct HeldStickCase {
    const char* name;
    Vec2 (*offset)(const HeadlessPlatform&);
    float maxExtent;
};

// Past the stick's range, at `degrees` (0 right, 90 up).
template <int kTenthDegrees>
Vec2 AtAngle(const HeadlessPlatform& p) {
    const float r = (static_cast<float>(kTenthDegrees) / 10.0f) * mathf::kDeg2Rad;
    return Vec2{std::cos(r), std::sin(r)} * (1.2f * StickRange(p));
}
// Past the stick's range to the right (kSide 1) or the left (-1), the thumb
// drifting up (kPercentUp > 0) or down by that many percent of the screen's height.
template <int kSide, int kPercentUp>
Vec2 Sideways(const HeadlessPlatform& p) {
    return Vec2{static_cast<float>(kSide) * 1.2f * StickRange(p),
                static_cast<float>(kPercentUp) / 100.0f * static_cast<float>(p.screenHeight())};
}
// A drag to the right with the thumb drifting a little down (20 % of the
// screen's width right, 10 % of its height down): the play in which the jelly
// once swelled until it filled the screen. It stays under one and a half times
// its rest size.
Vec2 DragRightDriftingDown(const HeadlessPlatform& p) {
    return Vec2{0.2f * static_cast<float>(p.screenWidth()), -0.1f * static_cast<float>(p.screenHeight())};
}

// Every 22.5 degrees, the slight diagonals a thumb really gives when it means
// right or left, and the long drag that once swelled the jelly; under the
// sanitizers two diagonals (up and right, down and left) and that drag, which
// is enough to find a fault in the code and keeps the sanitized stage short.
const std::vector<HeldStickCase>& HeldStickCases() {
    static const std::vector<HeldStickCase> cases = {
#if !defined(WOBBLE_SANITIZED)
        {"deg0", AtAngle<0>, kMaxExtent},
        {"deg22_5", AtAngle<225>, kMaxExtent},
#endif
        {"deg45", AtAngle<450>, kMaxExtent},
#if !defined(WOBBLE_SANITIZED)
        {"deg67_5", AtAngle<675>, kMaxExtent},
        {"deg90", AtAngle<900>, kMaxExtent},
        {"deg112_5", AtAngle<1125>, kMaxExtent},
#endif
#if !defined(WOBBLE_SANITIZED)
        {"deg135", AtAngle<1350>, kMaxExtent},
        {"deg157_5", AtAngle<1575>, kMaxExtent},
        {"deg180", AtAngle<1800>, kMaxExtent},
        {"deg202_5", AtAngle<2025>, kMaxExtent},
#endif
        {"deg225", AtAngle<2250>, kMaxExtent},
#if !defined(WOBBLE_SANITIZED)
        {"deg247_5", AtAngle<2475>, kMaxExtent},
        {"deg270", AtAngle<2700>, kMaxExtent},
        {"deg292_5", AtAngle<2925>, kMaxExtent},
#endif
#if !defined(WOBBLE_SANITIZED)
        {"deg315", AtAngle<3150>, kMaxExtent},
        {"deg337_5", AtAngle<3375>, kMaxExtent},
        {"right_up2pct", Sideways<1, 2>, kMaxExtent},
        {"right_down2pct", Sideways<1, -2>, kMaxExtent},
        {"right_up6pct", Sideways<1, 6>, kMaxExtent},
        {"right_down6pct", Sideways<1, -6>, kMaxExtent},
        {"left_up2pct", Sideways<-1, 2>, kMaxExtent},
        {"left_down2pct", Sideways<-1, -2>, kMaxExtent},
        {"left_up6pct", Sideways<-1, 6>, kMaxExtent},
        {"left_down6pct", Sideways<-1, -6>, kMaxExtent},
#endif
        {"drag_right_drifting_down", DragRightDriftingDown, 1.5f},
    };
    return cases;
}
float HeldSeconds() {
#if defined(WOBBLE_SANITIZED)
    return 10.0f;
#else
    return 90.0f;
#endif
}

// The levels from the scene list, each with every held stick of the table.
std::vector<int> EveryLevelNumber() {
    std::vector<int> levels;
    for (int level = 1; level < testing::GameSceneCount(); ++level) levels.push_back(level);
    return levels;
}
class HeldStickTest : public ::testing::TestWithParam<int> {};

// Each stick of the table held from the start for a minute and a half (ten
// seconds under the sanitizers): the jelly stays a jelly, and from level 2 on
// (level 1 is the tutorial, which walks the player through) the level is not
// won, since every level asks for more than a direction: a squeeze, a
// stretch, a wait for a hammer, a spike or a lift, a turn against the air of
// a fan. The sticks of one level share a test so a level's table is one
// program's run, not one start of the test program per stick.
TEST_P(HeldStickTest, NoStickHeldWinsTheLevelNorMisshapesTheJelly) {
    const int level = GetParam();
    for (const HeldStickCase& held : HeldStickCases()) {
        const std::string how = "level " + std::to_string(level) + ", the stick held " + held.name;
        SCOPED_TRACE(how);
        Tally tally;
        HoldOneStick(level, how, held.offset, HeldSeconds(), held.maxExtent, tally);
        tally.Print(level, held.name);
        if (level >= 2) {
            EXPECT_EQ(tally.won, 0) << how << " wins the level";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, HeldStickTest, ::testing::ValuesIn(EveryLevelNumber()),
                         [](const ::testing::TestParamInfo<int>& info) { return "level" + std::to_string(info.param); });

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
    JellyWatch watch(t.world());
    float lowest = 1e30f, deepest = 0.0f, furthest = 0.0f;
    for (int frame = 0; frame < 1200; ++frame) {
        fingers.Apply(frame, *t.platform);
        PlayerController* player = PlayerController::instance.get();
        ASSERT_NE(player, nullptr);
        watch.Follow(*player);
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
