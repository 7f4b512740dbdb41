// JumperController: a jump pad. While the player is inside the pad's volume
// and the stick's y is above 0.8, it throws the player along a parabola to
// `jumpTarget`, once per stay: the exit of the signaller re-arms it.
#pragma once

#include "engine/audio/sound_cue.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace wobble {

class PlayerCollisionSignaller;

class JumperController : public Component {
public:
    // The stick must be pushed up beyond this (screenDelta.y, strictly greater).
    static constexpr float kStickThreshold = 0.8f;

    // --- authored ---
    Ref<GameObject> jumpTarget;  // where the jump lands
    SoundCue jumpSound;          // authored: heard as the pad throws the player

    // --- run time ---
    bool alreadyJumped = false;  // from a jump until the player leaves
    Ref<PlayerCollisionSignaller> pcs;

    void OnCreate() override;
    void OnUpdate() override;
    // Editor: the landing mark, the preview arc and the pad's volume.
    void OnEditorDebugDraw() override;

private:
    void OnPlayerExit();
};

}  // namespace wobble
