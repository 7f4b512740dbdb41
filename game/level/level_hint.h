// LevelHint: a short prompt for a player's first meeting with a level piece
// (a jump pad, a tube, a sticky wall), placed at the piece. Its panel fades in
// when the player comes within `showDistance` of this object during play, and
// fades out for good once the player is `passDistance` beyond it to the right
// or has gone `hideDistance` away: a hint is shown once, where it is needed.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace wobble {

class PanelGroup;

class LevelHint : public Component {
public:
    // --- authored ---
    Ref<PanelGroup> hintCanvas;
    float showDistance = 3.0f;   // world units
    float passDistance = 1.5f;   // world units to the right of this object
    float hideDistance = 8.0f;   // world units

    void OnStart() override;
    void OnUpdate() override;

    enum class State { Waiting, Shown, Done };
    State state() const { return state_; }

    static constexpr float kFadeInSeconds = 0.5f;
    static constexpr float kFadeOutSeconds = 1.0f;

private:
    void Fade(float alpha, float seconds);
    State state_ = State::Waiting;
};

}  // namespace wobble
