/*
 * Turns the tracked finger's touch data into a stick vector and moves the joystick's elements to
 * match. Level start and end switch it on and off through SetActive; while it is on, the first
 * continue event of a press places the base and the later ones steer. The touch end zeroes the
 * output and arms that placing step again. OnLateUpdate does the fading and the glide back,
 * working towards the targets the event handlers leave behind.
 */
#include "game/input/joystick_manager.h"

#include <cmath>

#include "engine/core/fields/component_registry.h"
#include "engine/math/mathf.h"
#include "engine/math/portable_trig.h"
#include "engine/platform/platform.h"
#include "engine/ui/panel_group.h"
#include "engine/ui/ui_element.h"
#include "game/core/game_manager.h"
#include "game/input/input_manager.h"
#include "game/util/tarvo_utilities.h"

namespace wobble {

WOBBLE_COMPONENT(JoystickManager) {
    t.Requires<InputManager>();
    t.Requires<GameManager>();
    t.Field("inputCurve", &JoystickManager::inputCurve);
    t.Field("screenRestPosition", &JoystickManager::screenRestPosition);
    t.Field("stickRange", &JoystickManager::stickRange);
    t.Field("fadeOutAtRelease", &JoystickManager::fadeOutAtRelease);
    t.Field("fadeOutSmoothing", &JoystickManager::fadeOutSmoothing);
    t.Field("stickResetSmoothing", &JoystickManager::stickResetSmoothing);
    t.Field("cradle", &JoystickManager::cradle);
    t.Field("stick", &JoystickManager::stick);
    t.Field("directionIndicator", &JoystickManager::directionIndicator);
}

float JoystickManager::ScreenWidth() const {
    const Platform* p = world().Get<Platform>();
    return p ? static_cast<float>(p->screenWidth()) : UiElement::ScreenSizeOf(world()).x;
}

void JoystickManager::OnCreate() {
    MonoSingleton<JoystickManager>::OnCreate();
    canvas = GetComponent<PanelGroup>();
    if (canvas) canvas->alpha = 0.0f;
    screenDelta = {};
    if (directionIndicator) directionIndicator->gameObject().SetActive(false);
    Vec2 screen = UiElement::ScreenSizeOf(world());
    // The rest position is scaled per axis: (0.5, 0.2) on a 1000 by 2000 screen gives (500, 400).
    absoluteStickRestPosition_ = {screenRestPosition.x * screen.x, screenRestPosition.y * screen.y, 0.0f};
    if (cradle) cradle->transform().SetPosition(absoluteStickRestPosition_);
}

void JoystickManager::OnStart() {
    // Both managers are dereferenced without a check here, so they must exist before this start
    // runs.
    GameManager& gm = *GameManager::instance;
    gm.LevelStartedEvent.Subscribe(this, &JoystickManager::Activate);
    gm.LevelEndedEvent.Subscribe(this, &JoystickManager::Deactivate);
    InputManager& input = *InputManager::instance;
    input.TouchContinueEvent.Subscribe(this, &JoystickManager::OnTouchContinue);
    input.TouchEndEvent.Subscribe(this, &JoystickManager::OnTouchEnd);
}

void JoystickManager::SetActive(bool active) {
    if (active == isActive_) return;
    isActive_ = active;
    firstTouch_ = active;
    // With fadeOutAtRelease the joystick stays hidden on activation and appears only once a press
    // has placed it.
    targetAlpha_ = (active && !fadeOutAtRelease) ? 1.0f : 0.0f;
    screenDelta = {};
    // Switched on under a finger that is already down (the press on the start
    // screen that began the level): that finger steers from where it is, so
    // hold-and-drag works from the very first press.
    if (active && InputManager::instance) InputManager::instance->TakeFingerAlreadyDown();
}

void JoystickManager::OnTouchContinue(TouchData data) {
    if (!isActive_) return;
    float w = ScreenWidth();
    if (firstTouch_) {
        // The first continue of a press only puts the joystick under the finger.
        firstTouch_ = false;
        // InputManager refreshes fingerScreenPos before it raises the continue event, so this is
        // the finger's position in the current frame.
        if (cradle) cradle->transform().SetPosition(InputManager::instance->fingerScreenPos);
        if (directionIndicator) directionIndicator->gameObject().SetActive(true);
        if (stick) stick->transform().SetLocalPosition({0.0f, 0.0f, 0.0f});
        if (fadeOutAtRelease) targetAlpha_ = 1.0f;
        return;
    }
    Vec3 d = data.absoluteDelta;
    // Written as a negated comparison so that a NaN length also ends here with a zero output,
    // before the divisions below.
    if (!(d.SqrMagnitude() > 0.0f)) {
        screenDelta = {};
        return;
    }
    // Shortens the drag to the range but keeps its direction: with a range of 0.25, (0.3, 0.4) of
    // length 0.5 becomes (0.15, 0.2).
    if (d.SqrMagnitude() > stickRange * stickRange) d = d / d.Magnitude() * stickRange;
    // The knob is placed from the press's start point, not from the base ring.
    if (stick) stick->transform().SetPosition((data.initialPos + d) * w);

    // The arrow points up at rest; turn it towards the finger.
    const Vec3 up{0.0f, 1.0f, 0.0f};
    const Vec3& raw = data.absoluteDelta;
    float lengths = raw.Magnitude() * up.Magnitude();
    float angle = 0.0f;
    // Skips the division for a vanishing length; the clamp keeps rounding from pushing the cosine
    // outside the domain of Acos.
    if (lengths >= 1e-15f) {
        angle = mathf::Acos(mathf::Clamp(Vec3::Dot(up, raw) / lengths, -1.0f, 1.0f)) * mathf::kRad2Deg;
    }
    // Acos gives only 0 to 180 degrees, so the side comes from the cross product's z, which is
    // -raw.x. A drag of (0.1, 0) to the right turns the arrow by -90 degrees, one to the left by
    // +90.
    float sign = Vec3::Dot(Vec3::Cross(up, raw), {0.0f, 0.0f, 1.0f}) >= 0.0f ? 1.0f : -1.0f;
    if (directionIndicator) directionIndicator->transform().SetRotation(Quat::AngleAxis(sign * angle, {0.0f, 0.0f, 1.0f}));

    // Dividing by the range brings the deflection to 0..1 for the curve: (0.15, 0.2) becomes (0.6,
    // 0.8), of length 1.
    Vec3 shaped = ApplyInputCurve({d.x / stickRange, d.y / stickRange, 0.0f});
    screenDelta = {shaped.x, shaped.y};
}

Vec3 JoystickManager::ApplyInputCurve(Vec3 input) const {
    float m = input.Magnitude();
    // Keeps the direction and replaces the length with the curve's value at it.
    if (m > 0.001f) return input / m * inputCurve.Evaluate(m);
    return {};  // a dead zone of a thousandth of the range
}

void JoystickManager::OnTouchEnd(TouchData) {
    screenDelta = {};
    if (directionIndicator) {
        directionIndicator->transform().SetLocalRotation(Quat::Identity());
        directionIndicator->gameObject().SetActive(false);
    }
    if (fadeOutAtRelease) targetAlpha_ = 0.0f;
    // Makes the next press place the base under its own finger before it steers.
    firstTouch_ = true;
}

void JoystickManager::OnLateUpdate() {
    float dt = world().time().deltaTime;
    currentAlpha_ = TarvoUtilities::Decay(currentAlpha_, targetAlpha_, fadeOutSmoothing, dt);
    // Snaps both ends, so a fade settles at exactly 0 or 1 instead of lingering beside it.
    if (currentAlpha_ < 0.0001f) {
        currentAlpha_ = 0.0f;
    } else if (currentAlpha_ > 0.999f) {
        currentAlpha_ = 1.0f;
    }
    if (canvas) canvas->alpha = currentAlpha_;
    // The glide back waits for the touch state to return to None, otherwise it would pull the knob
    // away from the finger holding it.
    if (InputManager::instance && InputManager::instance->touchState != TouchState::None) return;
    if (stick) {
        stick->transform().SetLocalPosition(
            TarvoUtilities::Decay(stick->transform().localPosition(), Vec3{}, stickResetSmoothing, dt));
    }
    // A joystick that fades out stays where the press put it, and the next press moves it.
    if (fadeOutAtRelease) return;
    if (cradle) {
        cradle->transform().SetPosition(
            TarvoUtilities::Decay(cradle->transform().position(), absoluteStickRestPosition_, stickResetSmoothing, dt));
    }
}

}  // namespace wobble
