// Where a soft body's particles are drawn: between the last two physics
// states by the frame's fraction of a step, where they are when something
// moved them since, and carried by the solver object's drawn pose.
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/softbody_pose_history.h"
#include "engine/softbody/softbody_actor.h"
#include "engine/softbody/softbody_solver.h"
#include "tests/support/test_support.h"

namespace wobble {
namespace {

class SlideRight : public Component {
public:
    void OnPhysicsStep() override { transform().SetLocalPosition(transform().localPosition() + Vec3{0.5f, 0, 0}); }
};

class PoseHistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::WriteScenes(dir, {}, 2);
        t = testing::MakeEngine(dir.path());
        World& w = t.world();
        w.BeginBuild();
        solverObject = w.CreateObject("solver");
        solver = solverObject->AddComponent<SoftBodySolver>();
        GameObject* b = w.CreateObject("body", &solverObject->transform());
        b->transform().SetLocalPosition({0, 5, 0});
        body = b->AddComponent<SoftBodyActor>();
        body->jelly.size = {1, 1, 1};
        body->jelly.particleSpacing = 0.25f;
        w.EndBuild();
        ASSERT_GT(body->particleCount(), 8);
    }
    std::vector<Vec3> Local() const {
        std::vector<Vec3> out;
        for (int i = 0; i < body->particleCount(); ++i) out.push_back(solver->LocalParticlePosition(body->SolverIndex(i)));
        return out;
    }
    std::vector<Vec3> Drawn() const {
        std::vector<Vec3> out(static_cast<std::size_t>(body->particleCount()));
        t.engine->particlePoses().DrawnParticles(*body, out.data());
        return out;
    }
    testing::TempDir dir;
    testing::TestEngine t;
    GameObject* solverObject = nullptr;
    SoftBodySolver* solver = nullptr;
    SoftBodyActor* body = nullptr;
};

TEST_F(PoseHistoryTest, AFallingBodyIsDrawnBetweenItsLastTwoSteps) {
    World& w = t.world();
    std::vector<Vec3> before, after;
    std::int64_t steps = w.time().physicsStepCount;
    for (int frame = 0; frame < 30; ++frame) {
        t.engine->RunFrame(1.0f / 60.0f);
        if (w.time().physicsStepCount != steps) {
            ASSERT_EQ(w.time().physicsStepCount, steps + 1);
            steps = w.time().physicsStepCount;
            before = after;
            after = Local();
        }
        if (before.empty()) continue;
        const float f = w.time().stepFraction;
        std::vector<Vec3> drawn = Drawn();
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            Vec3 expect = Vec3::Lerp(before[i], after[i], f);  // the solver object sits at the origin
            ASSERT_NEAR(drawn[i].y, expect.y, 1e-5f) << "frame " << frame << ", particle " << i;
            ASSERT_NEAR(drawn[i].x, expect.x, 1e-5f) << "frame " << frame << ", particle " << i;
        }
        // Falling: a step behind the state the game reads, unless the frame sits on a step.
        if (f < 1.0f) {
            EXPECT_GT(drawn[0].y, after[0].y) << frame;
        }
    }
}

TEST_F(PoseHistoryTest, ABodyJustJoinedOrAParticleMovedSinceTheStepIsDrawnWhereItIs) {
    // Before any step there is no history: drawn where the particles are.
    std::vector<Vec3> drawn = Drawn();
    std::vector<Vec3> now = Local();
    for (std::size_t i = 0; i < drawn.size(); ++i) ASSERT_EQ(drawn[i], now[i]) << i;
    for (int frame = 0; frame < 7; ++frame) t.engine->RunFrame(1.0f / 60.0f);
    ASSERT_GT(t.world().time().stepFraction, 0.0f);
    const int k = body->SolverIndex(3);
    solver->SetParticlePosition(k, {7, 8, 9});
    drawn = Drawn();
    EXPECT_EQ(drawn[3], (Vec3{7, 8, 9}));
    EXPECT_NE(drawn[4], body->ParticlePosition(4));  // the others still blend
}

TEST_F(PoseHistoryTest, ParticlesRideOnTheSolverObjectsDrawnPose) {
    solver->gravity = {0, 0, 0};
    solverObject->AddComponent<SlideRight>();
    for (int frame = 0; frame < 20; ++frame) t.engine->RunFrame(1.0f / 60.0f);
    const float f = t.world().time().stepFraction;
    ASSERT_GT(f, 0.0f);
    const float carried = solverObject->transform().position().x - 0.5f + 0.5f * f;
    std::vector<Vec3> drawn = Drawn();
    std::vector<Vec3> local = Local();
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        // At rest in the solver's space: only the carrying object's blend shows.
        ASSERT_NEAR(drawn[i].x, carried + local[i].x, 1e-4f) << i;
    }
}

}  // namespace
}  // namespace wobble
