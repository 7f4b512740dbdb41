// GameCamController: keeps its object at a fixed world offset from the player,
// following with exponential smoothing (Decay) in every physics step; at start
// it jumps there and drops any rotation. The game camera rides on it or aims
// at it, as the level data says.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/vec3.h"

namespace wobble {

class GameObject;

class GameCamController : public Component {
public:
    Vec3 offset{};
    float smoothing = 0.0f;  // Decay rate per second

    void OnStart() override;
    void OnPhysicsStep() override;

    GameObject* target() const { return target_.get(); }

private:
    Ref<GameObject> target_;
};

}  // namespace wobble
