// Trigger reports: enter and exit on both objects, one report per collider
// pair, silent drops for disabled, deactivated and destroyed colliders, a
// fresh enter after a re-enable, the rigid-body requirement and a fixed order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"

namespace wobble {
namespace {

// Logs "self+other" on enter and "self-other" on exit, by object name.
struct TriggerLog : Component {
    std::vector<std::string>* log = nullptr;
    void OnTriggerEnter(Collider& other) override { log->push_back(gameObject().name + "+" + other.gameObject().name); }
    void OnTriggerExit(Collider& other) override { log->push_back(gameObject().name + "-" + other.gameObject().name); }
};

struct TriggerScene : ::testing::Test {
    PhysicsWorld physics;
    World world;
    std::vector<std::string> log;

    TriggerScene() { world.Provide<PhysicsWorld>(&physics); }

    GameObject* Object(const std::string& name, const Vec3& pos, Transform* parent = nullptr) {
        GameObject* o = world.CreateObject(name, parent);
        o->transform().SetPosition(pos);
        o->AddComponent<TriggerLog>()->log = &log;
        return o;
    }
    BoxCollider* Box(GameObject* o, const Vec3& size, bool trigger) {
        auto* b = o->AddComponent<BoxCollider>();
        b->size = size;
        b->isTrigger = trigger;
        return b;
    }
    // A trigger volume at the origin and a body (rigid body + solid box) at x.
    GameObject* Volume() {
        GameObject* v = Object("volume", {0, 0, 0});
        Box(v, {2, 2, 2}, true);
        return v;
    }
    GameObject* Body(float x, const std::string& name = "body") {
        GameObject* b = Object(name, {x, 0, 0});
        b->AddComponent<Rigidbody>();
        Box(b, {1, 1, 1}, false);
        return b;
    }
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) physics.DetectTriggers(world);
    }
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }
};

using Log = std::vector<std::string>;

TEST_F(TriggerScene, EnterAndExitReachBothObjectsOnce) {
    Volume();
    GameObject* body = Body(5.0f);
    Step();
    EXPECT_TRUE(Take().empty());
    body->transform().SetPosition({1.2f, 0, 0});  // boxes overlap: 1.2 - 0.5 < 1
    Step();
    EXPECT_EQ(Take(), (Log{"volume+body", "body+volume"}));
    Step(3);
    EXPECT_TRUE(Take().empty()) << "a lasting overlap reports nothing more";
    body->transform().SetPosition({1.6f, 0, 0});
    Step();
    EXPECT_EQ(Take(), (Log{"volume-body", "body-volume"}));
    Step();
    EXPECT_TRUE(Take().empty());
}

TEST_F(TriggerScene, EachColliderPairReportsOnItsOwn) {
    Volume();
    GameObject* body = Body(0.0f);
    GameObject* part = Object("part", {0, 0, 0}, &body->transform());  // child collider of the same body
    Box(part, {0.5f, 0.5f, 0.5f}, false);
    Step();
    Log l = Take();
    // body's own box and the child's box each pair with the volume; the child's
    // report also reaches the body's object, where its rigid body lives.
    EXPECT_EQ(std::count(l.begin(), l.end(), "volume+body"), 1);
    EXPECT_EQ(std::count(l.begin(), l.end(), "volume+part"), 1);
    EXPECT_EQ(std::count(l.begin(), l.end(), "part+volume"), 1);
    EXPECT_EQ(std::count(l.begin(), l.end(), "body+volume"), 2);
    EXPECT_EQ(physics.TriggerPairCount(), 2);
    // Two colliders of one body never pair with each other.
    EXPECT_EQ(std::count(l.begin(), l.end(), "body+part"), 0);
}

TEST_F(TriggerScene, ReEnablingAnOverlappingColliderGivesAFreshEnterAndNoExit) {
    GameObject* v = Volume();
    Body(0.0f);
    Step();
    Take();
    auto* box = v->GetComponent<BoxCollider>();
    box->SetEnabled(false);
    box->SetEnabled(true);  // within one step, as a volume reset does
    EXPECT_TRUE(Take().empty()) << "the toggle itself reports nothing";
    Step();
    EXPECT_EQ(Take(), (Log{"volume+body", "body+volume"}));
    Step();
    EXPECT_TRUE(Take().empty());
}

TEST_F(TriggerScene, ADisabledColliderDropsOutSilentlyAndComesBackWithAnEnter) {
    GameObject* v = Volume();
    GameObject* body = Body(0.0f);
    Step();
    Take();
    body->GetComponent<BoxCollider>()->enabled = false;
    Step(2);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(physics.TriggerPairCount(), 0);
    body->GetComponent<BoxCollider>()->enabled = true;
    Step();
    EXPECT_EQ(Take(), (Log{"volume+body", "body+volume"}));
    // The same for the trigger side.
    v->GetComponent<BoxCollider>()->enabled = false;
    Step();
    EXPECT_TRUE(Take().empty());
    v->GetComponent<BoxCollider>()->enabled = true;
    Step();
    EXPECT_EQ(Take(), (Log{"volume+body", "body+volume"}));
}

TEST_F(TriggerScene, DeactivatedOrDestroyedCollidersLeaveWithoutAnExit) {
    Volume();
    GameObject* a = Body(0.0f, "a");
    GameObject* b = Body(0.2f, "b");
    Step();
    EXPECT_EQ(Take().size(), 4u);
    a->SetActive(false);
    Step();
    EXPECT_TRUE(Take().empty());
    a->SetActive(true);
    Step();
    EXPECT_EQ(Take(), (Log{"volume+a", "a+volume"}));
    world.Destroy(b);
    world.ProcessDestroys();
    Step();
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(physics.TriggerPairCount(), 1);
}

TEST_F(TriggerScene, APairNeedsARigidBodyOnAtLeastOneSide) {
    Volume();
    GameObject* loose = Object("loose", {0, 0, 0});
    Box(loose, {1, 1, 1}, false);
    GameObject* looseTrigger = Object("looseTrigger", {0.5f, 0, 0});
    Box(looseTrigger, {1, 1, 1}, true);
    Step();
    EXPECT_TRUE(Take().empty()) << "no side has a rigid body";
    // A trigger with a body meets the body-less trigger volume: that pair counts.
    looseTrigger->AddComponent<Rigidbody>();
    Step();
    Log l = Take();
    EXPECT_EQ(std::count(l.begin(), l.end(), "volume+looseTrigger"), 1);
    EXPECT_EQ(std::count(l.begin(), l.end(), "looseTrigger+volume"), 1);
    EXPECT_EQ(std::count(l.begin(), l.end(), "looseTrigger+loose"), 1) << "a trigger with a body meets a plain solid too";
    EXPECT_EQ(std::count(l.begin(), l.end(), "volume+loose"), 0);
}

TEST_F(TriggerScene, ABodyFoundUpTheParentsFollowsReparenting) {
    Volume();
    GameObject* carrier = Object("carrier", {0, 0, 0});
    carrier->AddComponent<Rigidbody>();
    GameObject* loose = Object("loose", {0.5f, 0, 0});
    Box(loose, {1, 1, 1}, false);
    Step();
    EXPECT_TRUE(Take().empty()) << "a bare solid does not pair with a bare trigger";
    loose->transform().SetParent(&carrier->transform());
    Step();
    Log l = Take();
    EXPECT_EQ(std::count(l.begin(), l.end(), "volume+loose"), 1) << "under a body now";
    EXPECT_EQ(std::count(l.begin(), l.end(), "carrier+volume"), 1) << "and the body's object hears of it";
    loose->transform().SetParent(nullptr);
    Step();
    EXPECT_EQ(Take(), (Log{"volume-loose", "loose-volume"})) << "loose again: the pair no longer counts, and ends";
    EXPECT_EQ(physics.TriggerPairCount(), 0);
}

TEST_F(TriggerScene, ManyBodiesInStackedColumnsPairWithTheRightVolumes) {
    // Towers of bodies, each column with a trigger volume around its third
    // box: every body that touches its column's volume pairs with it, and none
    // pairs with another column's.
    for (int c = 0; c < 6; ++c) {
        GameObject* v = Object("v" + std::to_string(c), {static_cast<float>(c) * 4.0f, 2.0f, 0});
        Box(v, {1.5f, 1.5f, 1.5f}, true);
    }
    for (int c = 0; c < 6; ++c) {
        for (int k = 0; k < 20; ++k) Body(static_cast<float>(c) * 4.0f, "b")->transform().SetPosition({static_cast<float>(c) * 4.0f, static_cast<float>(k) * 1.0f, 0});
    }
    Step();
    // Volume from y 1.25 to 2.75; unit boxes at k touch it for k = 1, 2, 3.
    EXPECT_EQ(physics.TriggerPairCount(), 6 * 3);
    Log l = Take();
    for (int c = 0; c < 6; ++c) EXPECT_EQ(std::count(l.begin(), l.end(), "v" + std::to_string(c) + "+b"), 3) << c;
}

TEST_F(TriggerScene, TwoSolidsNeverReport) {
    GameObject* a = Body(0.0f, "a");
    GameObject* b = Body(0.3f, "b");
    (void)a;
    (void)b;
    Step();
    EXPECT_TRUE(Take().empty());
}

TEST_F(TriggerScene, ReportsComeInRegistryOrderWhateverThePositions) {
    // Bodies created in order c, a, b at positions that sort differently along x.
    Volume();
    Body(0.6f, "c");
    Body(-0.6f, "a");
    Body(0.0f, "b");
    Step();
    EXPECT_EQ(Take(), (Log{"volume+c", "c+volume", "volume+a", "a+volume", "volume+b", "b+volume"}));
}

TEST_F(TriggerScene, CapsuleHeightChangesWhatTheTriggerTouches) {
    Volume();
    GameObject* p = Object("player", {0, 2.5f, 0});
    p->AddComponent<Rigidbody>();
    auto* cap = p->AddComponent<CapsuleCollider>();
    cap->isTrigger = true;
    cap->radius = 0.25f;
    cap->height = 1.0f;  // reaches down to y = 2.0: just clear of the volume's top at 1.0
    Step();
    EXPECT_TRUE(Take().empty());
    cap->SetHeight(4.0f);  // now reaches y = 0.5
    Step();
    EXPECT_EQ(Take(), (Log{"volume+player", "player+volume"}));
    cap->SetHeight(1.0f);
    Step();
    EXPECT_EQ(Take(), (Log{"volume-player", "player-volume"}));
}

TEST_F(TriggerScene, HandlerThatDisablesTheOtherSideStopsItsReport) {
    struct Disabler : Component {
        std::vector<std::string>* log = nullptr;
        void OnTriggerEnter(Collider& other) override { static_cast<BoxCollider&>(other).SetEnabled(false); }
    };
    GameObject* v = Volume();
    v->AddComponent<Disabler>();
    Body(0.0f);
    Step();
    // The volume hears of the body; the body's box is switched off at once, so
    // the body's own enter is not delivered and no exit follows.
    EXPECT_EQ(Take(), (Log{"volume+body"}));
    Step();
    EXPECT_TRUE(Take().empty());
}

TEST_F(TriggerScene, RegistryIndicesAreStableAndMapBack) {
    GameObject* a = Body(10.0f, "a");
    GameObject* b = Body(20.0f, "b");
    Collider* ca = a->GetComponent<Collider>();
    Collider* cb = b->GetComponent<Collider>();
    ASSERT_GE(ca->physicsIndex(), 0);
    ASSERT_NE(ca->physicsIndex(), cb->physicsIndex());
    EXPECT_EQ(physics.ColliderAt(ca->physicsIndex()), ca);
    EXPECT_EQ(physics.ColliderAt(cb->physicsIndex()), cb);
    int ib = cb->physicsIndex();
    world.Destroy(b);
    world.ProcessDestroys();
    EXPECT_EQ(physics.ColliderAt(ib), nullptr);
    EXPECT_EQ(physics.ColliderAt(-1), nullptr);
    EXPECT_EQ(physics.ColliderAt(1000), nullptr);
    EXPECT_EQ(physics.ColliderAt(ca->physicsIndex()), ca) << "other indices do not move";
}

}  // namespace
}  // namespace wobble
