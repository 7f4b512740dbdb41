// FinishGateManager: the level's finish gate. Keys register with it at start;
// while any is uncollected the lock shows and the gate ignores the player.
// Once the last key is collected the lock shrinks away and the gate opens at
// once; entering the open gate while a level runs ends it with success. Level
// data may bind calls (a pulse, a tint) to each key's arrival and to the opening.
//
//   FinishGateManager::instance->RegisterKey(this);   // from a key's start phase
#pragma once

#include <vector>

#include "engine/audio/sound_cue.h"
#include "engine/core/game_object.h"
#include "engine/ui/tap_binding.h"
#include "engine/core/ref.h"
#include "game/base/mono_singleton.h"

namespace wobble {

class KeyController;
class PlayerCollisionSignaller;

class FinishGateManager : public MonoSingleton<FinishGateManager> {
public:
    static constexpr float kLockShrinkDuration = 1.0f;  // seconds

    // --- authored ---
    Ref<GameObject> lockMesh;  // shown while keys are missing
    SoundCue openSound;        // authored: heard when the last key opens the gate
    std::vector<TapBinding> onKeyArrived;  // authored: called as a collected key's flight reaches the gate
    std::vector<TapBinding> onOpened;      // authored: called when the last key opens the gate

    // --- run time ---
    bool lockedMode = false;  // the first key has registered (never cleared)
    bool canTrigger = false;  // entering may end the level
    Ref<PlayerCollisionSignaller> pcs;
    std::vector<Ref<KeyController>> registeredKeys;  // registered, not yet collected
    int keysNeeded = 0;  // keys registered in all, collected or not (the screen shows found / needed)

    void OnCreate() override;

    void RegisterKey(KeyController* key);
    // A collected key's flight has reached the gate.
    void OnKeyArrived();

private:
    void OnKeyObtained(KeyController* key);
    void OnPlayerEnter();
};

}  // namespace wobble
