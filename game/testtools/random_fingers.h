// RandomFingers: a player who ignores the route. Seeded, it presses, drags,
// flicks, taps and holds real fingers on the headless platform in every
// direction, with one to three fingers at once, the way a new player does in
// the first minute: now and then it leans on one stick for many seconds (a
// diagonal, or any direction with the slow drift of a resting thumb) or
// sweeps from side to side. The same seed gives the same fingers. Call
// Drive() before every frame; the first press lands on the start screen and
// starts the level.
//
//   RandomFingers fingers(platform, seed);
//   for (...) { fingers.Drive(); engine.RunFrame(1 / 60.0f); }
#pragma once

#include <cstdint>

#include "engine/math/random.h"
#include "engine/math/vec2.h"

namespace wobble {

class HeadlessPlatform;

class RandomFingers {
public:
    RandomFingers(HeadlessPlatform& platform, std::uint64_t seed);

    void Drive();
    // Lifts every finger that is down (the platform sees the releases next frame).
    void ReleaseAll();

    // How many fingers this run plays with at most (1..3, from the seed).
    int maxFingers() const { return maxFingers_; }

private:
    enum class Gesture { Rest, Tap, Hold, Drag, Flick, Run, LongHold, Sweep };
    struct Finger {
        bool down = false;
        Vec2 base{};     // where it went down, pixels
        Vec2 at{};       // where it is now
        Vec2 heading{};  // unit direction it is pulled or drifting in
        float drift = 0.0f;    // radians a frame the heading turns (a long hold's thumb)
        float reach = 0.0f;    // how far from base it is heading, pixels
        int framesLeft = 0;    // of the current gesture
        int moveFrames = 0;    // frames over which it travels to base + heading * reach
        int moved = 0;
        Gesture gesture = Gesture::Rest;
    };
    static constexpr int kFingers = 3;

    void StartGesture(int id, Finger& f, bool primary);
    void StepFinger(int id, Finger& f);
    Vec2 RandomPoint();
    Vec2 RandomHeading();
    Vec2 Clamp(Vec2 p) const;
    float Range() const;  // the joystick's full deflection, pixels
    int Frames(float minSeconds, float maxSeconds);

    HeadlessPlatform& platform_;
    Random random_;
    Finger fingers_[kFingers];
    int maxFingers_ = 1;
};

}  // namespace wobble
