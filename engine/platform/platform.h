// The platform seam: what the engine needs from the machine it runs on. One
// backend per file (SDL window, headless, the browser in web/), each behind
// this interface, so every test and benchmark runs without a display.
#pragma once

#include <string>
#include <vector>

#include "engine/math/vec2.h"

namespace wobble {

// One finger on the screen. Positions are pixels, x right, y up, origin bottom left.
struct Finger {
    int id = 0;
    Vec2 position{};
    bool began = false;  // the touch started in this frame
    bool ended = false;  // the touch ended in this frame; the finger leaves the list next frame
};

// How fast and how eagerly the game wants frames.
struct FramePolicy {
    int targetFrameRate = -1;  // frames per second; -1 leaves it to the platform
    int vSyncCount = 1;        // sync intervals per frame; 0 is off
    bool neverSleep = false;   // keep the screen on while the game runs
};

enum class HapticPulse { Medium, Heavy };

class Platform {
public:
    virtual ~Platform() = default;

    // Step 1 of a frame: refresh the finger list and the screen size.
    virtual void PollEvents() = 0;
    virtual const std::vector<Finger>& fingers() const = 0;
    virtual int screenWidth() const = 0;
    virtual int screenHeight() const = 0;
    virtual bool quitRequested() const = 0;

    void SetMultiTouchEnabled(bool on) { multiTouch_ = on; }
    bool multiTouchEnabled() const { return multiTouch_; }

    virtual void SetFramePolicy(const FramePolicy& policy) { policy_ = policy; }
    const FramePolicy& framePolicy() const { return policy_; }

    // A pulse of the device's vibration (a game controller's rumble on the
    // desktop); a platform without one ignores it.
    virtual void Haptic(HapticPulse /*pulse*/) {}
    // The player's haptics switch. The game asks it before every pulse
    // (game/core/feedback.h); a backend's Haptic need not look at it.
    void SetHapticsEnabled(bool on) { hapticsEnabled_ = on; }
    bool hapticsEnabled() const { return hapticsEnabled_; }

    virtual bool headless() const = 0;

    // The player left the game: the window lost the focus, the app went to
    // the background, the page was hidden. Backends count each leave; the
    // game compares the count frame by frame and pauses a running level.
    void NoteFocusLost() { ++focusLosses_; }
    int focusLosses() const { return focusLosses_; }

private:
    FramePolicy policy_;
    bool multiTouch_ = false;
    bool hapticsEnabled_ = true;
    int focusLosses_ = 0;
};

}  // namespace wobble
