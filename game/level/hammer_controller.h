// HammerController: a hammer whose head swings through `swingAngle` about its
// own z axis and swings back, on its own clock from the start phase on. A
// player who enters the hammer's volume while a swing is under way is hit
// once (force 0); entries outside a swing are ignored and not remembered.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"

namespace wobble {

class PlayerCollisionSignaller;

class HammerController : public Component {
public:
    // --- authored ---
    float swingAngle = 0.0f;       // degrees about the head's own z axis
    float swingDuration = 0.0f;    // seconds; also the length of the damage window
    float returnDuration = 0.0f;   // seconds
    float startDelay = 0.0f;       // seconds before the first cycle
    float swingDelay = 0.0f;       // seconds before each swing
    float afterSwingDelay = 0.0f;  // seconds between a swing and the swing back
    Ref<GameObject> head;          // the swinging part, turned in its local frame

    // --- run time ---
    bool canDamage = false;  // true while a swing may still hit
    Ref<PlayerCollisionSignaller> pcs;

    void OnCreate() override;
    void OnStart() override;
    // Editor: the swing's reach, a red ray and ball where the head's up axis ends.
    void OnEditorDebugDraw() override;

private:
    Routine HammerRoutine();
    void OnPlayerEnter();
};

}  // namespace wobble
