// SpikeMover: a bed of spikes that waits below, springs up, waits and sinks
// again, for ever from the start phase on. The spikes hurt through a BaseTrap
// that the level data puts on the moving `spikes` object (or below it).
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"

namespace wobble {

class SpikeMover : public Component {
public:
    // --- authored ---
    float spikeUpDelay = 0.0f;           // seconds up
    float spikeDownDelay = 0.0f;         // seconds down
    float spikeMovementDuration = 0.0f;  // seconds per rise and per fall
    float startDelay = 0.0f;             // seconds before the first rise
    float spikeDepth = 0.0f;             // world units along world up to the down position (negative: below)
    Ref<GameObject> spikes;              // authored at the up position

    void OnStart() override;

private:
    Routine SpikeRoutine();
};

}  // namespace wobble
