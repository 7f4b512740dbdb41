// PlayerFeel: how the jelly sounds and how its knocks feel. A squish when it
// lands (louder the faster it fell, silent for a mere touch), a soft stretch
// and squash as the stick goes up or down, a hit sound on every hit and a
// death sound on the last (and a soft squish as it first settles onto the
// stage), and a shake of the game camera: a small one for a
// hit, a thump after a big fall. Sits on the player object beside the
// PlayerController; every sound is authored.
#pragma once

#include "engine/audio/sound_cue.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/vec3.h"

namespace wobble {

class CameraShake;
class SoftBodySolver;
struct SoftBodyContactReport;

class PlayerFeel : public Component {
public:
    // --- authored ---
    SoundCue landSound;
    SoundCue stretchSound;
    SoundCue squashSound;
    SoundCue hitSound;
    SoundCue deathSound;
    float minLandSpeed = 1.2f;     // units/s of fall below which a landing is silent
    float fullLandSpeed = 8.0f;    // units/s of fall that lands at the cue's full volume
    float bigFallSpeed = 7.0f;     // units/s of fall from which a landing thumps the camera
    float stickThreshold = 0.55f;  // stick y beyond which a stretch or squash sounds
    float hitShake = 0.1f;         // camera shake of a hit, world units
    float thumpShake = 0.14f;      // camera shake of a big landing, world units
    bool landOnArrival = true;     // the first touch of the ground after the scene opens squishes softly

    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;

    // Steps the body has been off the ground (for tests).
    int airSteps() const { return airSteps_; }

private:
    void OnContacts(SoftBodySolver& solver, const SoftBodyContactReport& report);
    void OnDamaged(int healthLeft);
    void ShakeCamera(float amplitude, float duration);

    Ref<SoftBodySolver> solver_;
    Ref<CameraShake> shake_;
    bool arrived_ = false;  // the body has touched the ground since the scene opened
    bool touching_ = false;
    int airSteps_ = 0;
    float fallSpeed_ = 0.0f;  // fastest fall since the body left the ground
    float lastY_ = 0.0f;
    bool haveLastY_ = false;
    int stickSide_ = 0;  // +1 stretched, -1 squashed, 0 released, as last sounded
    double lastStickSound_ = -1.0e9;
};

}  // namespace wobble
