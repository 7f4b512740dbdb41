// The tweening facility: animates positions, rotations, scales, alphas,
// colours, fill amounts and plain values over time with easing curves. The
// frame loop advances frame tweens once per frame and physics tweens once per
// physics step.
#pragma once

namespace wobble {

class World;

enum class TweenUpdate { Frame, Physics };

class TweenSystem {
public:
    // Advances every live tween of the given kind by dt seconds.
    void Step(TweenUpdate which, float dt);
};

}  // namespace wobble
