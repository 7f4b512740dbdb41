/*
 * Runs the reward at the end of a level. OnCreate loads how many unlockables were bought and how
 * full the bar for the next one is, and sets up its picture and price. The success event starts a
 * timed routine that pays out gold, moves and saves the bar, then brings in the buttons. Buying
 * spends the gold, stores an empty bar and the next index, and leads to the next stage after a
 * pause. Meanwhile the gold counter's delayed event decides whether the buy button can be pressed.
 */
#include "game/ui/success_canvas_manager.h"

#include <cmath>
#include <string>

#include "engine/core/fields/component_registry.h"
#include "engine/core/world.h"
#include "engine/settings/settings_store.h"
#include "engine/softbody/softbody_actor.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/panel_group.h"
#include "engine/ui/text.h"
#include "game/core/feedback.h"
#include "game/core/game_manager.h"
#include "game/player/player_controller.h"
#include "game/ui/canvas_manager.h"
#include "game/ui/resource_controller.h"
#include "game/ui/resource_manager.h"

namespace wobble {

WOBBLE_RECORD(SpriteInfo) {
    r.Field("sprite", &SpriteInfo::sprite);
    r.Field("cost", &SpriteInfo::cost);
}

WOBBLE_COMPONENT(SuccessCanvasManager) {
    // OnStart uses the game and resource managers and the closing routine uses the canvas manager,
    // so all three are required.
    t.Requires<GameManager>();
    t.Requires<ResourceManager>();
    t.Requires<CanvasManager>();
    t.Field("percentPerFinish", &SuccessCanvasManager::percentPerFinish);
    t.Field("iconCount", &SuccessCanvasManager::iconCount);
    t.Field("resourcePerIcon", &SuccessCanvasManager::resourcePerIcon);
    t.Field("earnedGroup", &SuccessCanvasManager::earnedGroup);
    t.Field("progressionGroup", &SuccessCanvasManager::progressionGroup);
    t.Field("earnedText", &SuccessCanvasManager::earnedText);
    t.Field("costText", &SuccessCanvasManager::costText);
    t.Field("percentText", &SuccessCanvasManager::percentText);
    t.Field("haloImage", &SuccessCanvasManager::haloImage);
    t.Field("fillImage", &SuccessCanvasManager::fillImage);
    t.Field("fillBackground", &SuccessCanvasManager::fillBackground);
    t.Field("continueButton", &SuccessCanvasManager::continueButton);
    t.Field("buyButton", &SuccessCanvasManager::buyButton);
    t.Field("unlockSprites", &SuccessCanvasManager::unlockSprites);
    t.Field("payoutWorldPosition", &SuccessCanvasManager::payoutWorldPosition);
    t.Field("buyCostText", &SuccessCanvasManager::buyCostText);
    t.Field("purchaseSound", &SuccessCanvasManager::purchaseSound);
    t.Field("unlockSound", &SuccessCanvasManager::unlockSound);
    t.Operation("OnTapBuy", &SuccessCanvasManager::OnTapBuy);
}

void SuccessCanvasManager::OnCreate() {
    MonoSingleton<SuccessCanvasManager>::OnCreate();
    SettingsStore& store = *world().Get<SettingsStore>();
    // Two games saving the same progress: the one that bought more skins
    // keeps its count, and its bar towards the next one with it.
    store.MergeByLargest(unlockIndexKey, {unlockPercentageKey});
    // Values of the wrong kind read as missing; values out of range (a hand-
    // edited file) are brought back into it rather than trusted.
    unlockPercentage = store.GetFloat(unlockPercentageKey, 0.0f);
    // Written as a negated comparison so that NaN, which fails every comparison, also becomes 0.
    if (!(unlockPercentage >= 0.0f)) unlockPercentage = 0.0f;
    if (unlockPercentage > 1.0f) unlockPercentage = 1.0f;
    unlockIndex = store.GetInt(unlockIndexKey, 0);
    if (unlockIndex < 0) unlockIndex = 0;

    // The index is both the number bought and the place of the next one: with 4 sprites, 4 means
    // nothing is left.
    if (unlockIndex < static_cast<int>(unlockSprites.size())) {
        activeUnlockable = unlockSprites[static_cast<std::size_t>(unlockIndex)];
        if (fillImage) {
            fillImage->sprite = activeUnlockable.sprite;
            fillImage->fillAmount = unlockPercentage;
        }
        // Behind the fill, the same picture whole in the background's own
        // colour: the unlockable's silhouette, which the fill colours in.
        if (fillBackground) fillBackground->sprite = activeUnlockable.sprite;
        if (costText) costText->text = std::to_string(activeUnlockable.cost);
        if (buyCostText) buyCostText->text = std::to_string(activeUnlockable.cost);
    } else {
        activeUnlockable = SpriteInfo();
        if (progressionGroup) {
            // With nothing left to unlock, the whole progress group is hidden and takes no
            // presses.
            progressionGroup->alpha = 0.0f;
            progressionGroup->receivesPresses = false;
        }
    }
    // Both buttons stay off until the success event brings them in, and the earned text is
    // invisible until the pay is under way.
    if (continueButton) continueButton->gameObject().SetActive(false);
    if (buyButton) buyButton->gameObject().SetActive(false);
    if (earnedGroup) earnedGroup->alpha = 0.0f;
}

void SuccessCanvasManager::OnStart() {
    goldResource = Ref<ResourceController>(ResourceManager::instance->GetResource(ResourceType::Gold));
    GameManager::instance->LevelSuccessEvent.Subscribe(this, &SuccessCanvasManager::OnLevelSuccess);
    if (goldResource) {
        // The delayed event follows a save, so a burst of credits leads to a few checks rather
        // than one per icon.
        goldResource->ResourceChangedDelayedEvent.Subscribe(this, &SuccessCanvasManager::OnResourceChanged);
        // The event tells of later changes, so the present count is applied by hand once.
        OnResourceChanged(goldResource->GetResource());
    }
    UpdatePercentText(unlockPercentage);
}

void SuccessCanvasManager::UpdatePercentText(float p) {
    float scaled = p * 100.0f;
    int n = 0;
    // A float outside int's range must not be cast, so it is limited first; both limits fit in an
    // int. The cast cuts the fraction off: 0.456 shows as "%45".
    if (std::isfinite(scaled)) n = static_cast<int>(std::fmax(std::fmin(scaled, 2.0e9f), -2.0e9f));
    if (percentText) percentText->text = "%" + std::to_string(n);
}

void SuccessCanvasManager::OnResourceChanged(int currency) {
    if (!buyButton) return;
    // After a purchase the button stays off for the rest of the level.
    buyButton->interactable = !purchased_ && activeUnlockable.cost <= currency;
}

void SuccessCanvasManager::ShowButton(Button& button) {
    // Switched on before the fade, which then starts the graphics from clear.
    button.gameObject().SetActive(true);
    FadeGraphics(button.gameObject(), 1.0f, 0.5f);
}

void SuccessCanvasManager::FadeGraphics(GameObject& element, float to, float duration) {
    TweenSystem* tw = world().Get<TweenSystem>();
    const bool showing = to > 0.0f;
    for (Graphic* g : element.GetComponentsInChildren<Graphic>(true)) {
        // A fade in starts from clear whatever the alpha was; a fade out goes on from the present
        // alpha.
        if (showing) g->SetAlpha(0.0f);
        if (tw != nullptr) tw->Alpha(*g, to, duration);
    }
}

void SuccessCanvasManager::MoveContinueToBuyPlace() {
    if (continueButton && buyButton) continueButton->transform().SetPosition(buyButton->transform().position());
}

Vec3 SuccessCanvasManager::PayoutWorldPosition() const {
    // The body's transform follows the soft body; the controller's object is the fallback.
    if (PlayerController* player = PlayerController::instance.get()) {
        if (SoftBodyActor* body = player->softbody.get()) return body->transform().position();
        return player->transform().position();
    }
    return payoutWorldPosition;
}

void SuccessCanvasManager::OnLevelSuccess() {
    if (unlockIndex < static_cast<int>(unlockSprites.size())) {
        // The check above keeps the routine from running without an unlockable to fill.
        StartRoutine(SuccessRoutine());
        return;
    }
    // Everything bought: no pay, continue at once in the buy button's place.
    MoveContinueToBuyPlace();
    if (continueButton) continueButton->gameObject().SetActive(true);
}

// The gold bursts out at 1 s, and the earned text and the bar follow at 2 s. The buttons appear at
// 3.5 s, or already at 2 s if the bar was full before this level.
Routine SuccessCanvasManager::SuccessRoutine() {
    TweenSystem& tw = *world().Get<TweenSystem>();
    co_await Seconds(1.0f);
    // The place is read after the wait, so the icons burst from where the body is now.
    if (goldResource) goldResource->AddScatteredResource(iconCount, PayoutWorldPosition(), resourcePerIcon);
    co_await Seconds(1.0f);
    if (earnedGroup) tw.Alpha(*earnedGroup, 1.0f, 0.5f);
    if (earnedText) {
        // Widened before multiplying, so the product of two large ints does not overflow.
        long long earned = static_cast<long long>(iconCount) * static_cast<long long>(resourcePerIcon);
        earnedText->text = std::to_string(earned) + " <sprite=0>";
    }
    if (unlockPercentage >= 0.99f) {
        // The bar was full already and the unlockable not bought.
        if (buyButton) ShowButton(*buyButton);
        if (continueButton) ShowButton(*continueButton);
        co_return;
    }
    float target = unlockPercentage + percentPerFinish;
    // Anything over 0.99 counts as full, so rounding in repeated additions cannot leave the bar a
    // hair short. A sum past the end is cut: 0.9 + 0.3 becomes 1.
    bool finished = target > 0.99f;
    if (finished) target = 1.0f;
    // Stored before the bar moves, so leaving during the animation keeps the progress. The member
    // unlockPercentage keeps the value loaded at create.
    world().Get<SettingsStore>()->SetFloat(unlockPercentageKey, target);
    if (fillImage) {
        Ref<Image> fill = fillImage;
        Ref<SuccessCanvasManager> self(this);
        tw.Fill(*fillImage, target, 0.75f)
            .OnUpdate([self, fill] {
                // The text follows the animated fill, so percent and picture move together. The
                // Refs are checked because either object may be gone before the tween ends.
                if (self && fill) self->UpdatePercentText(fill->fillAmount);
            })
            .OnComplete([twp = &tw, fill, self, finished] {
                // The bump and the sound mark a bar that has just become full; a partial fill ends
                // quietly.
                if (!finished || !fill) return;
                fill->transform().SetLocalScale({1.5f, 1.5f, 1.5f});
                twp->Scale(fill->transform(), 1.0f, 0.25f);
                if (self) Feedback::Sound(self->world(), self->unlockSound);
            });
    }
    // Outlasts the 0.75 s fill and the 0.25 s bump, so the buttons come after both.
    co_await Seconds(1.5f);
    if (finished) {
        if (buyButton) ShowButton(*buyButton);
    } else {
        // The buy button is not shown in this case, so continue takes its place.
        MoveContinueToBuyPlace();
    }
    if (continueButton) ShowButton(*continueButton);
}

void SuccessCanvasManager::OnTapBuy() {
    // Once a purchase is made, a second tap during the fade does nothing.
    if (purchased_ || unlockIndex >= static_cast<int>(unlockSprites.size()) || !goldResource) return;
    // The animated spend: the price flies from the counter to the unlockable
    // while the counter counts down to what is left.
    GameObject* target = fillImage ? &fillImage->gameObject() : nullptr;
    // With too little gold nothing has changed yet, and the tap is simply ignored. No callback is
    // needed, since the steps below do not wait for the flight.
    if (!goldResource->SpendResource(activeUnlockable.cost, target, nullptr)) return;
    Feedback::Sound(world(), purchaseSound);
    SettingsStore& store = *world().Get<SettingsStore>();
    // The bar and the index are stored as a pair: the next unlockable starts empty. The member
    // unlockIndex is left as it is, so this screen goes on showing the one just bought.
    store.SetFloat(unlockPercentageKey, 0.0f);
    store.SetInt(unlockIndexKey, unlockIndex + 1);
    // The spend's delayed event arrives later and calls OnResourceChanged, which would enable the
    // button again if the remaining gold still covered the price; this flag prevents that.
    purchased_ = true;
    if (continueButton) continueButton->interactable = false;
    if (buyButton) buyButton->interactable = false;

    TweenSystem& tw = *world().Get<TweenSystem>();
    // The buttons fade whole: their icons and labels go with their pictures.
    for (Button* b : {continueButton.get(), buyButton.get()}) {
        if (b != nullptr) FadeGraphics(b->gameObject(), 0.0f, 0.5f);
    }
    if (costText) FadeGraphics(costText->gameObject(), 0.0f, 0.5f);
    if (haloImage) {
        tw.Alpha(*haloImage, 1.0f, 0.25f);
        // Set large at once and shrunk to normal size, the same bump that the fill image gets.
        haloImage->transform().SetLocalScale({1.5f, 1.5f, 1.5f});
        tw.Scale(haloImage->transform(), 1.0f, 0.25f);
    }
    if (fillImage) {
        fillImage->transform().SetLocalScale({1.5f, 1.5f, 1.5f});
        tw.Scale(fillImage->transform(), 1.0f, 0.25f);
    }
    if (percentText) tw.Alpha(*percentText, 0.0f, 0.5f);
    if (haloImage) {
        // A full turn ends where it began, so with linear speed the endless restarts show no seam.
        tw.RotateLocal(haloImage->transform(), {0.0f, 0.0f, 360.0f}, 2.0f, RotateMode::AddEulerLocal)
            .SetEase(Ease::Linear)
            .SetLoops(-1, LoopType::Restart);
    }
    StartRoutine(DelayedContinueRoutine());
}

Routine SuccessCanvasManager::DelayedContinueRoutine() {
    // Leaves time for the 0.5 s spend flight and the fades, with the halo on view a while longer.
    co_await Seconds(2.0f);
    CanvasManager::instance->FadeOutScreen(0.5f, [] {
        // Looked up when the screen has faded out, since the game manager may be gone by then.
        if (GameManager::instance) GameManager::instance->NextStage();
    });
}

}  // namespace wobble
