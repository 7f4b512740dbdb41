/*
 * Registers a key with the finish gate, animates its mesh in physics steps, and turns the player's
 * first entry into a pickup. Registration at start is what subscribes the gate to ObtainedEvent,
 * so it has to come before the pickup for the key to count. The pickup raises that event at once;
 * a copy of the mesh may then fly to the gate while the original shrinks and its object is
 * destroyed. The copy's landing only runs the gate's arrival bindings and unlocks nothing.
 */
#include "game/level/key_controller.h"

#include <cmath>

#include "engine/core/fields/component_registry.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/math/portable_trig.h"
#include "engine/platform/platform.h"
#include "engine/render/particle_effect.h"
#include "engine/tween/tween_system.h"
#include "game/core/feedback.h"
#include "game/level/finish_gate_manager.h"
#include "game/level/player_collision_signaller.h"
#include "game/util/tarvo_utilities.h"

namespace wobble {

WOBBLE_COMPONENT(KeyController) {
    t.Requires<FinishGateManager>();
    t.Field("collectEffect", &KeyController::collectEffect);
    t.Field("sparkleEffect", &KeyController::sparkleEffect);
    t.Field("keyMesh", &KeyController::keyMesh);
    t.Field("collectSound", &KeyController::collectSound);
    t.Field("flyToGate", &KeyController::flyToGate);
    t.Field("flightDuration", &KeyController::flightDuration);
    t.Field("onCollected", &KeyController::onCollected);
}

void KeyController::OnCreate() {
    pcs = GetComponent<PlayerCollisionSignaller>();
    if (pcs) pcs->PlayerEnterEvent.Subscribe(this, &KeyController::OnPlayerEnter);
}

// Registration waits for the start phase because the gate's OnCreate empties its key list and
// unlocks itself; a key added before that would be forgotten.
void KeyController::OnStart() {
    if (FinishGateManager* gate = FinishGateManager::instance.get()) gate->RegisterKey(this);
}

void KeyController::OnPhysicsStep() {
    GameObject* mesh = keyMesh.get();
    if (mesh == nullptr) return;
    const Time& time = world().time();
    mesh->transform().Rotate({0.0f, kSpinDegreesPerSecond * time.fixedDeltaTime, 0.0f}, false);
    // The bob replaces whatever local offset the mesh was authored with.
    const float t = time.fixedTime;
    // Computed from total fixed time instead of added up step by step, so the offset cannot drift.
    mesh->transform().SetLocalPosition({0.0f, kBobAmplitude * mathf::Sin(kBobRate * t), 0.0f});
}

void KeyController::OnPlayerEnter() {
    if (alreadyTriggered) return;
    // Set before the event goes out and not reset here, so entering again during the shrink cannot
    // collect the key twice.
    alreadyTriggered = true;
    World& w = world();
    Feedback::Haptic(w, HapticPulse::Medium);
    Feedback::SoundAt(w, collectSound, transform().position());
    if (sparkleEffect) sparkleEffect->StopEmitting(true);
    if (collectEffect) collectEffect->Play(true);
    ObtainedEvent.Raise(this);
    InvokeAll(onCollected);
    if (flyToGate) FlyToGate();

    Ref<GameObject> self(&gameObject());
    TweenSystem* tweens = w.Get<TweenSystem>();
    if (!keyMesh || tweens == nullptr) {
        // With nothing to shrink, the object still lasts as long as the shrink and its delay would
        // have taken.
        w.Destroy(self.get(), kShrinkDuration + kDestroyDelay);
        return;
    }
    World* wp = &w;
    tweens->Scale(keyMesh->transform(), Vec3{0.0f, 0.0f, 0.0f}, kShrinkDuration)
        .SetEase(Ease::InBack, kShrinkOvershoot)
        .OnComplete([wp, self] {
            if (GameObject* obj = self.get()) wp->Destroy(obj, kDestroyDelay);
        });
}

// Without a gate, tween system or mesh there is no flight and OnKeyArrived is not called, but the
// key already counts as collected.
void KeyController::FlyToGate() {
    FinishGateManager* gate = FinishGateManager::instance.get();
    TweenSystem* tweens = world().Get<TweenSystem>();
    GameObject* mesh = keyMesh.get();
    if (gate == nullptr || tweens == nullptr || mesh == nullptr) return;
    // The copy is a root of its own, so it outlives the key's object if it must.
    World& w = world();
    GameObject* copy = w.Instantiate(*mesh, nullptr);
    copy->transform().SetPosition(mesh->transform().position());
    copy->transform().SetRotation(mesh->transform().rotation());
    const Vec3 from = mesh->transform().position();
    const Vec3 to = gate->lockMesh ? gate->lockMesh->transform().position() : gate->transform().position();
    // A high arc: up over whatever lies between, then down onto the lock.
    const float height = 2.0f + 0.15f * (to - from).Magnitude();
    Ref<GameObject> flying(copy);
    Ref<FinishGateManager> target(gate);
    World* wp = &w;
    // The tween is tied to the copy, because the key's object may be destroyed before the flight
    // ends.
    tweens->Value(*copy, 0.0f, 1.0f, flightDuration,
                  [flying, from, to, height](float t) {
                      GameObject* o = flying.get();
                      if (o == nullptr) return;
                      o->transform().SetPosition(TarvoUtilities::ParabolicLerp(from, to, height, t));
                      // Shrinks from 1 to 0.45 on arrival, passing 0.725 at t = 0.5.
                      float s = 1.0f - 0.55f * t;
                      o->transform().SetLocalScale({s, s, s});
                      o->transform().Rotate({0.0f, 12.0f, 0.0f}, false);
                  })
        .SetEase(Ease::InOutCubic)
        .OnComplete([flying, target, wp] {
            if (GameObject* o = flying.get()) wp->Destroy(o);
            if (FinishGateManager* g = target.get()) g->OnKeyArrived();
        });
}

}  // namespace wobble
