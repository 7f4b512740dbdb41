// ResourceController: an on-screen counter that owns one currency. It holds
// the count, shows it beside its icon, saves it under "t_<Name>_count" at most
// once per 0.2 s of game time, and animates every change: earned currency
// flies in as copies of the icon that credit their share on arrival; spent
// currency flies out towards a target.
#pragma once

#include <functional>
#include <string>

#include "engine/audio/sound_cue.h"
#include "engine/core/event_list.h"
#include "engine/core/ref.h"
#include "engine/math/vec3.h"
#include "engine/core/component.h"
#include "game/ui/resource_type.h"

namespace wobble {

class UiElement;
class Text;
class Camera;
class GameObject;

class ResourceController : public Component {
public:
    using SpendCallback = std::function<void(GameObject* spendTarget)>;

    ResourceType resourceType = ResourceType::Gold;
    Ref<UiElement> resourceIcon;
    Ref<Text> resourceCountText;
    EventList<int, int> ResourceChangedEvent;   // (oldCurrency, newCurrency), at once
    EventList<int> ResourceChangedDelayedEvent;  // (currency), after each save
    Ref<Camera> mainCam;
    SoundCue creditSound;  // authored: a tick as each flying icon reaches the counter
    // Editor only: read at create when the world runs in the level editor;
    // the game never applies them.
    bool overrideStartingCount = false;
    int editorStartingCount = 0;

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;

    int GetResource() const { return resourceCount; }
    void SetResource(int count);
    void ModifyResource(int amount);
    void AddResource(int amount);
    void AddResource(int amount, Vec3 worldPos);
    void AddScatteredResource(int amount, Vec3 worldPos, int resourcePerIcon);
    bool SpendResource(int amount);
    bool SpendResource(int amount, GameObject* spendTarget, SpendCallback callback);
    void SaveCurrency() { needsSave = true; }

    const std::string& saveKey() const { return saveName; }
    bool savePending() const { return needsSave; }

private:
    void UpdateText();
    void ShowNumber(int n);
    void PlayCreditSound();
    // Screen pixels of a spend target: an element of the counter's own overlay
    // is there already; a level object is projected through the main camera.
    Vec3 TargetOnScreen(GameObject& target) const;
    void AnimateIconAndText();
    GameObject* CloneResourceIcon();
    void MoveCloneAndCollect(GameObject& clone, int amount);
    Vec3 ToScreen(const Vec3& worldPos) const;
    Routine SpendAnimationRoutine(Ref<GameObject> spendTarget, SpendCallback callback);

    int resourceCount = 0;
    std::string saveName;
    bool needsSave = false;
    float lastSaveTimestamp = 0.0f;
    int shown_ = 0;
    // The count-down of an animated spend: from `rollFrom_` to the count.
    bool rolling_ = false;
    int rollFrom_ = 0;
    float rollElapsed_ = 0.0f;
    // Ticks of credits in quick succession climb in pitch.
    int tickRun_ = 0;
    double lastTick_ = -1.0e9;
};

}  // namespace wobble
