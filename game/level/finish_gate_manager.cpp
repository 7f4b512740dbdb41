#include "game/level/finish_gate_manager.h"

#include "engine/core/fields/component_registry.h"
#include "engine/core/transform.h"
#include "engine/tween/tween_system.h"
#include "game/core/feedback.h"
#include "game/core/game_manager.h"
#include "game/level/key_controller.h"
#include "game/level/player_collision_signaller.h"

namespace wobble {

WOBBLE_COMPONENT(FinishGateManager) {
    t.Requires<GameManager>();
    t.Field("lockMesh", &FinishGateManager::lockMesh);
    t.Field("openSound", &FinishGateManager::openSound);
    t.Field("onKeyArrived", &FinishGateManager::onKeyArrived);
    t.Field("onOpened", &FinishGateManager::onOpened);
}

void FinishGateManager::OnCreate() {
    MonoSingleton<FinishGateManager>::OnCreate();
    registeredKeys.clear();
    keysNeeded = 0;
    pcs = GetComponent<PlayerCollisionSignaller>();
    if (pcs) pcs->PlayerEnterEvent.Subscribe(this, &FinishGateManager::OnPlayerEnter);
    // A level without keys has an open gate from the start.
    if (lockMesh) lockMesh->SetActive(false);
    lockedMode = false;
    canTrigger = true;
}

void FinishGateManager::RegisterKey(KeyController* key) {
    if (key == nullptr) return;
    if (!lockedMode) {
        lockedMode = true;
        if (lockMesh) lockMesh->SetActive(true);
        canTrigger = false;
    }
    registeredKeys.emplace_back(key);
    ++keysNeeded;
    key->ObtainedEvent.Subscribe(this, &FinishGateManager::OnKeyObtained);
}

void FinishGateManager::OnKeyObtained(KeyController* key) {
    for (auto it = registeredKeys.begin(); it != registeredKeys.end(); ++it) {
        if (it->get() == key) {
            registeredKeys.erase(it);
            break;
        }
    }
    if (!registeredKeys.empty()) return;
    // Open at once; the shrinking lock is only for show and stays active at zero size.
    canTrigger = true;
    // Heard wherever the gate is: it tells the player the way is open.
    Feedback::Sound(world(), openSound);
    InvokeAll(onOpened);
    if (lockMesh) {
        if (TweenSystem* tweens = world().Get<TweenSystem>()) {
            tweens->Scale(lockMesh->transform(), Vec3{0.0f, 0.0f, 0.0f}, kLockShrinkDuration).SetEase(Ease::InBack);
        }
    }
    // A player already standing in the gate was ignored while it was locked:
    // have the volume report them afresh in the next physics step.
    if (pcs) pcs->ResetTriggers();
}

void FinishGateManager::OnKeyArrived() { InvokeAll(onKeyArrived); }

void FinishGateManager::OnPlayerEnter() {
    if (!canTrigger) return;
    GameManager* gm = GameManager::instance.get();
    if (gm == nullptr || !gm->isLevelActive) return;
    canTrigger = false;
    gm->EndGame(true);
}

}  // namespace wobble
