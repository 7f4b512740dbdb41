/*
 * Answers GameManager's level events by switching virtual camera priorities and playing confetti,
 * and separately maps a 2D input onto the ground plane.
 */
#include "game/input/camera_manager.h"

#include "engine/core/fields/component_registry.h"
#include "game/core/game_manager.h"

namespace wobble {

WOBBLE_COMPONENT(CameraManager) {
    t.Field("mainCam", &CameraManager::mainCam);
    t.Field("gameCam", &CameraManager::gameCam);
    t.Field("startCam", &CameraManager::startCam);
    t.Field("confetti", &CameraManager::confetti);
    t.Requires<GameManager>();
}

void CameraManager::OnStart() {
    GameManager& gm = *GameManager::instance;
    gm.LevelSuccessEvent.Subscribe(this, &CameraManager::OnLevelSuccess);
    gm.LevelStartedEvent.Subscribe(this, &CameraManager::OnLevelStart);
}

void CameraManager::OnLevelSuccess() {
    if (ParticleEffect* c = confetti.get()) c->Play(true);
}

void CameraManager::OnLevelStart() {
    if (VirtualCamera* s = startCam.get()) s->priority = kOffPriority;
    if (VirtualCamera* g = gameCam.get()) g->priority = kGamePriority;
}

Vec3 CameraManager::ConvertToCameraRelativeInput(Vec2 input) const {
    const Camera* cam = mainCam.get();
    // Without a rendering camera the result is zero, the same as no input.
    if (cam == nullptr) return {};
    auto flat = [](Vec3 v) {
        v.y = 0.0f;
        // Normalising a vector of length 1e-5 or less gives zero.
        return v.Normalized();
    };
    // Flattening before normalising keeps the camera's pitch from shortening the move: forward (0,
    // -0.6, 0.8) becomes (0, 0, 1). Looking straight down, forward flattens to zero and only the
    // sideways part of the input is left.
    Vec3 f = flat(cam->transform().forward());
    Vec3 r = flat(cam->transform().right());
    return f * input.y + r * input.x;
}

}  // namespace wobble
