// SpikeWarning: the light that tells a player when a bed of rising spikes is
// about to come up. It watches a SpikeMover (its own object's, or its parent's
// when it sits on a child, as in the element_spike_warning prefab) and shows
// `lamp` steadily while the spikes are out, blinking `blinksPerSecond` times a
// second for the last `warnSeconds` before they rise, and not at all while
// they are safely down. It reads the mover's settings; it moves nothing. It
// looks late in the frame, after the spikes' tweens have moved them.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace wobble {

class SpikeMover;

class SpikeWarning : public Component {
public:
    // --- authored ---
    Ref<SpikeMover> spikeMover;  // empty: the mover on this object or its parent
    Ref<GameObject> lamp;
    float warnSeconds = 0.8f;
    float blinksPerSecond = 5.0f;

    void OnCreate() override;
    void OnLateUpdate() override;

    // Seconds until the spikes next start to rise, while they rest down; -1 otherwise.
    float secondsToRise() const { return secondsToRise_; }

private:
    void ShowLamp(bool on);

    float downY_ = 0.0f;        // world height of the spikes when down
    bool seenDown_ = false;     // down since the last frame that saw them
    bool firstDown_ = true;     // the first stay down also holds the start wait
    double downSince_ = 0.0;
    float secondsToRise_ = -1.0f;
};

}  // namespace wobble
