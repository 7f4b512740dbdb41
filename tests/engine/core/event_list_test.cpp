/*
 * Checks how an event list calls its subscribers: in the order they joined, with repeats allowed,
 * and over the entries that stood when the raise began. Listeners write what they hear to a shared
 * log, so a single comparison covers who was called, in which order and with what value. The last
 * test swaps the plain listeners for components in a world, whose death the list has to notice by
 * itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/event_list.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace wobble {
namespace {

// A plain struct, not a component, so the list cannot tell when it dies. Each test therefore
// declares its listeners in the same scope as the list.
struct Listener {
    std::vector<std::string>* log;
    std::string name;
    // Needed only by SelfRemoving; the other handlers work with it left null.
    EventList<int>* list = nullptr;
    void OnValue(int v) { log->push_back(name + ":" + std::to_string(v)); }
    void Other(int v) { log->push_back(name + "-other:" + std::to_string(v)); }
    void SelfRemoving(int v) {
        log->push_back(name + "-once:" + std::to_string(v));
        list->Unsubscribe(this, &Listener::SelfRemoving);
    }
};

TEST(EventListTest, RaisesInOrderAndUnsubscribesTheLastMatch) {
    std::vector<std::string> log;
    EventList<int> e;
    e.Raise(1);  // empty: nothing happens
    Listener a{&log, "a"}, b{&log, "b"};
    e.Subscribe(&a, &Listener::OnValue);
    e.Subscribe(&b, &Listener::OnValue);
    e.Subscribe(&a, &Listener::OnValue);
    e.Subscribe(&a, &Listener::Other);
    e.Raise(2);
    EXPECT_EQ(log, (std::vector<std::string>{"a:2", "b:2", "a:2", "a-other:2"}));
    log.clear();
    // Removing the first match instead would leave b ahead of a, and the next log would begin with
    // "b:3".
    e.Unsubscribe(&a, &Listener::OnValue);  // the later of a's two OnValue entries goes
    e.Subscribe(&b, &Listener::Other);
    e.Raise(3);
    EXPECT_EQ(log, (std::vector<std::string>{"a:3", "b:3", "a-other:3", "b-other:3"}));
    // Both the object and the method have to match: b has two entries at this point, but neither
    // is for SelfRemoving.
    e.Unsubscribe(&b, &Listener::SelfRemoving);  // not subscribed: no change
    EXPECT_EQ(e.Count(), 4u);
}

TEST(EventListTest, ARaiseWalksTheListAsItStoodWhenItBegan) {
    std::vector<std::string> log;
    EventList<int> e;
    Listener a{&log, "a", &e}, late{&log, "late", &e};
    e.Subscribe(&a, &Listener::SelfRemoving);
    // A lambda has no method pointer to be matched by, so it joins under a key made of an address
    // and a number. Building the same key again is what removes it below.
    e.Subscribe(EventKey::Tagged(&a, 1), [&](int v) {
        log.push_back("adder:" + std::to_string(v));
        e.Subscribe(&late, &Listener::OnValue);  // joins from the next raise on
    });
    // The first entry removes itself while the list is being walked, yet the adder behind it is
    // neither skipped nor called twice.
    e.Raise(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a-once:1", "adder:1"}));
    log.clear();
    e.Unsubscribe(EventKey::Tagged(&a, 1));
    e.Raise(2);
    EXPECT_EQ(log, (std::vector<std::string>{"late:2"}));
}

struct CountingComponent : Component {
    int* calls = nullptr;
    void OnValue(int) { ++*calls; }
};

// A component subscribed to a list it outlives no more (its object destroyed
// while the list's owner lives on) is passed over, not called through a
// dangling pointer.
TEST(EventListTest, AComponentDestroyedWhileSubscribedIsNotCalled) {
    World world;
    EventList<int> e;
    int keptCalls = 0, goneCalls = 0;
    GameObject* kept = world.CreateObject("Kept");
    GameObject* gone = world.CreateObject("Gone");
    auto* k = kept->AddComponent<CountingComponent>();
    auto* g = gone->AddComponent<CountingComponent>();
    k->calls = &keptCalls;
    g->calls = &goneCalls;
    // The doomed component subscribes first, so the second raise meets its entry before the live
    // one and must carry on past it.
    e.Subscribe(g, &CountingComponent::OnValue);
    e.Subscribe(k, &CountingComponent::OnValue);
    e.Raise(1);
    world.Destroy(gone);
    // Carries out the pending destroy at once, since no frame loop runs here. The counters belong
    // to the test, so they can still be read after the component is gone.
    world.ProcessDestroys();
    e.Raise(2);
    EXPECT_EQ(goneCalls, 1);
    EXPECT_EQ(keptCalls, 2);
}

}  // namespace
}  // namespace wobble
