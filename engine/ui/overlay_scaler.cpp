#include "engine/ui/overlay_scaler.h"

#include <cmath>

#include "engine/core/fields/component_registry.h"

namespace wobble {

WOBBLE_COMPONENT(OverlayScaler) { t.Field("referenceResolution", &OverlayScaler::referenceResolution); }

float OverlayScaler::ScaleFor(Vec2 screen) const {
    if (!(referenceResolution.x > 0.0f) || !(referenceResolution.y > 0.0f) || !(screen.x > 0.0f) || !(screen.y > 0.0f)) {
        return 1.0f;
    }
    float s = std::fmin(screen.x / referenceResolution.x, screen.y / referenceResolution.y);
    return std::isfinite(s) && s > 0.0f ? s : 1.0f;
}

}  // namespace wobble
