// RouteBot: plays the game headless the way a player would, through real
// fingers on the headless platform: taps the start area, holds a finger on the
// touch surface and moves it to steer along the level's LevelRoute, then on
// the success panel buys the next skin when the buy button offers it and
// taps continue otherwise, or taps retry on the fail panel. Should the game
// pause (the window or the page lost the focus), it taps resume and plays on
// where it stood. Call Drive()
// before every frame.
//
// With SetJitter the bot plays like a less exact player: every route action
// starts up to `frames` frames early or late and every stick value is off by
// up to `stickFraction` of itself, drawn from a seed (the same seed, the same
// play). Routes that only win on the exact frame fail under it.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/ref.h"
#include "engine/math/random.h"
#include "engine/math/vec2.h"
#include "engine/math/vec3.h"

namespace wobble {

class World;
class HeadlessPlatform;
class GameManager;
class GameObject;
class LevelRoute;
struct RouteStep;

class RouteBot {
public:
    RouteBot(World& world, HeadlessPlatform& platform) : world_(world), platform_(platform) {}

    void Drive();

    void SetJitter(std::uint64_t seed, int frames, float stickFraction);

    int levelsWon() const { return won_; }
    int levelsLost() const { return lost_; }
    int skinsBought() const { return bought_; }
    // Seconds from the start of the last level played to its end.
    double lastPlaySeconds() const { return lastPlaySeconds_; }
    // Set when a walk or wait step timed out: the route does not fit the level.
    bool stuck() const { return stuck_; }
    const std::string& stuckReason() const { return stuckReason_; }

private:
    enum class Phase { Menu, Playing, Ended };
    void ResetForScene(GameManager* gm);
    void Tap(const std::string& elementPath);
    void Steer(Vec2 stick);
    void LiftStick();
    // The scene's route, looked up once per scene: a frame of play allocates nothing.
    LevelRoute* Route();
    void BeginStep(double now);
    // Whether a walk or wait step has got where it was going; `ahead` seconds
    // of the current motion are added first (a player who moves on early).
    bool Arrived(const RouteStep& s, float ahead);
    void GiveUp(const RouteStep& s, const Vec3& where);
    // The end screen's tap: buy when the offer stands, continue otherwise.
    void TapEndScreen(bool success);
    // The jelly's velocity over the last few frames, as an eye sees it: the
    // body wobbles, so one physics step's measure swings about.
    Vec3 SmoothVelocity() const;
    void Track(const Vec3& position, double now);

    World& world_;
    HeadlessPlatform& platform_;
    // The GameManager of the scene being played. A Ref, not an address: the
    // next scene's manager may be built where the last one was freed.
    Ref<GameManager> scene_;
    Ref<LevelRoute> route_;
    bool routeLooked_ = false;
    Phase phase_ = Phase::Menu;
    double phaseStart_ = 0.0;
    double stepStart_ = 0.0;
    double playStart_ = 0.0;
    double lastPlaySeconds_ = 0.0;
    std::size_t step_ = 0;
    int walkDirection_ = 0;  // +1 right, -1 left, 0 not yet known for this step
    // The watched object of a wait step, where it was a frame ago, and whether
    // it has been seen away from its place.
    Ref<GameObject> watched_;
    Vec3 watchedLast_{};
    Vec3 watchedVelocity_{};
    bool watchedOutside_ = false;
    float holdX_ = 0.0f;        // where a wait keeps the jelly, world x
    bool stepArrived_ = false;  // a late step goes on for a few frames after it got there
    int lateFrames_ = 0;
    static constexpr int kTrack = 8;
    Vec3 trackPos_[kTrack]{};
    double trackTime_[kTrack]{};
    int trackCount_ = 0;
    int trackNext_ = 0;
    bool stickDown_ = false;
    Vec2 stickBase_{};
    int tapFinger_ = 1;
    bool tapDown_ = false;
    bool tapped_ = false;
    bool resumeDown_ = false;  // pressing the pause menu's resume
    int won_ = 0;
    int lost_ = 0;
    int bought_ = 0;
    bool stuck_ = false;
    std::string stuckReason_;

    // Jitter: off unless SetJitter; each step draws its own offset and stick scale.
    Random random_;
    int jitterFrames_ = 0;
    float jitterStick_ = 0.0f;
    int stepOffset_ = 0;    // frames: negative early, positive late
    Vec2 stepScale_{1.0f, 1.0f};
    int startOffset_ = 0;   // frames added to the wait before the start tap
};

}  // namespace wobble
