#include "game/level/movable_platform.h"

#include "engine/core/fields/component_registry.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/tween/tween_system.h"

namespace wobble {

WOBBLE_COMPONENT(MovablePlatform) {
    t.Field("travelTime", &MovablePlatform::travelTime);
    t.Field("platform", &MovablePlatform::platform);
    t.Field("endPoint", &MovablePlatform::endPoint);
}

void MovablePlatform::OnStart() {
    TweenSystem* tweens = world().Get<TweenSystem>();
    if (!platform || !endPoint || tweens == nullptr) return;
    // The start is where the platform stands now; the tween reads it when it begins.
    const Vec3 b = endPoint->transform().position();
    tweens->Move(platform->transform(), b, travelTime)
        .SetEase(Ease::InOutCubic)
        .SetUpdate(TweenUpdate::Physics)
        .SetLoops(-1, LoopType::Yoyo);
}

}  // namespace wobble
