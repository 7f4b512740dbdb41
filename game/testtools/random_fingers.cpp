#include "game/testtools/random_fingers.h"

#include <cmath>

#include "engine/platform/headless_platform.h"
#include "game/input/joystick_manager.h"

namespace wobble {

namespace {

constexpr float kFrameRate = 60.0f;
// Pulls are measured in the joystick's range (a fraction of the screen width)
// and go up to a bit past it, so full deflection and the clamp beyond it both happen.
constexpr float kDefaultStickRange = 0.25f;
constexpr float kMaxPull = 1.6f;
// Presses stay below the top band, where the retry button sits: a run is
// meant to play the level, not restart it.
constexpr float kTopBand = 0.8f;

}  // namespace

RandomFingers::RandomFingers(HeadlessPlatform& platform, std::uint64_t seed) : platform_(platform), random_(seed) {
    maxFingers_ = random_.Range(1, kFingers + 1);
    // The first press comes after the start screen has faded in.
    fingers_[0].framesLeft = Frames(0.8f, 1.6f);
    for (int i = 1; i < kFingers; ++i) fingers_[i].framesLeft = Frames(1.0f, 4.0f);
}

int RandomFingers::Frames(float minSeconds, float maxSeconds) {
    int n = static_cast<int>(std::lround(random_.Range(minSeconds, maxSeconds) * kFrameRate));
    return n < 1 ? 1 : n;
}

Vec2 RandomFingers::RandomPoint() {
    auto w = static_cast<float>(platform_.screenWidth());
    auto h = static_cast<float>(platform_.screenHeight());
    return {random_.Range(0.05f, 0.95f) * w, random_.Range(0.05f, kTopBand) * h};
}

Vec2 RandomFingers::RandomHeading() {
    // Half the time one of the eight stick directions a player aims for, else any angle.
    float angle = random_.Range(0, 1) == 0 ? static_cast<float>(random_.Range(0, 8)) * 0.7853982f
                                           : random_.Range(0.0f, 6.2831853f);
    return {std::cos(angle), std::sin(angle)};
}

float RandomFingers::Range() const {
    JoystickManager* joystick = JoystickManager::instance.get();
    float r = joystick != nullptr ? joystick->stickRange : kDefaultStickRange;
    return (r > 0.0f ? r : kDefaultStickRange) * static_cast<float>(platform_.screenWidth());
}

Vec2 RandomFingers::Clamp(Vec2 p) const {
    auto w = static_cast<float>(platform_.screenWidth());
    auto h = static_cast<float>(platform_.screenHeight());
    return {std::fmin(std::fmax(p.x, 0.0f), w - 1.0f), std::fmin(std::fmax(p.y, 0.0f), h - 1.0f)};
}

void RandomFingers::StartGesture(int id, Finger& f, bool primary) {
    const float range = Range();
    int roll = random_.Range(0, 100);
    // The first finger plays; the others mostly rest and now and then join in.
    if (primary) {
        f.gesture = roll < 12 ? Gesture::Rest
                    : roll < 20 ? Gesture::Tap
                    : roll < 44 ? Gesture::Hold
                    : roll < 62 ? Gesture::Drag
                    : roll < 75 ? Gesture::Flick
                    : roll < 85 ? Gesture::Run
                    : roll < 94 ? Gesture::LongHold
                                : Gesture::Sweep;
    } else {
        f.gesture = roll < 60 ? Gesture::Rest : roll < 75 ? Gesture::Tap : Gesture::Hold;
    }
    f.moved = 0;
    f.drift = 0.0f;
    f.heading = RandomHeading();
    switch (f.gesture) {
        case Gesture::Rest:
            f.framesLeft = primary ? Frames(0.05f, 1.2f) : Frames(0.5f, 4.0f);
            return;
        case Gesture::Tap:
            f.framesLeft = 1;
            f.moveFrames = 1;
            f.reach = 0.0f;
            break;
        case Gesture::Hold:
            f.framesLeft = Frames(0.2f, 3.0f);
            f.moveFrames = random_.Range(1, 11);
            f.reach = random_.Range(0.05f, kMaxPull) * range;
            break;
        case Gesture::Drag:
            f.framesLeft = Frames(0.5f, 4.0f);
            f.moveFrames = 1;
            f.reach = random_.Range(0.0f, kMaxPull) * range;
            break;
        case Gesture::Run: {
            // Mostly onwards (right), within a few tens of degrees of level, sometimes up a little.
            float angle = random_.Range(-0.5f, 0.5f) + (random_.Range(0, 10) < 7 ? 0.0f : 3.1415927f);
            f.heading = {std::cos(angle), std::sin(angle)};
            f.framesLeft = Frames(3.0f, 8.0f);
            f.moveFrames = random_.Range(1, 11);
            f.reach = random_.Range(0.6f, kMaxPull) * range;
            break;
        }
        case Gesture::Flick:
            f.moveFrames = random_.Range(2, 7);
            f.framesLeft = f.moveFrames + random_.Range(0, 3);
            f.reach = random_.Range(0.3f, kMaxPull) * range;
            break;
        case Gesture::LongHold: {
            // One stick leant on for a long time: half the time one of the four
            // diagonals, else any direction drifting a few degrees a second.
            if (random_.Range(0, 2) == 0) {
                const float angle = (static_cast<float>(random_.Range(0, 4)) + 0.5f) * 1.5707964f;
                f.heading = {std::cos(angle), std::sin(angle)};
            } else {
                f.drift = random_.Range(-0.0015f, 0.0015f);
            }
            f.framesLeft = Frames(5.0f, 15.0f);
            f.moveFrames = random_.Range(1, 11);
            f.reach = random_.Range(0.4f, kMaxPull) * range;
            break;
        }
        case Gesture::Sweep:
            // Side to side and back, a little up or down, a sweep every half to one and a half seconds.
            f.heading = {1.0f, random_.Range(-0.4f, 0.4f)};
            f.framesLeft = Frames(2.0f, 8.0f);
            f.moveFrames = Frames(0.25f, 0.75f);
            f.reach = random_.Range(0.5f, kMaxPull) * range;
            break;
    }
    f.base = RandomPoint();
    f.at = f.base;
    f.down = true;
    platform_.Press(id, f.base);
}

void RandomFingers::StepFinger(int id, Finger& f) {
    if (f.framesLeft > 0) {
        --f.framesLeft;
        if (f.down) {
            const float range = Range();
            ++f.moved;
            float along = f.moveFrames > 0 ? std::fmin(1.0f, static_cast<float>(f.moved) / static_cast<float>(f.moveFrames)) : 1.0f;
            if (f.gesture == Gesture::Drag) {
                // A wandering finger: its direction and pull drift a little every frame.
                float turn = random_.Range(-0.3f, 0.3f);
                float c = std::cos(turn), s = std::sin(turn);
                f.heading = {f.heading.x * c - f.heading.y * s, f.heading.x * s + f.heading.y * c};
                f.reach = std::fmin(std::fmax(f.reach + random_.Range(-0.05f, 0.05f) * range, 0.0f), kMaxPull * range);
            } else if (f.drift != 0.0f) {
                const float c = std::cos(f.drift), s = std::sin(f.drift);
                f.heading = {f.heading.x * c - f.heading.y * s, f.heading.x * s + f.heading.y * c};
            }
            Vec2 to;
            if (f.gesture == Gesture::Sweep) {
                // Out to one side, across to the other and back, over and over.
                const float phase = static_cast<float>(f.moved) / static_cast<float>(f.moveFrames) * 1.5707964f;
                to = Clamp(f.base + f.heading * (f.reach * std::sin(phase)));
            } else {
                to = Clamp(f.base + f.heading * (f.reach * along));
            }
            if (to.x != f.at.x || to.y != f.at.y) {
                f.at = to;
                platform_.Move(id, to);
            }
        }
        if (f.framesLeft > 0) return;
    }
    if (f.down) {
        // Every gesture ends with the finger lifted and at least a frame's rest.
        platform_.Release(id);
        f.down = false;
        f.gesture = Gesture::Rest;
        f.framesLeft = 1;
        return;
    }
    StartGesture(id, f, id == 0);
}

void RandomFingers::Drive() {
    for (int id = 0; id < maxFingers_; ++id) StepFinger(id, fingers_[id]);
}

void RandomFingers::ReleaseAll() {
    for (int id = 0; id < kFingers; ++id) {
        Finger& f = fingers_[id];
        if (!f.down) continue;
        platform_.Release(id);
        f.down = false;
        f.gesture = Gesture::Rest;
        f.framesLeft = 1;
    }
}

}  // namespace wobble
