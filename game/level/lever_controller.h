// LeverController: a lever that the player pulls by touching it, once: it
// flips from red to green, swings its arm over, plays its effect and opens the
// level's door (DoorController::OpenDoor).
#pragma once

#include "engine/audio/sound_cue.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace wobble {

class ParticleEffect;
class PlayerCollisionSignaller;

class LeverController : public Component {
public:
    static constexpr float kPulledAngle = 45.0f;      // degrees about the arm's local x
    static constexpr float kSwingDuration = 1.0f;     // seconds
    static constexpr float kSwingBounce = 2.0f;       // out-bounce amplitude

    // --- authored ---
    Ref<ParticleEffect> openEffect;
    Ref<GameObject> leverMesh;       // the arm
    Ref<GameObject> redLeverMesh;    // shown before the pull
    Ref<GameObject> greenLeverMesh;  // shown after it
    SoundCue pullSound;              // authored: heard on the pull

    // --- run time ---
    Ref<PlayerCollisionSignaller> pcs;

    void OnCreate() override;

private:
    void OnPlayerEnter();
};

}  // namespace wobble
