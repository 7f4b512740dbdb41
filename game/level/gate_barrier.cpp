#include "game/level/gate_barrier.h"

#include "engine/core/fields/component_registry.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/panel_group.h"
#include "engine/ui/text.h"
#include "game/core/game_manager.h"
#include "game/level/finish_gate_manager.h"
#include "game/player/player_controller.h"

namespace wobble {

WOBBLE_COMPONENT(GateBarrier) {
    t.Requires<GameManager>();
    t.Field("barrier", &GateBarrier::barrier);
    t.Field("hintCanvas", &GateBarrier::hintCanvas);
    t.Field("hintText", &GateBarrier::hintText);
    t.Field("hintDistance", &GateBarrier::hintDistance);
    t.Field("hideDistance", &GateBarrier::hideDistance);
}

std::string GateBarrier::HintFor(int missing, int needed) {
    if (missing == 1) return needed == 1 ? "FIND THE KEY" : "1 KEY LEFT";
    return std::to_string(missing) + " KEYS LEFT";
}

// The keys register in their own start phase, which may come after this one:
// the barrier stands from the first frame whatever the order (see OnLateUpdate).
void GateBarrier::OnStart() {
    gate_ = GetComponent<FinishGateManager>();
    if (PanelGroup* g = hintCanvas.get()) {
        g->alpha = 0.0f;
        g->receivesPresses = false;
    }
    if (GameObject* b = barrier.get()) b->SetActive(false);
}

void GateBarrier::OnLateUpdate() {
    const FinishGateManager* gate = gate_.get();
    if (gate == nullptr) return;
    const int missing = static_cast<int>(gate->registeredKeys.size());
    if (missing > 0 && !standing_ && gate->keysNeeded == missing) {
        // Locked from the start: the bars stand before the level begins.
        standing_ = true;
        if (GameObject* b = barrier.get()) b->SetActive(true);
    } else if (missing == 0 && standing_) {
        Open();
    }
    // The hint, while the gate is locked and the jelly is near its bars.
    bool near = false, far = true;
    const PlayerController* player = PlayerController::instance.get();
    if (standing_ && player != nullptr && GameManager::IsLevelRunning()) {
        const Vec3 at = barrier ? barrier->transform().position() : transform().position();
        const float d = (player->transform().position() - at).Magnitude();
        near = d < hintDistance;
        far = d > hideDistance;
    }
    if (!hintShown_ && near) {
        ShowHint(true);
    } else if (hintShown_ && (far || !standing_)) {
        ShowHint(false);
    }
    if (hintShown_ && missing != hintMissing_) {
        hintMissing_ = missing;
        if (Text* text = hintText.get(); text != nullptr && missing > 0) text->text = HintFor(missing, gate->keysNeeded);
    }
}

void GateBarrier::Open() {
    standing_ = false;
    GameObject* b = barrier.get();
    if (b == nullptr) return;
    // The way is open at once: the colliders go now, the bars follow.
    for (Collider* c : b->GetComponentsInChildren<Collider>(true)) c->enabled = false;
    TweenSystem* tweens = world().Get<TweenSystem>();
    if (tweens == nullptr) {
        b->SetActive(false);
        return;
    }
    Ref<GameObject> held(b);
    tweens->Scale(b->transform(), Vec3{1.0f, 0.0f, 1.0f}, kShrinkSeconds).SetEase(Ease::InBack).OnComplete([held] {
        if (GameObject* o = held.get()) o->SetActive(false);
    });
}

void GateBarrier::ShowHint(bool show) {
    hintShown_ = show;
    if (show) hintMissing_ = -1;
    PanelGroup* g = hintCanvas.get();
    TweenSystem* tweens = world().Get<TweenSystem>();
    if (g != nullptr && tweens != nullptr) tweens->Alpha(*g, show ? 1.0f : 0.0f, show ? kFadeInSeconds : kFadeOutSeconds);
}

}  // namespace wobble
