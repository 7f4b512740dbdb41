// GasController: a gas vent that puffs and pauses for ever from the start
// phase on. While it puffs its effect plays and the damage volume (`trigger`,
// carrying a BaseTrap) sits where it was authored; while it pauses the effect
// stops emitting and the volume is parked ten units along world z, so the
// player's body leaves it.
#pragma once

#include "engine/audio/sound_cue.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"

namespace wobble {

class ParticleEffect;

class GasController : public Component {
public:
    // How far the volume is parked during a pause, along world z (world units).
    static constexpr float kExitDistance = 10.0f;

    // --- authored ---
    float startDelay = 0.0f;  // seconds before the first puff (the volume already hurts)
    float offDelay = 0.0f;    // seconds per pause
    float onDelay = 0.0f;     // seconds per puff
    Ref<ParticleEffect> gasEffect;
    Ref<GameObject> trigger;  // carries the damage volume, authored at its working position
    SoundCue puffSound;       // authored: heard at each puff, quieter the further off screen

    void OnStart() override;

private:
    Routine GasRoutine();
};

}  // namespace wobble
