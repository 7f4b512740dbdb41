// RouteBot: plays the game headless the way a player would, through real
// fingers on the headless platform: taps the start area, holds a finger on the
// touch surface and moves it to steer along the level's LevelRoute, then taps
// continue on the success panel or retry on the fail panel. Call Drive()
// before every frame.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/ref.h"
#include "engine/math/vec2.h"

namespace wobble {

class World;
class HeadlessPlatform;
class GameManager;
class LevelRoute;

class RouteBot {
public:
    RouteBot(World& world, HeadlessPlatform& platform) : world_(world), platform_(platform) {}

    void Drive();

    int levelsWon() const { return won_; }
    int levelsLost() const { return lost_; }
    // Set when a walk step timed out: the route does not fit the level.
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
    std::size_t step_ = 0;
    int walkDirection_ = 0;  // +1 right, -1 left, 0 not yet known for this step
    bool stickDown_ = false;
    Vec2 stickBase_{};
    int tapFinger_ = 1;
    bool tapDown_ = false;
    bool tapped_ = false;
    int won_ = 0;
    int lost_ = 0;
    bool stuck_ = false;
    std::string stuckReason_;
};

}  // namespace wobble
