/*
 * Mirrors the player's health and the gate's keys as hearts and a text. OnStart draws the first
 * state without animation; from then on OnLateUpdate compares the live values with the last ones
 * shown and calls ShowHealth or ShowKeys on a difference, which record the new values and start
 * the tweens. The level events fade the group as a whole and leave the values alone.
 */
#include "game/ui/status_hud.h"

#include <algorithm>
#include <string>

#include "engine/core/fields/component_registry.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/image.h"
#include "engine/ui/panel_group.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_element.h"
#include "game/core/game_manager.h"
#include "game/level/finish_gate_manager.h"
#include "game/player/player_controller.h"

namespace wobble {

WOBBLE_COMPONENT(StatusHud) {
    t.Field("heartsRow", &StatusHud::heartsRow);
    t.Field("hearts", &StatusHud::hearts);
    t.Field("keysRow", &StatusHud::keysRow);
    t.Field("keyIcon", &StatusHud::keyIcon);
    t.Field("keysText", &StatusHud::keysText);
    t.Field("hitFlash", &StatusHud::hitFlash);
    t.Field("rowGap", &StatusHud::rowGap);
    t.Field("pulseScale", &StatusHud::pulseScale);
    t.Field("pulseSeconds", &StatusHud::pulseSeconds);
    t.Field("popSeconds", &StatusHud::popSeconds);
    t.Field("flashAlpha", &StatusHud::flashAlpha);
    t.Field("flashSeconds", &StatusHud::flashSeconds);
}

void StatusHud::OnStart() {
    group_ = GetComponent<PanelGroup>();
    if (PanelGroup* g = group_.get()) {
        // Hidden until the level-started event fades it in. Presses stay off, as nothing here
        // takes a tap.
        g->alpha = 0.0f;
        g->receivesPresses = false;
    }
    if (Image* flash = hitFlash.get()) flash->SetAlpha(0.0f);
    if (GameManager* gm = GameManager::instance.get()) {
        gm->LevelStartedEvent.Subscribe(this, &StatusHud::OnLevelStarted);
        gm->LevelEndedEvent.Subscribe(this, &StatusHud::OnLevelEnded);
    }
    const PlayerController* player = PlayerController::instance.get();
    // With no player yet the hearts start empty. Since this showing is not animated, it does not
    // count as a hit.
    ShowHealth(player != nullptr ? player->health : 0, false);
    const FinishGateManager* gate = FinishGateManager::instance.get();
    const int needed = gate != nullptr ? gate->keysNeeded : 0;
    // The gate's registered keys are those still missing: 3 needed with 2 registered reads "1/3".
    ShowKeys(gate != nullptr ? needed - static_cast<int>(gate->registeredKeys.size()) : 0, needed, false);
}

void StatusHud::OnLevelStarted() {
    if (PanelGroup* g = group_.get()) {
        if (TweenSystem* tweens = world().Get<TweenSystem>()) tweens->Alpha(*g, 1.0f, kFadeSeconds);
    }
}

void StatusHud::OnLevelEnded() {
    if (PanelGroup* g = group_.get()) {
        if (TweenSystem* tweens = world().Get<TweenSystem>()) tweens->Alpha(*g, 0.0f, kFadeSeconds);
    }
}

// Polled: health and keys change inside physics steps and trigger reports,
// and the HUD only needs to be right by the time the frame is drawn.
void StatusHud::OnLateUpdate() {
    if (const PlayerController* player = PlayerController::instance.get(); player != nullptr && player->health != shownHealth_) {
        ShowHealth(player->health, true);
    }
    if (const FinishGateManager* gate = FinishGateManager::instance.get()) {
        const int found = gate->keysNeeded - static_cast<int>(gate->registeredKeys.size());
        // The needed number is compared as well, since a change in it alters the text even when
        // the found number stays the same.
        if (found != shownFound_ || gate->keysNeeded != shownNeeded_) ShowKeys(found, gate->keysNeeded, true);
    }
}

void StatusHud::ShowHealth(int health, bool animate) {
    TweenSystem* tweens = world().Get<TweenSystem>();
    const int before = shownHealth_;
    shownHealth_ = health;
    for (std::size_t i = 0; i < hearts.size(); ++i) {
        GameObject* heart = hearts[i].get();
        Image* image = heart != nullptr ? heart->GetComponent<Image>() : nullptr;
        if (image == nullptr) continue;
        const int slot = static_cast<int>(i);
        // Hearts fill from the left. Going from 3 to 2, heart 2 pops away while hearts 0 and 1
        // beat once.
        const bool full = slot < health;
        const bool wasFull = slot < before;
        if (!animate || tweens == nullptr) {
            image->SetAlpha(full ? 1.0f : 0.0f);
            heart->transform().SetLocalScale({1, 1, 1});
        } else if (wasFull && !full) {
            // Lost: it swells and fades away over the empty heart below it.
            heart->transform().SetLocalScale({1, 1, 1});
            // Swells further than a pulse does, to 1.75 with the default pulseScale.
            tweens->Scale(heart->transform(), pulseScale + 0.4f, popSeconds).SetEase(Ease::OutCubic);
            // InCubic holds the heart visible for most of the swelling and lets it go near the
            // end.
            tweens->Alpha(*image, 0.0f, popSeconds).SetEase(Ease::InCubic);
        } else if (full && !wasFull) {
            // A heart won back was faded out when lost, so its alpha is restored before it pulses.
            image->SetAlpha(1.0f);
            Pulse(*heart);
        } else if (full) {
            Pulse(*heart);  // the ones left beat once
        }
    }
    // Healing does not flash, and neither does the first showing, when `before` is still -1. The
    // hit is counted even if there is no image to flash.
    if (animate && before >= 0 && health < before) {
        ++hitsFlashed_;
        if (Image* flash = hitFlash.get(); flash != nullptr && tweens != nullptr) {
            flash->SetAlpha(flashAlpha);
            tweens->Alpha(*flash, 0.0f, flashSeconds).SetEase(Ease::InCubic);
        }
    }
}

void StatusHud::ShowKeys(int found, int needed, bool animate) {
    // Compared before the stored value is overwritten. If just the needed number changed, the text
    // is updated without a pulse.
    const bool changed = found != shownFound_;
    shownFound_ = found;
    shownNeeded_ = needed;
    keysShown_ = needed > 0;
    if (UiElement* row = keysRow.get()) row->gameObject().SetActive(keysShown_);
    if (Text* text = keysText.get()) text->text = std::to_string(found) + "/" + std::to_string(needed);
    // Comes after keysShown_ is set, because the layout reads it.
    Layout();
    if (animate && changed && keysShown_) {
        if (GameObject* icon = keyIcon.get()) Pulse(*icon);
        if (Text* text = keysText.get()) Pulse(text->gameObject());
    }
}

// The hearts alone sit in the middle; with the keys, the two are centred as one row.
void StatusHud::Layout() {
    UiElement* h = heartsRow.get();
    UiElement* k = keysRow.get();
    if (h == nullptr) return;
    const float hw = h->sizeDelta.x;
    // A hidden key row counts as width 0 and drops the gap too, which puts the hearts at x = 0.
    const float kw = keysShown_ && k != nullptr ? k->sizeDelta.x : 0.0f;
    const float total = hw + (kw > 0.0f ? rowGap + kw : 0.0f);
    const float y = h->CurrentAnchoredPosition().y;
    // Hearts 200 wide, keys 100 and a gap of 28 make 328: the hearts are centred at -164 + 100 =
    // -64 and the keys at 164 - 50 = 114.
    h->SetAnchoredPosition({-0.5f * total + 0.5f * hw, y});
    if (k != nullptr && kw > 0.0f) k->SetAnchoredPosition({0.5f * total - 0.5f * kw, k->CurrentAnchoredPosition().y});
}

void StatusHud::Pulse(GameObject& o) {
    TweenSystem* tweens = world().Get<TweenSystem>();
    if (tweens == nullptr) return;
    // Starts from size 1, so a pulse that interrupts another does not take the swollen size as the
    // one to return to.
    o.transform().SetLocalScale({1, 1, 1});
    // Two Yoyo loops are one swell and one return, 0.24 s in all by default, ending at size 1.
    tweens->Scale(o.transform(), pulseScale, pulseSeconds).SetEase(Ease::OutCubic).SetLoops(2, LoopType::Yoyo);
}

}  // namespace wobble
