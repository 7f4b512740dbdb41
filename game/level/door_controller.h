// DoorController: the level's single door. OpenDoor cuts the view to the door
// camera and freezes the stick, slides the door 3.5 units along world z after
// 1.5 s (over 1 s), and then hands the view and the stick back. Nothing closes
// it; each further call slides it on by another 3.5.
//
//   DoorController::instance->OpenDoor();   // from a lever
#pragma once

#include "engine/audio/sound_cue.h"
#include "engine/core/event_list.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "game/base/mono_singleton.h"

namespace wobble {

class VirtualCamera;

class DoorController : public MonoSingleton<DoorController> {
public:
    static constexpr int kShowPriority = 100;     // above the game camera's 50
    static constexpr int kHiddenPriority = 0;
    static constexpr float kSlideDelay = 1.5f;    // seconds
    static constexpr float kSlideDuration = 1.0f; // seconds
    static constexpr float kSlideDistance = 3.5f; // world units along world z

    // --- authored ---
    Ref<VirtualCamera> vCam;   // the door camera
    Ref<GameObject> doorMesh;  // the sliding door
    SoundCue openSound;        // authored: heard as the door starts to slide

    // Raised, with this door, when it starts to open.
    EventList<DoorController*> DoorOpenedEvent;

    void OpenDoor();
};

}  // namespace wobble
