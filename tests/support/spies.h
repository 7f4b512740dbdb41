// Test spies: counters that only tests read, kept here instead of in the
// shipping classes they watch. Each hears what it counts through the class's
// own public face (an event, a virtual call), so the game pays nothing for them.
//
//   testing::TapSpy taps(*button);           // taps.count after each tap that counts
//   testing::PlaySpy plays(*effect);         // plays.count after each time it starts
//   testing::LoadCountingResources store;    // world.Provide<BuiltinResources>(&store); store.loads
//   testing::SpyPlatform                     // a headless platform that counts haptic pulses
#pragma once

#include <cstdint>

#include "engine/core/event_list.h"
#include "engine/core/ref.h"
#include "engine/platform/headless_platform.h"
#include "engine/render/builtin_resources.h"
#include "engine/render/particle_effect.h"
#include "engine/ui/button.h"

namespace wobble::testing {

// Counts the raises of one event of a scene component (the component's
// `Event` member, with the component as the one argument), while both live.
template <class C, EventList<C&> C::*Event>
class EventSpy {
public:
    explicit EventSpy(C& source) : source_(&source) {
        (source.*Event).Subscribe(EventKey::Tagged(this, 0), [this](C&) { ++count; });
    }
    ~EventSpy() {
        if (C* c = source_.get()) (c->*Event).Unsubscribe(EventKey::Tagged(this, 0));
    }
    EventSpy(const EventSpy&) = delete;
    EventSpy& operator=(const EventSpy&) = delete;

    int count = 0;

private:
    Ref<C> source_;
};

// A button's taps that count (its TapEvent).
using TapSpy = EventSpy<Button, &Button::TapEvent>;
// The times a particle effect started to play (its PlayEvent).
using PlaySpy = EventSpy<ParticleEffect, &ParticleEffect::PlayEvent>;

// The headless platform, counting the haptic pulses the game asked for.
class SpyPlatform : public HeadlessPlatform {
public:
    using HeadlessPlatform::HeadlessPlatform;
    void Haptic(HapticPulse pulse) override {
        if (pulse == HapticPulse::Medium) {
            ++medium_;
        } else {
            ++heavy_;
        }
    }
    int mediumPulses() const { return medium_; }
    int heavyPulses() const { return heavy_; }

private:
    int medium_ = 0;
    int heavy_ = 0;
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
