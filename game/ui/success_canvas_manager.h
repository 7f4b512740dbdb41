// SuccessCanvasManager: the success panel's payout and unlock progression.
// After a won level it pays gold as flying icons, shows the amount earned and
// fills a progress bar (the next unlockable's own picture) towards the next
// unlockable; a full bar offers it for gold. Progress and the number bought
// are kept in the settings store and read once per level, so every change
// takes effect from the next level on. The number bought is the unlock index
// that dresses the player.
#pragma once

#include <string>
#include <vector>

#include "engine/audio/sound_cue.h"
#include "engine/core/ref.h"
#include "engine/math/vec3.h"
#include "game/base/mono_singleton.h"
#include "game/ui/sprite_info.h"

namespace wobble {

class PanelGroup;
class Text;
class Image;
class Button;
class ResourceController;

class SuccessCanvasManager : public MonoSingleton<SuccessCanvasManager> {
public:
    static inline const std::string unlockPercentageKey = "qm_unlockPercentage";
    static inline const std::string unlockIndexKey = "qm_unlockIndex";

    float percentPerFinish = 0.0f;
    int iconCount = 0;
    int resourcePerIcon = 0;
    Ref<PanelGroup> earnedGroup;
    Ref<PanelGroup> progressionGroup;
    Ref<Text> earnedText;
    Ref<Text> costText;
    Ref<Text> percentText;
    Ref<Image> haloImage;
    Ref<Image> fillImage;
    Ref<Image> fillBackground;
    Ref<Button> continueButton;
    Ref<Button> buyButton;
    std::vector<SpriteInfo> unlockSprites;
    // The price again, on the buy button itself (optional).
    Ref<Text> buyCostText;
    SoundCue purchaseSound;  // authored: heard on a purchase
    SoundCue unlockSound;    // authored: heard as a finish fills the bar
    // Where the payout bursts from, in world units, in a level without a
    // player (a test scene); with one, the payout starts at the player's body.
    Vec3 payoutWorldPosition{};

    void OnCreate() override;
    void OnStart() override;

    int GetUnlockIndex() const { return unlockIndex; }
    float GetUnlockPercentage() const { return unlockPercentage; }
    const SpriteInfo& activeUnlockableInfo() const { return activeUnlockable; }
    bool purchased() const { return purchased_; }

    void OnTapBuy();
    void OnLevelSuccess();
    void OnResourceChanged(int currency);

private:
    Routine SuccessRoutine();
    Routine DelayedContinueRoutine();
    void UpdatePercentText(float p);
    void ShowButton(Button& button);
    // Fades every picture and label of an element and of what is drawn on it
    // (a button's icon and label, a price's coin) together; fading in starts them at 0.
    void FadeGraphics(GameObject& element, float to, float duration);
    void MoveContinueToBuyPlace();
    Vec3 PayoutWorldPosition() const;

    float unlockPercentage = 0.0f;
    int unlockIndex = 0;
    SpriteInfo activeUnlockable;
    Ref<ResourceController> goldResource;
    bool purchased_ = false;
};

}  // namespace wobble
