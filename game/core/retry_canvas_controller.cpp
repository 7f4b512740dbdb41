/*
 * Exposes a single operation that goes straight to the GameManager; its instance must exist
 * whenever the operation runs.
 */
#include "game/core/retry_canvas_controller.h"

#include "engine/core/fields/component_registry.h"
#include "game/core/game_manager.h"

namespace wobble {

WOBBLE_COMPONENT(RetryCanvasController) {
    t.Requires<GameManager>();
    t.Operation("ReloadScene", &RetryCanvasController::ReloadScene); }

void RetryCanvasController::ReloadScene() { GameManager::instance->RestartStage(); }

}  // namespace wobble
