/*
 * Measures movement once per late update and turns it into a smoothed animator parameter. OnCreate
 * stores a first position and parent, so the first update has something to compare with.
 * OnLateUpdate then takes the difference, blends, writes the parameter and keeps the position for
 * the next frame.
 */
#include "game/player/blended_movement_animator.h"

#include <algorithm>

#include "engine/core/fields/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"

namespace wobble {

WOBBLE_COMPONENT(BlendedMovementAnimator) {
    t.Field("maxSpeed", &BlendedMovementAnimator::maxSpeed);
    t.Field("useLocalPosition", &BlendedMovementAnimator::useLocalPosition);
    t.Field("discardVerticalMovement", &BlendedMovementAnimator::discardVerticalMovement);
}

namespace {
GameObject* ParentObject(const Transform& t) { return t.parent() != nullptr ? &t.parent()->gameObject() : nullptr; }
}  // namespace

Vec3 BlendedMovementAnimator::GetCurrentPos() const {
    return useLocalPosition ? transform().localPosition() : transform().position();
}

Transform* BlendedMovementAnimator::previousParent() const {
    GameObject* p = previousParent_.get();
    return p != nullptr ? &p->transform() : nullptr;
}

void BlendedMovementAnimator::OnCreate() {
    animator = Ref<Animator>(GetComponentInChildren<Animator>(true));
    targetMotion = 0.0f;
    currentMotion = 0.0f;
    lastPos = GetCurrentPos();
    previousParent_ = Ref<GameObject>(ParentObject(transform()));
}

void BlendedMovementAnimator::OnEditorValidate() { maxSpeed = std::max(maxSpeed, 0.1f); }

void BlendedMovementAnimator::OnLateUpdate() {
    const Vec3 cur = GetCurrentPos();
    if (useLocalPosition) {
        GameObject* parent = ParentObject(transform());
        if (parent != previousParent_.get()) {
            // Re-express the last position in the new parent's space, through the world.
            Vec3 p = lastPos;
            if (Transform* before = previousParent()) p = before->TransformPoint(p);
            // An object without a parent has its local position in world space, so either
            // conversion drops out when that side has no parent.
            if (parent != nullptr) p = parent->transform().InverseTransformPoint(p);
            lastPos = p;
            previousParent_ = Ref<GameObject>(parent);
        }
    }
    Vec3 delta = lastPos - cur;
    if (discardVerticalMovement) delta.y = 0.0f;
    const float dt = std::max(world().time().deltaTime, 0.001f);
    // With maxSpeed 5, moving 0.05 units in 0.02 s is a speed of 2.5 and a target of 0.5; k is
    // then 0.2, so a currentMotion of 0 goes to 0.1.
    targetMotion = delta.Magnitude() / dt / maxSpeed;
    const float k = mathf::Clamp01(dt * 10.0f);
    // targetMotion may exceed 1 for an object faster than maxSpeed; only the blended value is
    // clamped.
    currentMotion = mathf::Clamp01(currentMotion + (targetMotion - currentMotion) * k);
    if (Animator* a = animator.get()) a->SetFloat(motionKey, currentMotion);
    lastPos = cur;
}

}  // namespace wobble
