/*
 * Runs one endless routine that switches the effect and the damage volume together, first into a
 * puff and then into a pause. The volume is moved away and back instead of being deactivated, and
 * the waits between the moves set the rhythm.
 */
#include "game/level/gas_controller.h"

#include "engine/core/fields/component_registry.h"
#include "engine/core/transform.h"
#include "engine/render/particle_effect.h"
#include "game/core/feedback.h"

namespace wobble {

WOBBLE_COMPONENT(GasController) {
    t.Field("startDelay", &GasController::startDelay);
    t.Field("offDelay", &GasController::offDelay);
    t.Field("onDelay", &GasController::onDelay);
    t.Field("gasEffect", &GasController::gasEffect);
    t.Field("trigger", &GasController::trigger);
    t.Field("puffSound", &GasController::puffSound);
}

void GasController::OnStart() { StartRoutine(GasRoutine()); }

Routine GasController::GasRoutine() {
    co_await Seconds(startDelay);
    // Read once, before the first move. Both positions are absolute, so repeated cycles cannot
    // make the volume drift.
    const Vec3 triggerOriginalPos = trigger ? trigger->transform().position() : Vec3{};
    const Vec3 triggerExitPos = triggerOriginalPos + Vec3{0.0f, 0.0f, kExitDistance};
    for (;;) {
        if (gasEffect) gasEffect->Play(true);
        Feedback::SoundAt(world(), puffSound, triggerOriginalPos);
        if (trigger) trigger->transform().SetPosition(triggerOriginalPos);
        co_await Seconds(onDelay);

        // Particles already out live out their lives.
        if (gasEffect) gasEffect->StopEmitting(true);
        if (trigger) trigger->transform().SetPosition(triggerExitPos);
        // With onDelay 2 and offDelay 3 a puff starts every 5 seconds.
        co_await Seconds(offDelay);
    }
}

}  // namespace wobble
