#include "game/level/key_controller.h"

#include <cmath>

#include "engine/core/fields/component_registry.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "engine/render/particle_effect.h"
#include "engine/tween/tween_system.h"
#include "game/level/finish_gate_manager.h"
#include "game/level/player_collision_signaller.h"

namespace wobble {

WOBBLE_COMPONENT(KeyController) {
    t.Requires<FinishGateManager>();
    t.Field("collectEffect", &KeyController::collectEffect);
    t.Field("sparkleEffect", &KeyController::sparkleEffect);
    t.Field("keyMesh", &KeyController::keyMesh);
}

void KeyController::OnCreate() {
    pcs = GetComponent<PlayerCollisionSignaller>();
    if (pcs) pcs->PlayerEnterEvent.Subscribe(this, &KeyController::OnPlayerEnter);
}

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
    mesh->transform().SetLocalPosition({0.0f, kBobAmplitude * std::sin(kBobRate * t), 0.0f});
}

void KeyController::OnPlayerEnter() {
    if (alreadyTriggered) return;
    alreadyTriggered = true;
    World& w = world();
    if (Platform* p = w.Get<Platform>()) p->Haptic(HapticPulse::Medium);
    if (sparkleEffect) sparkleEffect->StopEmitting(true);
    if (collectEffect) collectEffect->Play(true);
    ObtainedEvent.Raise(this);

    Ref<GameObject> self(&gameObject());
    TweenSystem* tweens = w.Get<TweenSystem>();
    if (!keyMesh || tweens == nullptr) {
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

}  // namespace wobble
