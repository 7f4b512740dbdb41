// EditorClock: the editor's control of game time. Paused, frames still run
// (drawing, gizmos, the inspector) with no time passing; a single step
// advances exactly one physics step; the time scale (0.1x to 2x) plays the
// game slower or faster. It only chooses the delta handed to Engine::RunFrame,
// so the game's own time scale keeps working underneath.
#pragma once

namespace wobble {

struct Time;

class EditorClock {
public:
    static constexpr float kMinScale = 0.1f;
    static constexpr float kMaxScale = 2.0f;

    bool paused() const { return paused_; }
    void SetPaused(bool on) { paused_ = on; }
    void TogglePause() { paused_ = !paused_; }
    // While paused: the next frame advances one physics step.
    void RequestStep() { stepRequested_ = true; }

    float timeScale() const { return scale_; }
    void SetTimeScale(float s);

    // The delta for the next RunFrame, given the wall-clock length of the frame
    // and the world's clocks (for the step's exact length).
    float FrameDelta(float wallSeconds, const Time& time);

private:
    bool paused_ = false;
    bool stepRequested_ = false;
    float scale_ = 1.0f;
};

}  // namespace wobble
