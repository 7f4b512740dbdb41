// The object model: liveness, deferred and delayed destruction, survival of
// scene loads, creation order and activation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"

namespace wobble {
namespace {

// Drives a World by hand, with no engine loop, and checks when objects and components come alive
// and go away. Probe writes its lifecycle calls into a shared string log, so a test can compare
// their exact order. AddProbe attaches one and points it at the log, while Frame advances the
// clock and runs the steps that starts, delayed destruction and queued scene loads wait for.
// Requests are checked before and after a Frame to pin down when they take effect.
struct Probe : Component {
    std::vector<std::string>* log = nullptr;
    std::string tag;
    void OnCreate() override {
        if (log) log->push_back(tag + ".create");
    }
    void OnStart() override {
        if (log) log->push_back(tag + ".start");
    }
    void OnDestroy() override {
        if (log) log->push_back(tag + ".destroy");
    }
};

// The log and tag are set only after AddComponent returns, so a create that runs inside that call
// finds log null and records nothing. A ".create" entry needs a later create: at the end of a
// build, on first activation, or on a clone that already carries the pointer.
Probe* AddProbe(GameObject* o, std::vector<std::string>* log, const std::string& tag) {
    auto* p = o->AddComponent<Probe>();
    p->log = log;
    p->tag = tag;
    return p;
}

// Destruction and scene loading come last, so components finish the frame before their objects go.
// An object built by ProcessSceneLoad gets its start in the next call.
void Frame(World& w, float dt = 1.0f / 60.0f) {
    Time& t = w.time();
    t.frameCount++;
    t.deltaTime = dt;
    t.preciseTime += dt;
    t.time = static_cast<float>(t.preciseTime);
    w.DispatchStart();
    w.DispatchUpdate();
    w.ResumeFrameRoutines();
    w.DispatchLateUpdate();
    w.ProcessDestroys();
    w.ProcessSceneLoad();
}

TEST(WorldTest, RefsTurnFalseWhenTheTargetIsDestroyedAtFrameEnd) {
    World w;
    GameObject* o = w.CreateObject("o");
    Probe* p = o->AddComponent<Probe>();
    Ref<GameObject> ro(o);
    Ref<Probe> rp(p);
    w.Destroy(o);
    EXPECT_TRUE(ro);  // destruction waits for the end of the frame
    EXPECT_TRUE(o->IsDestroyRequested());
    Frame(w);
    EXPECT_FALSE(ro);
    EXPECT_FALSE(rp);
    EXPECT_EQ(ro.get(), nullptr);
    // A new object reusing the slot is not mistaken for the old one.
    GameObject* again = w.CreateObject("again");
    EXPECT_FALSE(ro);
    EXPECT_TRUE(Ref<GameObject>(again));
}

TEST(WorldTest, DestroyCallsChildrenFirstAndHonoursDelay) {
    World w;
    std::vector<std::string> log;
    GameObject* parent = w.CreateObject("parent");
    GameObject* child = w.CreateObject("child", &parent->transform());
    AddProbe(parent, &log, "parent");
    AddProbe(child, &log, "child");
    log.clear();
    w.Destroy(parent, 0.5f);
    for (int i = 0; i < 29; ++i) Frame(w);  // 0.483 s
    EXPECT_TRUE(Ref<GameObject>(parent));
    // The thirtieth frame brings the clock to about 0.5 s; one more keeps the check independent of
    // how the sum rounds.
    Frame(w);
    Frame(w);
    std::vector<std::string> destroys;
    for (const auto& s : log) {
        if (s.find(".destroy") != std::string::npos) destroys.push_back(s);
    }
    EXPECT_EQ(destroys, (std::vector<std::string>{"child.destroy", "parent.destroy"}));
    EXPECT_EQ(w.ObjectCount(), 0u);
}

TEST(WorldTest, SceneLoadKeepsSurvivorsAndRebuildsTheRest) {
    World w;
    std::vector<std::string> log;
    int builds = 0;
    // The builder runs once for each load that goes ahead, and returning true reports success.
    // Scenes 0 and 2 are built and index 7 is ignored, so builds ends at 2.
    w.SetSceneList(3, [&](int index, World& world, std::string&) {
        ++builds;
        GameObject* o = world.CreateObject("scene" + std::to_string(index));
        AddProbe(o, &log, "s" + std::to_string(index));
        return true;
    });
    std::string err;
    ASSERT_TRUE(w.LoadSceneNow(0, err));
    GameObject* keeper = w.CreateObject("keeper");
    GameObject* keeperChild = w.CreateObject("keeperChild", &keeper->transform());
    w.MarkSurviveSceneLoads(keeperChild);  // marks its root
    w.LoadScene(2);
    EXPECT_EQ(w.activeSceneIndex(), 0);  // not before the end of the frame
    Frame(w);
    EXPECT_EQ(w.activeSceneIndex(), 2);
    EXPECT_TRUE(Ref<GameObject>(keeper));
    EXPECT_TRUE(Ref<GameObject>(keeperChild));
    EXPECT_EQ(w.FindObject("scene0"), nullptr);
    EXPECT_NE(w.FindObject("scene2"), nullptr);
    // s0.start shows the old scene still ran in the frame that replaced it. There is no s2.start
    // because DispatchStart had already run when scene 2 was built.
    EXPECT_EQ(log, (std::vector<std::string>{"s0.create", "s0.start", "s0.destroy", "s2.create"}));
    w.LoadScene(7);  // not in the list: ignored
    Frame(w);
    EXPECT_EQ(w.activeSceneIndex(), 2);
    EXPECT_EQ(builds, 2);
}

TEST(WorldTest, BuildBatchCreatesInHierarchyOrderAndInactiveObjectsWait) {
    World w;
    std::vector<std::string> log;
    w.BeginBuild();
    GameObject* a = w.CreateObject("a");
    GameObject* b = w.CreateObject("b", &a->transform());
    GameObject* c = w.CreateObject("c");
    AddProbe(a, &log, "a");
    AddProbe(b, &log, "b");
    AddProbe(c, &log, "c");
    c->SetActive(false);
    EXPECT_TRUE(log.empty());
    w.EndBuild();
    EXPECT_EQ(log, (std::vector<std::string>{"a.create", "b.create"}));
    Frame(w);
    EXPECT_EQ(log.back(), "b.start");
    c->SetActive(true);  // first activation runs its create, the next frame its start
    EXPECT_EQ(log.back(), "c.create");
    Frame(w);
    EXPECT_EQ(log.back(), "c.start");
}

TEST(WorldTest, ActivationFollowsTheHierarchy) {
    World w;
    GameObject* a = w.CreateObject("a");
    GameObject* b = w.CreateObject("b", &a->transform());
    a->SetActive(false);
    EXPECT_TRUE(b->activeSelf());
    EXPECT_FALSE(b->activeInHierarchy());
    // b kept its own flag on while a held it inactive, so leaving a is enough to make it active
    // again. It also becomes a second root.
    b->transform().SetParent(nullptr);
    EXPECT_TRUE(b->activeInHierarchy());
    EXPECT_EQ(w.roots().size(), 2u);
}

TEST(WorldTest, InstantiateCopiesTheTreeThroughTheCloner) {
    World w;
    w.SetComponentCloner([](const Component& src, GameObject& dst) -> Component* {
        if (auto* p = dynamic_cast<const Probe*>(&src)) {
            // The copy takes the log pointer along with the tag, so its own create can be logged.
            auto copy = std::make_unique<Probe>(*p);
            copy->tag += "-copy";
            return dst.Attach(std::move(copy));
        }
        return nullptr;
    });
    std::vector<std::string> log;
    GameObject* a = w.CreateObject("a");
    a->transform().SetLocalPosition({1, 2, 3});
    GameObject* kid = w.CreateObject("kid", &a->transform());
    kid->layer = 17;
    AddProbe(kid, &log, "kid");
    GameObject* parent = w.CreateObject("parent");
    GameObject* copy = w.Instantiate(*a, &parent->transform());
    EXPECT_EQ(copy->name, "a");
    EXPECT_EQ(copy->transform().parent(), &parent->transform());
    EXPECT_EQ(copy->transform().localPosition(), Vec3(1, 2, 3));
    ASSERT_EQ(copy->transform().childCount(), 1);
    GameObject& kidCopy = copy->transform().GetChild(0)->gameObject();
    EXPECT_EQ(kidCopy.layer, 17);
    ASSERT_NE(kidCopy.GetComponent<Probe>(), nullptr);
    EXPECT_EQ(log.back(), "kid-copy.create");
}

TEST(TransformTest, WorldPoseThroughParentsAndReparenting) {
    World w;
    GameObject* p = w.CreateObject("p");
    p->transform().SetLocalPosition({10, 0, 0});
    p->transform().SetLocalRotation(Quat::Euler(0, 0, 90));
    p->transform().SetLocalScale({2, 2, 2});
    GameObject* c = w.CreateObject("c", &p->transform());
    c->transform().SetLocalPosition({1, 0, 0});
    // Scale, then rotation, then translation: (1, 0, 0) doubles to (2, 0, 0), turns 90 degrees
    // about z to (0, 2, 0) and shifts to (10, 2, 0).
    Vec3 wp = c->transform().position();
    EXPECT_NEAR(wp.x, 10, 1e-5f);
    EXPECT_NEAR(wp.y, 2, 1e-5f);
    // With true the world pose is kept and the local one recomputed, so at the root the child
    // takes on the scale of 2 itself.
    c->transform().SetParent(nullptr, true);
    EXPECT_NEAR(c->transform().position().y, 2, 1e-5f);
    EXPECT_NEAR(c->transform().lossyScale().x, 2, 1e-5f);
    // Going back undoes the parent's pose: (10, 2, 0) less (10, 0, 0) is (0, 2, 0), which turns
    // back to (2, 0, 0) and halves to (1, 0, 0).
    c->transform().SetParent(&p->transform(), true);
    EXPECT_NEAR(c->transform().localPosition().x, 1, 1e-4f);
    EXPECT_NEAR(c->transform().InverseTransformPoint(c->transform().position()).x, 0, 1e-4f);
    c->transform().SetParent(&p->transform(), false);  // same parent: nothing changes
    EXPECT_EQ(p->transform().Find("c"), &c->transform());
    EXPECT_EQ(p->transform().Find("missing"), nullptr);
}

}  // namespace
}  // namespace wobble
