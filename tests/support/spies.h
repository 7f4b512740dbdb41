// Test spies: counters that only tests read, kept here instead of in the
// shipping classes they watch. Each hears what it counts through the class's
// own public face (an event, a virtual call), so the game pays nothing for them.
//
//   testing::TapSpy taps(*button);           // taps.count after each tap that counts
//   testing::LoadCountingResources store;    // world.Provide<BuiltinResources>(&store); store.loads
#pragma once

#include <cstdint>

#include "engine/core/event_list.h"
#include "engine/core/ref.h"
#include "engine/render/builtin_resources.h"
#include "engine/ui/button.h"

namespace wobble::testing {

// Counts a button's taps that count (its TapEvent).
class TapSpy {
public:
    explicit TapSpy(Button& button) : button_(&button) {
        button.TapEvent.Subscribe(EventKey::Tagged(this, 0), [this](Button&) { ++count; });
    }
    ~TapSpy() {
        if (Button* b = button_.get()) b->TapEvent.Unsubscribe(EventKey::Tagged(this, 0));
    }
    TapSpy(const TapSpy&) = delete;
    TapSpy& operator=(const TapSpy&) = delete;

    int count = 0;

private:
    Ref<Button> button_;
};

// A built-in resource store that counts the loads asked of it, found or not.
class LoadCountingResources : public BuiltinResources {
public:
    MeshHandle LoadMesh(const std::string& path) override {
        ++loads;
        return BuiltinResources::LoadMesh(path);
    }
    int loads = 0;
};

}  // namespace wobble::testing
