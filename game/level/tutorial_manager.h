// TutorialManager: guides a new player through the first level. Before the
// level starts the hand prompt shows; once it starts, a routine fades the
// down prompt in near `downPoint`, cuts to `keyCam` for 2.5 s at `camPoint`
// (the stick frozen), and shows the up prompt below `upPoint`. Each stage
// waits for its own condition; a player who never meets one simply never
// sees the rest. It only fades panel alphas, moves the view and pauses input.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"

namespace wobble {

class PanelGroup;
class VirtualCamera;

class TutorialManager : public Component {
public:
    static constexpr float kNearDistance = 2.0f;      // "reached" a marker, world units
    static constexpr float kPastDistance = 1.0f;      // beyond downPoint by more than this
    static constexpr float kBelowUpPoint = 1.0f;      // how far below upPoint the up prompt waits for
    static constexpr float kCameraShotSeconds = 2.5f;
    static constexpr int kShowPriority = 100;         // above the game camera's 50
    static constexpr int kHiddenPriority = 0;
    static constexpr float kFadeInSeconds = 0.5f;
    static constexpr float kFadeOutSeconds = 1.0f;

    // --- authored ---
    Ref<PanelGroup> handCanvas;
    Ref<PanelGroup> downCanvas;
    Ref<PanelGroup> upCanvas;
    Ref<GameObject> downPoint;  // first marker
    Ref<GameObject> upPoint;    // third marker; only its height counts
    Ref<GameObject> camPoint;   // second marker, where the key camera cuts in
    Ref<VirtualCamera> keyCam;

    // --- run time ---
    Ref<GameObject> player;  // the PlayerController's object, taken at start

    void OnStart() override;

private:
    void OnLevelStarted();
    Routine TutorialRoutine();
    void Fade(const Ref<PanelGroup>& canvas, float alpha, float seconds);
    // Straight-line distance from the marker to the player; false while either is missing.
    bool DistanceTo(const Ref<GameObject>& marker, float& distance) const;
};

}  // namespace wobble
