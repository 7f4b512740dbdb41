/*
 * Passes on only the fact of a press or release; InputManager finds the finger itself in the
 * platform's list.
 */
#include "game/input/touch_surface.h"

#include "engine/core/fields/component_registry.h"
#include "game/input/input_manager.h"

namespace wobble {

WOBBLE_COMPONENT(TouchSurface) { t.Requires<InputManager>(); }

void TouchSurface::OnPointerDown(const PointerEvent&) { InputManager::instance->OnPointerDown(); }

void TouchSurface::OnPointerUp(const PointerEvent&) { InputManager::instance->OnPointerUp(); }

}  // namespace wobble
