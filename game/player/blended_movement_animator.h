// BlendedMovementAnimator: feeds an animation controller's "Motion" parameter
// (0..1) from how fast its object actually moves: each late update it
// measures the distance since the last one (world or parent space, optionally
// ignoring height), divides by maxSpeed, blends towards that with factor
// 10 * dt and writes the result. A change of parent is not counted as movement.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/vec3.h"
#include "engine/render/animator.h"

namespace wobble {

class Transform;

class BlendedMovementAnimator : public Component {
public:
    static inline const int motionKey = Animator::StringToHash("Motion");

    float maxSpeed = 1.0f;  // units per second for a motion of 1; kept at 0.1 or more
    bool useLocalPosition = false;
    bool discardVerticalMovement = false;
    float targetMotion = 0.0f;
    float currentMotion = 0.0f;
    Vec3 lastPos{};
    Ref<Animator> animator;

    void OnCreate() override;
    void OnEditorValidate() override;
    void OnLateUpdate() override;

    Transform* previousParent() const;

private:
    Vec3 GetCurrentPos() const;
    // The parent at the last late update; a Ref to its object so a destroyed parent counts as none.
    Ref<GameObject> previousParent_;
};

}  // namespace wobble
