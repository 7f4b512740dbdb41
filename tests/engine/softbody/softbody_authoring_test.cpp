// The solver and the actor read from level data: settings, the jelly record
// and the deformation resistance; a loaded actor builds its body and joins its solver.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/scene_io/scene_loader.h"
#include "engine/softbody/softbody_actor.h"
#include "engine/softbody/softbody_solver.h"
#include "tests/support/test_support.h"

namespace wobble {
namespace {

// Loads one small scene from inline JSON, then checks it in two stages. First the fields of the
// solver and the actor are compared with the numbers in the text, exactly, so each must arrive as
// the nearest float. Then the state derived from them is checked: the actor's link to its solver,
// its particles, mass, groups and placement. No simulation step runs, so the particles are still
// where loading put them.
TEST(SoftBodyAuthoringTest, LoadsSolverAndActorWithTheirFields) {
    testing::TempDir dir;
    World world;
    SceneLoader loader(dir.path());
    LoadError err;
    world.BeginBuild();
    bool ok = loader.LoadText("scenes/t.json", R"({"name": "t", "objects": [
        {"name": "Solver", "components": [{"type": "SoftBodySolver", "gravity": [0, -5, 0], "damping": 0.25,
                                           "substeps": 3, "iterations": 1, "staticFriction": 0.5, "dynamicFriction": 0.4,
                                           "contactMargin": 0.01, "maxSpeed": 30, "internalDamping": 10,
                                           "lockDepth": true}],
         "children": [{"name": "Player", "transform": {"position": [0, 2, 0]},
                       "components": [{"type": "SoftBodyActor", "deformationResistance": 0.7,
                                       "pressure": 1.1, "volumeCompliance": 0.002,
                                       "jelly": {"size": [1, 1.2, 0.8], "particleSpacing": 0.2, "totalMass": 2,
                                                 "roundness": 2.5, "clusterSpan": 3, "topFraction": 0.3, "legsFraction": 0.2}}]}]}
    ]})", world, err);
    // The build is closed before the result is asserted, because a failing ASSERT leaves the test
    // at once and would skip this call.
    world.EndBuild();
    ASSERT_TRUE(ok) << err.ToString();
    auto* solver = world.FindObject("Solver")->GetComponent<SoftBodySolver>();
    EXPECT_EQ(solver->gravity, Vec3(0, -5, 0));
    EXPECT_EQ(solver->damping, 0.25f);
    EXPECT_EQ(solver->substeps, 3);
    EXPECT_EQ(solver->iterations, 1);
    EXPECT_EQ(solver->staticFriction, 0.5f);
    EXPECT_EQ(solver->dynamicFriction, 0.4f);
    EXPECT_EQ(solver->contactMargin, 0.01f);
    EXPECT_EQ(solver->maxSpeed, 30.0f);
    EXPECT_EQ(solver->internalDamping, 10.0f);
    EXPECT_TRUE(solver->lockDepth);
    auto* actor = world.FindObject("Player")->GetComponent<SoftBodyActor>();
    EXPECT_EQ(actor->deformationResistance, 0.7f);
    EXPECT_EQ(actor->pressure, 1.1f);
    EXPECT_EQ(actor->volumeCompliance, 0.002f);
    EXPECT_EQ(actor->jelly.size, Vec3(1, 1.2f, 0.8f));
    EXPECT_EQ(actor->jelly.particleSpacing, 0.2f);
    // The solver sits on the parent object and the actor on its child, so the link crosses the
    // hierarchy.
    EXPECT_EQ(actor->jelly.clusterSpan, 3);
    // Created with the scene: the body is built from the record and sits in the solver.
    EXPECT_EQ(actor->solver(), solver);
    EXPECT_GT(actor->particleCount(), 50);
    // This is the only actor in the scene, so the two counts must agree.
    EXPECT_EQ(solver->particleCount(), actor->particleCount());
    // The mass is a sum over many particles, hence a tolerance instead of equality.
    EXPECT_NEAR(actor->TotalMass(), 2.0f, 1e-4f);
    EXPECT_EQ(actor->groupCount(), 2);
    // Player stands at y = 2 under an unmoved parent, so taking 2 away leaves the rest height: a
    // particle resting at -0.4 would be found at 1.6. SolverIndex turns the actor's particle
    // number into the solver's.
    EXPECT_NEAR(solver->ParticlePosition(actor->SolverIndex(0)).y - 2.0f,
                actor->blueprint().particles[0].restPosition.y, 1e-5f);
}

}  // namespace
}  // namespace wobble
