/*
 * Turns the first press into a sound cue and a call to the level's manager.
 */
#include "game/core/game_starter.h"

#include "engine/core/fields/component_registry.h"
#include "game/core/feedback.h"
#include "game/core/game_manager.h"

namespace wobble {

WOBBLE_COMPONENT(GameStarter) {
    t.Requires<GameManager>();
    t.Field("startSound", &GameStarter::startSound);
}

void GameStarter::OnPointerDown(const PointerEvent&) {
    if (!ready) return;
    // Cleared before StartGame raises its event, so a press during that cannot start the level
    // twice.
    ready = false;
    Feedback::Sound(world(), startSound);
    GameManager::instance->StartGame();
}

}  // namespace wobble
