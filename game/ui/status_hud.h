// StatusHud: how the player fares, at the top of the screen during play: a
// heart for each point of health left and the keys found out of the keys the
// gate needs. Each heart and the key count pulse when they change; a lost
// heart pops away (an empty one stays under it, so the row still shows how
// many there were) and the screen flashes, so a hit cannot be missed. The
// keys are shown only in a level whose gate needs keys, and the hearts and
// keys are centred as one row. The whole HUD fades in when the level starts
// and out when it ends.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace wobble {

class Image;
class PanelGroup;
class Text;
class UiElement;

class StatusHud : public Component {
public:
    static constexpr float kFadeSeconds = 0.75f;  // the HUD in and out, as the game panel

    // --- authored ---
    Ref<UiElement> heartsRow;             // holds the hearts
    std::vector<Ref<GameObject>> hearts;  // the full hearts, left to right
    Ref<UiElement> keysRow;               // the key icon and the count; hidden without keys
    Ref<GameObject> keyIcon;
    Ref<Text> keysText;                   // "found/needed"
    Ref<Image> hitFlash;                  // full-screen colour flashed on each hit
    float rowGap = 28.0f;                 // overlay pixels between the hearts and the keys
    float pulseScale = 1.35f;             // how big a pulse swells
    float pulseSeconds = 0.12f;           // swelling, and again shrinking back
    float popSeconds = 0.35f;             // a lost heart swells and fades out
    float flashAlpha = 0.45f;             // the hit flash at its brightest
    float flashSeconds = 0.4f;            // the flash fades out over this

    void OnStart() override;
    void OnLateUpdate() override;

    // What the HUD shows now (for tests).
    int shownHealth() const { return shownHealth_; }
    int shownKeysFound() const { return shownFound_; }
    int shownKeysNeeded() const { return shownNeeded_; }
    int hitsFlashed() const { return hitsFlashed_; }

private:
    void OnLevelStarted();
    void OnLevelEnded();
    // Brings the row up to date; `animate` is false for the first showing.
    void ShowHealth(int health, bool animate);
    void ShowKeys(int found, int needed, bool animate);
    void Layout();
    void Pulse(GameObject& o);

    Ref<PanelGroup> group_;
    int shownHealth_ = -1;
    int shownFound_ = -1;
    int shownNeeded_ = -1;
    int hitsFlashed_ = 0;
    bool keysShown_ = false;
};

}  // namespace wobble
