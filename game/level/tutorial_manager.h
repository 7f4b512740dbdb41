// TutorialManager: guides a new player through the first level. Before the
// level starts the hand prompt shows; once it starts, a routine fades the
// down prompt in near `downPoint`, cuts to `keyCam` at `camPoint` for
// `keyCamSeconds` with the stick frozen (a fresh press on the screen ends the
// shot at once: the player who wants to play on is not held back), and shows
// the up prompt below `upPoint`. Each stage
// waits for its own condition; a player who never meets one simply never
// sees the rest. It only fades panel alphas, moves the view and pauses input.
// When the level ends (won or lost) every prompt goes and none comes back, so
// nothing sits over the end screen.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/tween/tween_system.h"
#include "game/input/touch_data.h"

namespace wobble {

class PanelGroup;
class VirtualCamera;

class TutorialManager : public Component {
public:
    static constexpr float kNearDistance = 2.0f;      // "reached" a marker, world units
    static constexpr float kPastDistance = 1.0f;      // beyond downPoint by more than this
    static constexpr float kBelowUpPoint = 1.0f;      // how far below upPoint the up prompt waits for
    static constexpr float kCameraShotSeconds = 2.5f;  // keyCamSeconds unless authored
    static constexpr int kShowPriority = 100;         // above the game camera's 50
    static constexpr int kHiddenPriority = 0;
    static constexpr float kFadeInSeconds = 0.5f;
    static constexpr float kFadeOutSeconds = 1.0f;
    static constexpr float kEndFadeSeconds = 0.2f;    // prompts clear quickly when the level ends

    // --- authored ---
    Ref<PanelGroup> handCanvas;
    Ref<PanelGroup> downCanvas;
    Ref<PanelGroup> upCanvas;
    Ref<GameObject> downPoint;  // first marker
    Ref<GameObject> upPoint;    // third marker; only its height counts
    Ref<GameObject> camPoint;   // second marker, where the key camera cuts in
    Ref<VirtualCamera> keyCam;
    float keyCamSeconds = kCameraShotSeconds;  // longest the key camera shot lasts, seconds

    // --- run time ---
    Ref<GameObject> player;  // the PlayerController's object, taken at start

    void OnStart() override;

private:
    void OnLevelStarted();
    void OnTouchStart(TouchData touch);
    void OnLevelEnded();
    Routine TutorialRoutine();
    // Fades one of the three prompts, replacing its running fade. Nothing
    // fades in once the level has ended.
    void Fade(const Ref<PanelGroup>& canvas, float alpha, float seconds);
    // Straight-line distance from the marker to the player; false while either is missing.
    bool DistanceTo(const Ref<GameObject>& marker, float& distance) const;

    Tween fades_[3];  // the running fade of the hand, down and up prompts
    int presses_ = 0;  // presses on the screen since start
};

}  // namespace wobble
