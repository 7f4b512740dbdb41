// MovablePlatform: a platform that travels from where it stands to `endPoint`
// and back, for ever, each leg `travelTime` seconds with in-out cubic easing
// (at rest at both ends). It moves in physics steps, so the soft body riding
// it sees a steady motion; the tween is the only owner of its position.
#pragma once

#include "engine/audio/sound_cue.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace wobble {

class MovablePlatform : public Component {
public:
    // --- authored ---
    float travelTime = 0.0f;   // seconds per leg
    Ref<GameObject> platform;  // the object that moves
    Ref<GameObject> endPoint;  // marks the far end
    SoundCue clunkSound;       // authored: heard as the platform reaches either end

    void OnStart() override;
    void OnPhysicsStep() override;
    // Editor: the trip, from the platform to a dotted circle at the end point.
    void OnEditorDebugDraw() override;

private:
    bool moving_ = false;
    float legTime_ = 0.0f;  // seconds into the current leg, counted as the tween counts them
};

}  // namespace wobble
