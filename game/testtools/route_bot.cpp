#include "game/testtools/route_bot.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/platform/headless_platform.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_element.h"
#include "game/core/game_manager.h"
#include "game/input/joystick_manager.h"
#include "game/player/player_controller.h"
#include "game/level/level_route.h"
#include "game/ui/pause_controller.h"
#include "game/ui/success_canvas_manager.h"

namespace wobble {

namespace {

constexpr int kStickFinger = 0;
// Seconds the success screen takes to show its buttons (payout, bar, fades).
constexpr double kSuccessWait = 4.0;
constexpr double kFailWait = 1.5;
constexpr double kMenuWait = 1.2;
constexpr double kFrame = 1.0 / 60.0;  // the jitter counts frames at 60 Hz
// A stopping walk: the deceleration it plans with (units/s^2; the jelly brakes
// harder than this by pushing back), the speed it cruises at and the speed
// that counts as at rest (units/s).
constexpr float kBrake = 4.0f;
constexpr float kCruise = 5.0f;
constexpr float kRestSpeed = 0.6f;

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

void RouteBot::SetJitter(std::uint64_t seed, int frames, float stickFraction) {
    random_.Seed(seed);
    jitterFrames_ = frames > 0 ? frames : 0;
    jitterStick_ = stickFraction > 0.0f ? stickFraction : 0.0f;
}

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
    watched_.reset();
    trackCount_ = 0;
    trackNext_ = 0;
    startOffset_ = jitterFrames_ > 0 ? random_.Range(-jitterFrames_, jitterFrames_ + 1) : 0;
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
    platform_.Move(kStickFinger, stickBase_ + Vec2{stick.x * stepScale_.x, stick.y * stepScale_.y} * (range * w));
}

void RouteBot::LiftStick() {
    platform_.Release(kStickFinger);
    stickDown_ = false;
}

void RouteBot::Track(const Vec3& position, double now) {
    trackPos_[trackNext_] = position;
    trackTime_[trackNext_] = now;
    trackNext_ = (trackNext_ + 1) % kTrack;
    if (trackCount_ < kTrack) ++trackCount_;
}

Vec3 RouteBot::SmoothVelocity() const {
    if (trackCount_ < 2) return {};
    const int newest = (trackNext_ + kTrack - 1) % kTrack;
    const int oldest = (trackNext_ + kTrack - trackCount_) % kTrack;
    const double dt = trackTime_[newest] - trackTime_[oldest];
    if (!(dt > 0.0)) return {};
    return (trackPos_[newest] - trackPos_[oldest]) * static_cast<float>(1.0 / dt);
}

void RouteBot::BeginStep(double now) {
    stepStart_ = now;
    walkDirection_ = 0;
    stepArrived_ = false;
    lateFrames_ = 0;
    watched_.reset();
    watchedOutside_ = false;
    stepOffset_ = 0;
    stepScale_ = {1.0f, 1.0f};
    if (jitterFrames_ > 0) stepOffset_ = random_.Range(-jitterFrames_, jitterFrames_ + 1);
    if (jitterStick_ > 0.0f) {
        stepScale_.x = random_.Range(1.0f - jitterStick_, 1.0f + jitterStick_);
        stepScale_.y = random_.Range(1.0f - jitterStick_, 1.0f + jitterStick_);
    }
    LevelRoute* route = Route();
    if (route == nullptr || step_ >= route->steps.size()) return;
    const RouteStep& s = route->steps[step_];
    watchedVelocity_ = {};
    if (PlayerController* player = PlayerController::instance.get()) holdX_ = player->transform().position().x;
    if ((s.action != "wait" && s.action != "ride") || s.object.empty()) return;
    // "Name/Child/..": the first object of that name, then down its children.
    std::size_t slash = s.object.find('/');
    GameObject* obj = world_.FindObject(s.object.substr(0, slash));
    if (obj != nullptr && slash != std::string::npos) {
        Transform* t = obj->transform().Find(s.object.substr(slash + 1));
        obj = t != nullptr ? &t->gameObject() : nullptr;
    }
    if (obj != nullptr) {
        watched_ = obj;
        watchedLast_ = obj->transform().position();
    }
}

bool RouteBot::Arrived(const RouteStep& s, float ahead) {
    if (s.action == "wait" && s.object.empty()) {
        // A wait for no piece: holding still for a while.
        return world_.time().preciseTime - stepStart_ + ahead >= s.seconds;
    }
    if (s.action == "wait" || s.action == "ride") {
        GameObject* obj = watched_.get();
        if (obj == nullptr) return false;
        Vec3 p = obj->transform().position();
        float dt = world_.time().deltaTime;
        // Pieces move in physics steps, not every frame: the speed is eased over a few frames.
        Vec3 v = dt > 0.0f ? (p - watchedLast_) * (1.0f / dt) : Vec3{};
        watchedVelocity_ = watchedVelocity_ + (v - watchedVelocity_) * 0.3f;
        watchedLast_ = p;
        p = p + watchedVelocity_ * ahead;
        bool inside = true;
        const float d[3] = {p.x - s.target.x, p.y - s.target.y, p.z - s.target.z};
        const float box[3] = {s.within.x, s.within.y, s.within.z};
        for (int i = 0; i < 3; ++i) {
            if (box[i] > 0.0f && std::fabs(d[i]) > box[i]) inside = false;
        }
        if (!inside) watchedOutside_ = true;
        return inside && (watchedOutside_ || !s.arrive);
    }
    PlayerController* player = PlayerController::instance.get();
    if (player == nullptr) return false;
    const Vec3 v = SmoothVelocity();
    Vec3 p = player->transform().position() + v * ahead;
    float dx = s.target.x - p.x;
    if (walkDirection_ == 0) walkDirection_ = dx >= 0.0f ? 1 : -1;
    if (s.stop) return std::fabs(dx) < s.tolerance && std::fabs(v.x) < kRestSpeed;
    // There once within reach of the point, or past it the way the walk goes.
    bool alongX = std::fabs(dx) < s.tolerance || dx * static_cast<float>(walkDirection_) < 0.0f;
    bool high = !s.checkY || p.y > s.target.y - s.tolerance;
    return alongX && high;
}

void RouteBot::GiveUp(const RouteStep& s, const Vec3& where) {
    stuck_ = true;
    if (s.action == "wait" || s.action == "ride") {
        stuckReason_ = "step " + std::to_string(step_) + " waited in vain for \"" + s.object + "\"";
    } else {
        stuckReason_ = "step " + std::to_string(step_) + " did not reach x " + std::to_string(s.target.x) +
                       " (player at " + std::to_string(where.x) + ", " + std::to_string(where.y) + ")";
    }
    if (stickDown_) LiftStick();
}

void RouteBot::TapEndScreen(bool success) {
    if (tapDown_) {
        Tap({});
        return;
    }
    if (success) {
        SuccessCanvasManager* scm = SuccessCanvasManager::instance.get();
        Button* buy = scm != nullptr ? scm->buyButton.get() : nullptr;
        if (buy != nullptr && buy->gameObject().activeInHierarchy() && buy->interactable && !scm->purchased()) {
            Tap("SuccessPanel/BuyButton");
            if (tapDown_) ++bought_;
            return;
        }
        Tap("SuccessPanel/ContinueButton");
        return;
    }
    Tap("FailPanel/RetryButton");
}

void RouteBot::Drive() {
    GameManager* gm = GameManager::instance.get();
    if (gm == nullptr) return;  // the entry scene
    if (gm != scene_.get()) ResetForScene(gm);
    const double now = world_.time().preciseTime;

    // Paused (the window or the page lost the focus): a player comes back and
    // taps resume. The game's time stood still, so the route goes on as it was.
    if (PauseController::IsPaused() || resumeDown_) {
        const bool tapped = tapped_;
        Tap(tapDown_ ? std::string() : std::string("Card/ResumeButton"));
        tapped_ = tapped;
        resumeDown_ = tapDown_;
        return;
    }

    if (phase_ == Phase::Menu) {
        if (gm->isLevelActive) {
            phase_ = Phase::Playing;
            playStart_ = now;
            step_ = 0;
            BeginStep(now);
            if (tapDown_) Tap({});
        } else if (now - phaseStart_ > kMenuWait + startOffset_ * kFrame && (!tapped_ || tapDown_)) {
            Tap("MainMenuPanel/StartArea");
        }
        return;
    }

    if (phase_ == Phase::Playing) {
        if (gm->hasEnded()) {
            phase_ = Phase::Ended;
            phaseStart_ = now;
            lastPlaySeconds_ = now - playStart_;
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
        Track(player->transform().position(), now);
        const RouteStep& s = route->steps[step_];
        const double elapsed = now - stepStart_;
        auto next = [&] {
            ++step_;
            BeginStep(now);
        };
        if (s.action == "hold" || s.action == "release") {
            if (s.action == "hold") {
                Steer(s.stick);
            } else if (stickDown_) {
                LiftStick();
            }
            if (elapsed >= s.seconds + stepOffset_ * kFrame) next();
            return;
        }
        // walk and wait: until there (a late player a few frames more, an
        // early one moves on when a few frames of the motion would get there).
        if (!stepArrived_) stepArrived_ = Arrived(s, stepOffset_ < 0 ? static_cast<float>(-stepOffset_ * kFrame) : 0.0f);
        if (stepArrived_ && lateFrames_ >= stepOffset_) {
            next();
            return;
        }
        if (stepArrived_) ++lateFrames_;
        if (elapsed > s.timeout) {
            GiveUp(s, player->transform().position());
            step_ = route->steps.size();
            return;
        }
        Vec3 p = player->transform().position();
        if (s.action == "wait") {
            if (s.stick.x != 0.0f || s.stick.y != 0.0f) {
                Steer(s.stick);
                return;
            }
            // Waiting with the stick free: keep the jelly where the wait began,
            // as a player steers against the roll while watching for the moment.
            const float dx = holdX_ - p.x;
            const float want = std::sqrt(2.0f * kBrake * std::fabs(dx)) * (dx >= 0.0f ? 1.0f : -1.0f);
            Steer({std::fabs(dx) < 0.1f ? 0.0f : mathf::Clamp(want - SmoothVelocity().x, -1.0f, 1.0f), 0.0f});
            return;
        }
        float dx = s.target.x - p.x;
        float x = 0.0f;
        if (s.action == "ride") {
            // Stay put on the moving piece: steer towards its spot, at its speed.
            GameObject* obj = watched_.get();
            if (obj == nullptr) {
                Steer(s.stick);
                return;
            }
            dx = obj->transform().position().x + s.offset - p.x;
            const float sign = dx >= 0.0f ? 1.0f : -1.0f;
            const float want = std::fmin(std::sqrt(2.0f * kBrake * std::fabs(dx)), kCruise) * sign;
            x = mathf::Clamp((want - (SmoothVelocity().x - watchedVelocity_.x)) * 1.0f, -1.0f, 1.0f);
        } else if (s.stop) {
            // The speed that still stops in the distance left, and the stick that gets there.
            const float sign = dx >= 0.0f ? 1.0f : -1.0f;
            const float want = std::sqrt(2.0f * kBrake * std::fabs(dx));
            // Far off: full push, as a player runs; near: the speed that still stops in time.
            const float v = SmoothVelocity().x;
            x = want >= kCruise ? sign : mathf::Clamp((want * sign - v) * 0.7f, -1.0f, 1.0f);
            // There: only take the speed off, gently, so the jelly settles instead of rocking.
            if (std::fabs(dx) < s.tolerance * 0.7f) x = mathf::Clamp(-0.3f * v, -0.5f, 0.5f);
            if (stepArrived_) x = 0.0f;
        } else {
            if (stepArrived_) dx = static_cast<float>(walkDirection_);  // late: keep on the way it went
            // Full push while far, easing off near the point so the jelly does not overshoot.
            x = mathf::Clamp(dx * 0.8f, -1.0f, 1.0f);
            if (std::fabs(x) < 0.35f) x = dx > 0 ? 0.35f : -0.35f;
        }
        Steer({x, s.stick.y});
        return;
    }

    // Ended: wait for the panel, then buy, continue or retry.
    bool success = gm->isLevelSuccessful;
    double wait = success ? kSuccessWait : kFailWait;
    if (now - phaseStart_ < wait) return;
    if (tapped_ && !tapDown_) return;  // one tap per end screen; the fader does the rest
    TapEndScreen(success);
}

}  // namespace wobble
