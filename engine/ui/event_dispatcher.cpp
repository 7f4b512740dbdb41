/*
 * Adds each created dispatcher to the world's UiSystem, which looks for an active one before it
 * routes fingers; without a UiSystem nothing is registered.
 */
#include "engine/ui/event_dispatcher.h"

#include "engine/core/fields/component_registry.h"
#include "engine/core/world.h"
#include "engine/ui/ui_system.h"

namespace wobble {

WOBBLE_COMPONENT(EventDispatcher) {}

void EventDispatcher::OnCreate() {
    if (UiSystem* ui = world().Get<UiSystem>()) ui->RegisterDispatcher(*this);
}

}  // namespace wobble
