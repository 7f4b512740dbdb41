/*
 * Runs one endless routine, started in OnStart, that moves the spikes between two world positions
 * fixed at the start. The tweens are not awaited: the routine waits the same duration beside each
 * one, so a stay is counted from the planned end of the move.
 */
#include "game/level/spike_mover.h"

#include "engine/core/fields/component_registry.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/tween/tween_system.h"

namespace wobble {

WOBBLE_COMPONENT(SpikeMover) {
    t.Field("spikeUpDelay", &SpikeMover::spikeUpDelay);
    t.Field("spikeDownDelay", &SpikeMover::spikeDownDelay);
    t.Field("spikeMovementDuration", &SpikeMover::spikeMovementDuration);
    t.Field("startDelay", &SpikeMover::startDelay);
    t.Field("spikeDepth", &SpikeMover::spikeDepth);
    t.Field("spikes", &SpikeMover::spikes);
}

void SpikeMover::OnStart() { StartRoutine(SpikeRoutine()); }

Routine SpikeMover::SpikeRoutine() {
    // Read before the spikes are put down: authored at y 2 with spikeDepth -1.5, they rest at 0.5.
    const Vec3 spikeUpPos = spikes ? spikes->transform().position() : Vec3{};
    const Vec3 spikeDownPos = spikeUpPos + Vec3{0.0f, spikeDepth, 0.0f};
    if (spikes) spikes->transform().SetPosition(spikeDownPos);
    co_await Seconds(startDelay);
    for (;;) {
        // The first stay down lasts startDelay plus this wait; SpikeWarning counts on that sum.
        co_await Seconds(spikeDownDelay);

        TweenSystem* tweens = world().Get<TweenSystem>();
        if (spikes && tweens) tweens->Move(spikes->transform(), spikeUpPos, spikeMovementDuration).SetEase(Ease::OutBounce);
        co_await Seconds(spikeMovementDuration);

        co_await Seconds(spikeUpDelay);

        tweens = world().Get<TweenSystem>();
        if (spikes && tweens) tweens->Move(spikes->transform(), spikeDownPos, spikeMovementDuration);
        co_await Seconds(spikeMovementDuration);
    }
}

}  // namespace wobble
