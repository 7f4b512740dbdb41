#include "game/player/player_feel.h"

#include <cmath>

#include "engine/core/fields/component_registry.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/softbody/softbody_contact.h"
#include "engine/softbody/softbody_solver.h"
#include "game/core/feedback.h"
#include "game/core/game_manager.h"
#include "game/input/camera_shake.h"
#include "game/input/joystick_manager.h"
#include "game/player/player_controller.h"

namespace wobble {

WOBBLE_COMPONENT(PlayerFeel) {
    t.Requires<PlayerController>();
    t.Field("landSound", &PlayerFeel::landSound);
    t.Field("stretchSound", &PlayerFeel::stretchSound);
    t.Field("squashSound", &PlayerFeel::squashSound);
    t.Field("hitSound", &PlayerFeel::hitSound);
    t.Field("deathSound", &PlayerFeel::deathSound);
    t.Field("minLandSpeed", &PlayerFeel::minLandSpeed);
    t.Field("fullLandSpeed", &PlayerFeel::fullLandSpeed);
    t.Field("bigFallSpeed", &PlayerFeel::bigFallSpeed);
    t.Field("stickThreshold", &PlayerFeel::stickThreshold);
    t.Field("hitShake", &PlayerFeel::hitShake);
    t.Field("thumpShake", &PlayerFeel::thumpShake);
    t.Field("landOnArrival", &PlayerFeel::landOnArrival);
}

namespace {

// Steps in the air before touching down again counts as a landing: the body
// skips along the ground while it rolls, and those are no landings.
constexpr int kMinAirSteps = 4;
// Only contacts from below are ground: a wall is no landing.
constexpr float kGroundNormalY = 0.5f;
// Seconds between two stretch or squash sounds, however the stick is waggled.
constexpr double kStickSoundGap = 0.3;
// The softest landing that is heard, as a share of the cue's volume.
constexpr float kArrivalLoudness = 0.25f;

}  // namespace

void PlayerFeel::OnStart() {
    PlayerController* player = GetComponent<PlayerController>();
    if (player != nullptr) {
        player->DamagedEvent.Subscribe(this, &PlayerFeel::OnDamaged);
        if (SoftBodySolver* s = player->solver()) {
            s->CollisionEvent.Subscribe(this, &PlayerFeel::OnContacts);
            solver_ = s;
        }
    }
    // The level's camera shake, looked up once.
    for (CameraShake* c : world().FindComponents<CameraShake>()) {
        shake_ = c;
        break;
    }
}

void PlayerFeel::OnDestroy() {
    if (SoftBodySolver* s = solver_.get()) s->CollisionEvent.Unsubscribe(this, &PlayerFeel::OnContacts);
    solver_.reset();
}

void PlayerFeel::OnContacts(SoftBodySolver&, const SoftBodyContactReport& report) {
    const float dt = world().time().fixedDeltaTime;
    const float y = transform().position().y;
    float vy = haveLastY_ && dt > 0.0f ? (y - lastY_) / dt : 0.0f;
    lastY_ = y;
    haveLastY_ = true;

    bool ground = false;
    for (const SoftBodyContact& c : report) {
        if (c.distance < 0.001f && c.normal.y > kGroundNormalY) {
            ground = true;
            break;
        }
    }
    if (!ground) {
        ++airSteps_;
        fallSpeed_ = std::fmax(fallSpeed_, -vy);
        touching_ = false;
        return;
    }
    if (!arrived_) {
        // The first touch of the scene: the jelly settles onto the stage with a soft squish.
        arrived_ = true;
        if (landOnArrival) Feedback::Sound(world(), landSound, kArrivalLoudness);
    } else if (!touching_ && airSteps_ >= kMinAirSteps && fallSpeed_ >= minLandSpeed) {
        float span = std::fmax(fullLandSpeed - minLandSpeed, 0.01f);
        float loudness = std::fmin(1.0f, kArrivalLoudness + (1.0f - kArrivalLoudness) * (fallSpeed_ - minLandSpeed) / span);
        Feedback::Sound(world(), landSound, loudness);
        if (fallSpeed_ >= bigFallSpeed) ShakeCamera(thumpShake, 0.3f);
    }
    touching_ = true;
    airSteps_ = 0;
    fallSpeed_ = 0.0f;
}

void PlayerFeel::OnUpdate() {
    GameManager* gm = GameManager::instance.get();
    PlayerController* player = PlayerController::instance.get();
    JoystickManager* joystick = JoystickManager::instance.get();
    if (gm == nullptr || !gm->isLevelActive || player == nullptr || joystick == nullptr) return;
    if (player->controlType == ControlType::None) return;
    const float y = joystick->screenDelta.y;
    int side = y > stickThreshold ? 1 : (y < -stickThreshold ? -1 : 0);
    // Back near the middle re-arms both; holding a side sounds once.
    if (std::fabs(y) < stickThreshold * 0.5f) stickSide_ = 0;
    if (side == 0 || side == stickSide_) return;
    stickSide_ = side;
    const double now = world().time().preciseTime;
    if (now - lastStickSound_ < kStickSoundGap) return;
    lastStickSound_ = now;
    Feedback::Sound(world(), side > 0 ? stretchSound : squashSound);
}

void PlayerFeel::OnDamaged(int healthLeft) {
    if (healthLeft > 0) {
        Feedback::Sound(world(), hitSound);
        ShakeCamera(hitShake, 0.25f);
    } else {
        Feedback::Sound(world(), deathSound);
        ShakeCamera(hitShake * 1.6f, 0.45f);
    }
}

void PlayerFeel::ShakeCamera(float amplitude, float duration) {
    if (CameraShake* c = shake_.get()) c->Shake(amplitude, duration);
}

}  // namespace wobble
