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

// An element by name, or by "Parent/Name" where names repeat across panels.
UiElement* FindElement(World& world, const std::string& path) {
    std::size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string parent = slash == std::string::npos ? std::string() : path.substr(0, slash);
    for (UiElement* e : world.FindComponents<UiElement>()) {
        if (e->gameObject().name != name) continue;
        Transform* p = e->transform().parent();
        if (parent.empty() || (p != nullptr && p->gameObject().name == parent)) return e;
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
    walkDirection_ = 0;
    tapped_ = false;
    route_.reset();
    routeLooked_ = false;
    if (stickDown_) LiftStick();
}

LevelRoute* RouteBot::Route() {
    if (!routeLooked_) {
        routeLooked_ = true;
        // The last route in hierarchy order, as a level holds one.
        for (LevelRoute* r : world_.FindComponents<LevelRoute>()) route_ = r;
    }
    return route_.get();
}

void RouteBot::Tap(const std::string& elementPath) {
    if (tapDown_) {
        platform_.Release(tapFinger_);
        tapDown_ = false;
        return;
    }
    UiElement* e = FindElement(world_, elementPath);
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
    if (gm != scene_.get()) ResetForScene(gm);
    const double now = world_.time().preciseTime;

    if (phase_ == Phase::Menu) {
        if (gm->isLevelActive) {
            phase_ = Phase::Playing;
            stepStart_ = now;
            if (tapDown_) Tap({});
        } else if (now - phaseStart_ > kMenuWait && (!tapped_ || tapDown_)) {
            Tap("MainMenuPanel/StartArea");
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
        LevelRoute* route = Route();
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
            walkDirection_ = 0;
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
            if (walkDirection_ == 0) walkDirection_ = dx >= 0.0f ? 1 : -1;
            // There once within reach of the point, or past it the way the walk goes.
            bool alongX = std::fabs(dx) < s.tolerance || dx * static_cast<float>(walkDirection_) < 0.0f;
            bool high = !s.checkY || p.y > s.target.y - s.tolerance;
            if (alongX && high) {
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
    Tap(success ? "SuccessPanel/ContinueButton" : "FailPanel/RetryButton");
}

}  // namespace wobble
