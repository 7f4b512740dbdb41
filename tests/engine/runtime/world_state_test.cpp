// The world-state probe: the hash sees every particle, transform and setting
// and nothing else moves it; the finiteness search names what went wrong.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/runtime/world_state.h"
#include "engine/softbody/softbody_solver.h"
#include "tests/support/test_support.h"

namespace wobble {
namespace {

// Takes one baseline hash, then three times changes a single value, expects a different hash, puts
// the value back and expects the baseline again. No frame runs after the baseline, because
// stepping the simulation could itself move particles.
TEST(WorldStateTest, TheHashFollowsParticlesTransformsAndSettingsAndNothingElse) {
    auto t = testing::MakeEngine(std::string(WOBBLE_SOURCE_DIR) + "/data");
    std::string err;
    ASSERT_TRUE(t.engine->Boot(1, err)) << err;
    t.Frames(10);
    // The next line dereferences front(), which is undefined on an empty container, so the test
    // has to stop here rather than go on.
    ASSERT_FALSE(t.engine->softBodies().solvers().empty());
    SoftBodySolver& solver = *t.engine->softBodies().solvers().front();
    ASSERT_GT(solver.particleCount(), 0);
    GameObject* object = t.world().roots().back();

    const std::uint64_t h0 = WorldStateHash(*t.engine);
    EXPECT_EQ(WorldStateHash(*t.engine), h0);  // reading changes nothing
    EXPECT_EQ(WorldStateHashText(h0).size(), 16u);

    // Keeping a copy and writing it back restores the exact bits; adding and then subtracting 1e-4
    // could leave a rounding error and a different hash.
    const Vec3 p = solver.ParticlePosition(0);
    solver.SetParticlePosition(0, p + Vec3{0, 1e-4f, 0});
    EXPECT_NE(WorldStateHash(*t.engine), h0) << "a particle moved";
    solver.SetParticlePosition(0, p);
    EXPECT_EQ(WorldStateHash(*t.engine), h0);

    const Vec3 at = object->transform().localPosition();
    object->transform().SetLocalPosition(at + Vec3{1e-3f, 0, 0});
    EXPECT_NE(WorldStateHash(*t.engine), h0) << "an object moved";
    object->transform().SetLocalPosition(at);
    EXPECT_EQ(WorldStateHash(*t.engine), h0);

    const int stages = t.settings().GetInt("t_cumulativeStages", 1);
    t.settings().SetInt("t_cumulativeStages", stages + 1);
    EXPECT_NE(WorldStateHash(*t.engine), h0) << "a setting changed";
    t.settings().SetInt("t_cumulativeStages", stages);
    EXPECT_EQ(WorldStateHash(*t.engine), h0);
}

// Plants one bad value at a time after a finite start, so the text returned can be matched to a
// known culprit.
TEST(WorldStateTest, TheFirstValueThatIsNotFiniteIsNamed) {
    auto t = testing::MakeEngine(std::string(WOBBLE_SOURCE_DIR) + "/data");
    std::string err;
    ASSERT_TRUE(t.engine->Boot(1, err)) << err;
    t.Frames(5);
    EXPECT_EQ(FirstNonFiniteState(*t.engine), "");
    const float nan = std::numeric_limits<float>::quiet_NaN();

    SoftBodySolver& solver = *t.engine->softBodies().solvers().front();
    const Vec3 p = solver.ParticlePosition(3);
    // Just y is bad while x and z keep their values, so the search has to look past the first
    // coordinate.
    solver.SetParticlePosition(3, {p.x, nan, p.z});
    std::string bad = FirstNonFiniteState(*t.engine);
    // rfind with start position 0 can match at the very beginning alone, which makes this a
    // "starts with" check; the solver's name after the prefix is left open.
    EXPECT_EQ(bad.rfind("particle 3 of solver ", 0), 0u) << bad;
    solver.SetParticlePosition(3, p);
    EXPECT_EQ(FirstNonFiniteState(*t.engine), "");

    // Prefers a child over a root, so the search has to go down the hierarchy; a root without
    // children stands in for itself.
    GameObject* child = t.world().roots().front()->transform().children().empty()
                            ? t.world().roots().front()
                            : &t.world().roots().front()->transform().children().front()->gameObject();
    // Infinity here complements the NaN above: both count as not finite. It is not put back, since
    // nothing after this check reads the engine.
    child->transform().SetLocalScale({1, std::numeric_limits<float>::infinity(), 1});
    bad = FirstNonFiniteState(*t.engine);
    EXPECT_NE(bad.find(child->name + ": scale"), std::string::npos) << bad;
}

}  // namespace
}  // namespace wobble
