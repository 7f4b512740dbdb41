#include "engine/ui/button.h"

#include "engine/core/fields/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_element.h"

namespace wobble {

WOBBLE_COMPONENT(Button) {
    t.Field("interactable", &Button::interactable);
    t.Field("onTap", &Button::onTap);
}

Image* Button::image() const { return GetComponent<Image>(); }

void Button::OnPointerDown(const PointerEvent& event) { pressedFinger_ = event.fingerId; }

void Button::OnPointerUp(const PointerEvent& event) {
    if (pressedFinger_ != event.fingerId) return;
    pressedFinger_ = -1;
    if (!IsActiveAndEnabled()) return;
    // A tap is a release over the button; sliding off first cancels it.
    UiElement* e = GetComponent<UiElement>();
    if (e != nullptr && !e->ContainsScreenPoint(event.position)) return;
    Tap();
}

void Button::Tap() {
    if (!interactable) return;
    TapEvent.Raise(*this);
    // Bindings may start scene changes or destroy this button (InvokeAll copies first).
    InvokeAll(onTap);
}

}  // namespace wobble
