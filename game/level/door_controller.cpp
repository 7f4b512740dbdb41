#include "game/level/door_controller.h"

#include "engine/camera/virtual_camera.h"
#include "engine/core/fields/component_registry.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/tween/tween_system.h"
#include "game/core/feedback.h"
#include "game/core/game_manager.h"
#include "game/input/joystick_manager.h"

namespace wobble {

WOBBLE_COMPONENT(DoorController) {
    t.Requires<JoystickManager>();
    t.Field("vCam", &DoorController::vCam);
    t.Field("doorMesh", &DoorController::doorMesh);
    t.Field("openSound", &DoorController::openSound);
}

void DoorController::OpenDoor() {
    if (vCam) vCam->priority = kShowPriority;
    if (JoystickManager* joystick = JoystickManager::instance.get()) joystick->SetActive(false);
    DoorOpenedEvent.Raise(this);

    TweenSystem* tweens = world().Get<TweenSystem>();
    if (tweens == nullptr) return;
    // The slide belongs to the door itself, so the stick and the view come
    // back even if the door's mesh is gone. Its start is the mesh's z when the
    // slide begins, not when it was asked for: repeated calls stack.
    struct Slide {
        bool begun = false;
        float startZ = 0.0f;
    };
    Slide slide;
    tweens->Value(*this, 0.0f, kSlideDistance, kSlideDuration,
                  [this, slide](float offset) mutable {
                      GameObject* mesh = doorMesh.get();
                      if (mesh == nullptr) return;
                      Vec3 p = mesh->transform().position();
                      if (!slide.begun) {
                          slide.begun = true;
                          slide.startZ = p.z;
                          // The door camera shows it: heard from the middle.
                          Feedback::Sound(world(), openSound);
                      }
                      p.z = slide.startZ + offset;
                      mesh->transform().SetPosition(p);
                  })
        .SetDelay(kSlideDelay)
        .OnComplete([this] {
            // The level may have ended during the shot: the stick stays off then.
            if (JoystickManager* joystick = JoystickManager::instance.get(); joystick != nullptr && GameManager::IsLevelRunning()) {
                joystick->SetActive(true);
            }
            if (vCam) vCam->priority = kHiddenPriority;
        });
}

}  // namespace wobble
