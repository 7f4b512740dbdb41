// Frame and physics clocks. Frame code reads deltaTime (scaled), physics code
// fixedDeltaTime; `time` is scaled game time since start, frozen at timeScale 0.
#pragma once

#include <cstdint>

namespace wobble {

struct Time {
    float deltaTime = 0.0f;           // scaled seconds of this frame
    float unscaledDeltaTime = 0.0f;   // wall seconds of this frame
    float fixedDeltaTime = 0.02f;     // seconds per physics step
    float timeScale = 1.0f;
    float time = 0.0f;                // scaled seconds since start, at the start of this frame
    float fixedTime = 0.0f;           // scaled seconds since start, at the current physics step
    double unscaledTime = 0.0;        // wall seconds since start
    std::int64_t frameCount = 0;
    std::int64_t physicsStepCount = 0;
    int maxPhysicsStepsPerFrame = 8;  // a slow frame catches up by at most this many steps
    bool inPhysicsStep = false;
    // How far this frame has come past the latest physics step, in steps
    // (0..1). Drawing shows every pose that physics moves this far between its
    // state before that step and its state after it, so motion reads smooth at
    // any frame rate; game logic never reads the drawn pose.
    float stepFraction = 0.0f;

    // The delta of the phase that is running: the fixed step inside physics, else the frame's.
    float PhaseDelta() const { return inPhysicsStep ? fixedDeltaTime : deltaTime; }
    // The game time of the phase that is running.
    float PhaseTime() const { return inPhysicsStep ? fixedTime : time; }

    double preciseTime = 0.0;       // `time` kept in double so long runs do not drift
    double preciseFixedTime = 0.0;
    double physicsAccumulator = 0.0;
};

}  // namespace wobble
