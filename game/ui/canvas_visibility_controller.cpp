/*
 * Eases a panel's alpha towards a target on late update, while Show and Hide merely set that
 * target, so a reversal halfway carries on from the current alpha.
 */
#include "game/ui/canvas_visibility_controller.h"

#include <cmath>

#include "engine/core/fields/component_registry.h"
#include "engine/core/world.h"
#include "engine/ui/panel_group.h"
#include "game/util/tarvo_utilities.h"

namespace wobble {

WOBBLE_COMPONENT(CanvasVisibilityController) {
    t.Field("startHidden", &CanvasVisibilityController::startHidden);
    t.Operation("Show", &CanvasVisibilityController::Show);
    t.Operation("Hide", &CanvasVisibilityController::Hide);
}

void CanvasVisibilityController::OnCreate() {
    canvas = GetComponentInChildren<PanelGroup>(true);
    targetAlpha = startHidden ? 0.0f : 1.0f;
    if (canvas) {
        canvas->alpha = targetAlpha;
        canvas->receivesPresses = !startHidden;
    }
}

void CanvasVisibilityController::OnLateUpdate() {
    if (!canvas) return;
    float a = TarvoUtilities::Decay(canvas->alpha, targetAlpha, 15.0f, world().time().deltaTime);
    // Decay closes in on the target gradually, so the last 0.01 is snapped: 0.992 becomes exactly
    // 1, which also passes the press threshold below.
    if (std::fabs(a - targetAlpha) < 0.01f) a = targetAlpha;
    canvas->alpha = a;
    canvas->receivesPresses = a > 0.99f;
}

}  // namespace wobble
