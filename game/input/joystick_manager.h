// JoystickManager: the floating on-screen joystick. It turns the touch
// continue events into `screenDelta`, the stick vector the player reads every
// physics step (x right, y up, length the input curve's value at the
// deflection). The base jumps under the finger at the start of a press, the
// knob follows up to `stickRange`, an arrow shows the direction, and after the
// release the knob (and, unless it fades out, the whole joystick) glides back.
#pragma once

#include "engine/core/ref.h"
#include "engine/math/response_curve.h"
#include "engine/math/vec2.h"
#include "engine/math/vec3.h"
#include "game/base/mono_singleton.h"
#include "game/input/touch_data.h"

namespace wobble {

class UiElement;
class PanelGroup;

class JoystickManager : public MonoSingleton<JoystickManager> {
public:
    ResponseCurve inputCurve;          // deflection 0..1 -> output length
    Vec3 screenRestPosition{};         // fractions of the screen's width and height
    float stickRange = 0.25f;          // normalised screen units (screen widths)
    bool fadeOutAtRelease = false;
    float fadeOutSmoothing = 0.0f;     // Decay rate per second of the opacity
    float stickResetSmoothing = 0.0f;  // Decay rate per second of the glide back
    Ref<UiElement> cradle;
    Ref<UiElement> stick;
    Ref<UiElement> directionIndicator;

    Vec2 screenDelta{};

    void OnCreate() override;
    void OnStart() override;
    void OnLateUpdate() override;

    void SetActive(bool active);

    bool isActive() const { return isActive_; }
    float currentAlpha() const { return currentAlpha_; }
    float targetAlpha() const { return targetAlpha_; }
    Vec3 absoluteStickRestPosition() const { return absoluteStickRestPosition_; }

private:
    void OnTouchContinue(TouchData data);
    void OnTouchEnd(TouchData data);
    Vec3 ApplyInputCurve(Vec3 input) const;
    void Activate() { SetActive(true); }
    void Deactivate() { SetActive(false); }
    float ScreenWidth() const;

    Ref<PanelGroup> canvas;
    Vec3 absoluteStickRestPosition_{};
    bool isActive_ = false;
    float targetAlpha_ = 0.0f;
    float currentAlpha_ = 0.0f;
    bool firstTouch_ = false;
};

}  // namespace wobble
