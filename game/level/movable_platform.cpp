#include "game/level/movable_platform.h"

#include "engine/core/fields/component_registry.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/tween/tween_system.h"
#include "game/core/feedback.h"

namespace wobble {

WOBBLE_COMPONENT(MovablePlatform) {
    t.Field("travelTime", &MovablePlatform::travelTime);
    t.Field("platform", &MovablePlatform::platform);
    t.Field("endPoint", &MovablePlatform::endPoint);
    t.Field("clunkSound", &MovablePlatform::clunkSound);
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
    moving_ = travelTime > 0.0f;
}

void MovablePlatform::OnPhysicsStep() {
    // The tween advances by the fixed step in every physics step from its
    // start; counting the same steps here finds each end of a leg.
    if (!moving_ || !platform) return;
    legTime_ += world().time().fixedDeltaTime;
    if (legTime_ + 1e-4f < travelTime) return;
    legTime_ -= travelTime;
    Feedback::SoundAt(world(), clunkSound, platform->transform().position());
}

}  // namespace wobble
