// CanvasVisibilityController: lets an overlay element show and hide itself
// smoothly on request (Show / Hide are bound in the level data). It takes
// presses only while it is (all but) fully shown.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace wobble {

class PanelGroup;

class CanvasVisibilityController : public Component {
public:
    bool startHidden = false;

    void OnCreate() override;
    void OnLateUpdate() override;

    void Show() { targetAlpha = 1.0f; }
    void Hide() { targetAlpha = 0.0f; }

    float target() const { return targetAlpha; }

private:
    Ref<PanelGroup> canvas;
    float targetAlpha = 1.0f;
};

}  // namespace wobble
