#include "game/testtools/route_bot.h"

#include <cmath>

#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/platform/headless_platform.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_element.h"
#include "game/core/game_manager.h"
#include "game/input/joystick_manager.h"
#include "game/player/player_controller.h"
#include "game/testtools/level_route.h"

namespace wobble {

namespace {

constexpr int kStickFinger = 0;
// Seconds the success screen takes to show its buttons (payout, bar, fades).
constexpr double kSuccessWait = 4.0;
constexpr double kFailWait = 1.5;
constexpr double kMenuWait = 1.2;

UiElement* FindElement(World& world, const char* name) {
    for (UiElement* e : world.FindComponents<UiElement>()) {
        if (e->gameObject().name == name) return e;
    }
    return nullptr;
}

}  // namespace

void RouteBot::ResetForScene(GameManager* gm) {
    scene_ = gm;
    phase_ = Phase::Menu;
    phaseStart_ = world_.time().preciseTime;
    step_ = 0;
    stepStart_ = phaseStart_;
    tapped_ = false;
    if (stickDown_) LiftStick();
}

void RouteBot::Tap(const char* elementName) {
    if (tapDown_) {
        platform_.Release(tapFinger_);
        tapDown_ = false;
        return;
    }
    UiElement* e = FindElement(world_, elementName);
    if (e == nullptr) return;
    Vec3 c[4];
    e->GetScreenCorners(c);
    Vec2 centre{(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
    platform_.Press(tapFinger_, centre);
    tapDown_ = true;
    tapped_ = true;
}

void RouteBot::Steer(Vec2 stick) {
    // The finger's offset from where it went down is the stick, in units of
    // the joystick's range (a fraction of the screen width).
    float range = 0.25f;
    if (JoystickManager* j = JoystickManager::instance.get()) range = j->stickRange;
    float w = static_cast<float>(platform_.screenWidth());
    if (!stickDown_) {
        stickBase_ = {w * 0.5f, static_cast<float>(platform_.screenHeight()) * 0.3f};
        platform_.Press(kStickFinger, stickBase_);
        stickDown_ = true;
        return;
    }
    platform_.Move(kStickFinger, stickBase_ + stick * (range * w));
}

void RouteBot::LiftStick() {
    platform_.Release(kStickFinger);
    stickDown_ = false;
}

void RouteBot::Drive() {
    GameManager* gm = GameManager::instance.get();
    if (gm == nullptr) return;  // the entry scene
    if (gm != scene_) ResetForScene(gm);
    const double now = world_.time().preciseTime;

    if (phase_ == Phase::Menu) {
        if (gm->isLevelActive) {
            phase_ = Phase::Playing;
            stepStart_ = now;
            if (tapDown_) Tap(nullptr);
        } else if (now - phaseStart_ > kMenuWait && (!tapped_ || tapDown_)) {
            Tap("StartArea");
        }
        return;
    }

    if (phase_ == Phase::Playing) {
        if (gm->hasEnded()) {
            phase_ = Phase::Ended;
            phaseStart_ = now;
            tapped_ = false;
            if (gm->isLevelSuccessful) {
                ++won_;
            } else {
                ++lost_;
            }
            if (stickDown_) LiftStick();
            return;
        }
        LevelRoute* route = nullptr;
        for (LevelRoute* r : world_.FindComponents<LevelRoute>()) route = r;
        PlayerController* player = PlayerController::instance.get();
        if (route == nullptr || player == nullptr || step_ >= route->steps.size()) {
            if (stickDown_) LiftStick();
            return;
        }
        const RouteStep& s = route->steps[step_];
        double elapsed = now - stepStart_;
        auto next = [&] {
            ++step_;
            stepStart_ = now;
        };
        if (s.action == "hold") {
            Steer(s.stick);
            if (elapsed >= s.seconds) next();
        } else if (s.action == "release") {
            if (stickDown_) LiftStick();
            if (elapsed >= s.seconds) next();
        } else {
            Vec3 p = player->transform().position();
            float dx = s.target.x - p.x;
            bool there = std::fabs(dx) < s.tolerance && (!s.checkY || std::fabs(s.target.y - p.y) < s.tolerance);
            if (there) {
                next();
                return;
            }
            if (elapsed > s.timeout) {
                stuck_ = true;
                stuckReason_ = "step " + std::to_string(step_) + " did not reach x " + std::to_string(s.target.x) +
                               " (player at " + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
                if (stickDown_) LiftStick();
                step_ = route->steps.size();
                return;
            }
            // Full push while far, easing off near the point so the jelly does not overshoot.
            float x = mathf::Clamp(dx * 0.8f, -1.0f, 1.0f);
            if (std::fabs(x) < 0.35f) x = dx > 0 ? 0.35f : -0.35f;
            Steer({x, s.stick.y});
        }
        return;
    }

    // Ended: wait for the panel, then continue or retry.
    bool success = gm->isLevelSuccessful;
    double wait = success ? kSuccessWait : kFailWait;
    if (now - phaseStart_ < wait) return;
    if (tapped_ && !tapDown_) return;  // one tap per end screen; the fader does the rest
    Tap(success ? "ContinueButton" : "RetryButton");
}

}  // namespace wobble
