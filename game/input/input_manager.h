// InputManager: follows one finger at a time and raises touch start, continue
// (once a frame while the finger is down) and end events with TouchData. The
// full-screen TouchSurface tells it when a press begins and ends, so presses
// that land on buttons above the surface never reach it; while a finger is
// tracked its position is read from the platform every frame.
#pragma once

#include "engine/core/event_list.h"
#include "engine/math/vec3.h"
#include "game/base/mono_singleton.h"
#include "game/input/touch_data.h"

namespace wobble {

struct Finger;

class InputManager : public MonoSingleton<InputManager> {
public:
    float frameDeltaSmoothing = 0.0f;  // seconds; the trailing position's time constant, 0 = none

    EventList<TouchData> TouchStartEvent;
    EventList<TouchData> TouchContinueEvent;
    EventList<TouchData> TouchEndEvent;

    TouchState touchState = TouchState::None;
    Vec3 fingerScreenPos{};  // pixels, z = 0; keeps the last value after the touch ends
    TouchData touchData{};

    void OnCreate() override;
    void OnUpdate() override;

    void OnPointerDown();
    void OnPointerUp();
    // Takes a finger that is already on the screen while no press is tracked
    // (the press that started the level landed on the start screen, not on the
    // touch surface): the touch begins where the finger is now, as a fresh
    // press would. False when a finger is tracked already or none is down.
    bool TakeFingerAlreadyDown();

    bool HasActiveFinger() const { return hasFinger_; }
    int activeFingerId() const { return activeFinger_; }

private:
    TouchData GenerateTouchData() const;
    void BeginTouch(const Finger& f);
    void EndTouch(const Finger& ended);
    // The tracked finger when the platform lists it as lifted this frame.
    const Finger* TrackedFingerEnded() const;
    // Looks the tracked finger up in the platform's list; false when it is gone.
    bool ReadFinger(Vec3& pixels) const;
    float ScreenWidth() const;

    Vec3 initialTouchPos{};
    Vec3 trailingTouchPos{};
    int activeFinger_ = 0;
    bool hasFinger_ = false;
};

}  // namespace wobble
