// KeyController: a floating key that spins and bobs. Touching it collects it
// once: a haptic pulse, the sparkle stops, a burst plays, ObtainedEvent tells
// the finish gate, and the key shrinks away and its object is destroyed 2 s
// after the shrink. Every key registers with the FinishGateManager at start.
// A copy of the key flies to the gate's lock as it goes (the gate hears of the
// arrival and may pulse), and level data may bind calls to the collection.
#pragma once

#include "engine/audio/sound_cue.h"
#include "engine/core/component.h"
#include "engine/ui/tap_binding.h"
#include "engine/core/event_list.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace wobble {

class ParticleEffect;
class PlayerCollisionSignaller;

class KeyController : public Component {
public:
    static constexpr float kSpinDegreesPerSecond = 90.0f;  // about world up
    static constexpr float kBobAmplitude = 0.25f;          // world units
    static constexpr float kBobRate = 2.0f;                // radians per second: a period of pi seconds
    static constexpr float kShrinkDuration = 0.5f;         // seconds
    static constexpr float kShrinkOvershoot = 3.0f;        // the key swells a little first
    static constexpr float kDestroyDelay = 2.0f;           // seconds after the shrink, for the burst

    // Raised once, with this key, when it is collected.
    EventList<KeyController*> ObtainedEvent;

    // --- authored ---
    Ref<ParticleEffect> collectEffect;
    Ref<ParticleEffect> sparkleEffect;
    Ref<GameObject> keyMesh;  // the visible key, a child of the key object
    SoundCue collectSound;    // authored: heard on collection
    bool flyToGate = false;      // authored: a copy of the key flies to the gate's lock
    float flightDuration = 0.9f; // authored: seconds of that flight
    std::vector<TapBinding> onCollected;  // authored: called on collection

    // --- run time ---
    bool alreadyTriggered = false;
    Ref<PlayerCollisionSignaller> pcs;

    void OnCreate() override;
    void OnStart() override;
    void OnPhysicsStep() override;

private:
    void OnPlayerEnter();
    void FlyToGate();
};

}  // namespace wobble
