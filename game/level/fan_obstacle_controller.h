// FanObstacleController: a fan that blows the player's soft body along the
// fan's own up axis (tilt the fan to tilt the blow) for every physics step the
// body spends inside the fan's volume. The push is an acceleration, the same
// for every particle, added anew each step; it starts with the enter and ends
// with the exit of the signaller on the fan's object.
#pragma once

#include "engine/audio/audio_system.h"
#include "engine/audio/sound_cue.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace wobble {

class Collider;
class PlayerCollisionSignaller;
class SoftBodyActor;

class FanObstacleController : public Component {
public:
    // --- authored ---
    float flightForce = 0.0f;  // units/s^2 along the fan's up axis
    Ref<Collider> trigger;     // the fan's volume, for the authoring aids
    Ref<GameObject> fanBlades; // held for the level data; the fan does not turn it
    SoundCue blowSound;        // authored: a loop heard while the player is inside

    // --- run time ---
    Ref<SoftBodyActor> softbody;  // the player's body while it is inside, else none
    Ref<PlayerCollisionSignaller> pcs;

    void OnCreate() override;
    void OnPhysicsStep() override;
    void OnDestroy() override;
    // Editor: the trigger object's unit cube, translucent cyan.
    void OnEditorDebugDraw() override;

private:
    void OnPlayerEnter();
    void OnPlayerExit();

    AudioVoice blowVoice_;
};

}  // namespace wobble
