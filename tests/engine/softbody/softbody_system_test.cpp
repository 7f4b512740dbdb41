// The soft body inside the real frame function: the engine steps the solver
// once per physics step, then the trigger pass sees where the body went, so a
// trigger volume hears of a collider that rides on the body.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/softbody/softbody_actor.h"
#include "engine/softbody/softbody_solver.h"
#include "tests/support/test_support.h"

namespace wobble {
namespace {

struct EnterLog : Component {
    std::vector<std::string>* log = nullptr;
    void OnTriggerEnter(Collider& other) override { log->push_back("enter " + other.gameObject().name); }
    void OnTriggerExit(Collider& other) override { log->push_back("exit " + other.gameObject().name); }
};

TEST(SoftBodySystemTest, TheFrameStepsTheSolverThenReportsTriggersWhereTheBodyIs) {
    testing::TempDir dir;
    testing::WriteScenes(dir, {}, 2);
    testing::TestEngine t = testing::MakeEngine(dir.path());
    World& w = t.world();
    std::vector<std::string> log;

    GameObject* floor = w.CreateObject("floor");
    floor->transform().SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->size = {20, 1, 20};
    GameObject* zone = w.CreateObject("zone");  // a volume the falling body passes into
    zone->transform().SetPosition({0, 0.5f, 0});
    auto* zoneBox = zone->AddComponent<BoxCollider>();
    zoneBox->isTrigger = true;
    zoneBox->size = {3, 1, 3};
    zone->AddComponent<EnterLog>()->log = &log;

    GameObject* solverObject = w.CreateObject("solver");
    auto* solver = solverObject->AddComponent<SoftBodySolver>();
    GameObject* player = w.CreateObject("player", &solverObject->transform());
    player->transform().SetPosition({0, 3, 0});
    auto* actor = player->AddComponent<SoftBodyActor>();  // builds its jelly from the authored defaults
    player->AddComponent<Rigidbody>();
    auto* capsule = player->AddComponent<CapsuleCollider>();
    capsule->isTrigger = true;
    capsule->radius = 0.3f;
    capsule->height = 1.0f;
    int reports = 0;
    solver->CollisionEvent.Subscribe(EventKey::Tagged(&reports, 1), [&](SoftBodySolver&, const SoftBodyContactReport&) { ++reports; });
    ASSERT_GT(actor->particleCount(), 100);

    t.Frames(1, 0.02f);
    EXPECT_EQ(reports, 1) << "one physics step, one report";
    EXPECT_TRUE(log.empty());
    t.Frames(99, 0.02f);  // two seconds: the body falls into the zone and settles on the floor
    EXPECT_EQ(reports, 100);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "enter player");
    EXPECT_NEAR(player->transform().position().y, actor->CenterOfMass().y, 1e-4f);
    EXPECT_LT(player->transform().position().y, 0.8f);
    EXPECT_GT(player->transform().position().y, 0.3f);
}

}  // namespace
}  // namespace wobble
