/*
 * Runs the ghost on two clocks. Level start takes the recorder's track, poses step 0 and raises
 * the fade target; each physics step then advances step_ and poses the object, while the late
 * update moves fade_ towards fadeTarget_ and writes the result into the materials. Level end and a
 * finished track lower just the target, so hiding goes through the same fade, and playing_ drops
 * once it reaches zero.
 */
#include "game/records/ghost_jelly.h"

#include <cmath>

#include "engine/core/fields/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/renderer_component.h"
#include "engine/render/shader.h"
#include "engine/softbody/softbody_actor.h"
#include "game/core/game_manager.h"
#include "game/core/game_preferences.h"
#include "game/player/player_controller.h"
#include "game/records/ghost_track.h"
#include "game/records/level_run_recorder.h"

namespace wobble {

WOBBLE_COMPONENT(GhostJelly) {
    t.Requires<GameManager>();
    t.Requires<LevelRunRecorder>();
    t.Field("look", &GhostJelly::look);
    t.Field("alpha", &GhostJelly::alpha);
    t.Field("depthOffset", &GhostJelly::depthOffset);
    t.Field("fadeSeconds", &GhostJelly::fadeSeconds);
    t.Field("finishHold", &GhostJelly::finishHold);
}

namespace {

const int kAlphaId = Shader::PropertyToID("_alpha");
constexpr float kRadiansToDegrees = 57.2957795f;

}  // namespace

void GhostJelly::OnCreate() {
    if (look) look->SetActive(false);
}

void GhostJelly::OnStart() {
    GameManager& gm = *GameManager::instance;
    gm.LevelStartedEvent.Subscribe(this, &GhostJelly::OnLevelStarted);
    gm.LevelEndedEvent.Subscribe(this, &GhostJelly::OnLevelEnded);
    if (look) {
        // Each renderer gets a private copy of its material to fade (made now,
        // so a frame of play only writes a value that is already there).
        for (RendererComponent* r : look->GetComponentsInChildren<RendererComponent>(true)) {
            Material* m = r->material();
            if (m == nullptr) continue;
            // Read before the line below zeroes it: ApplyFade multiplies by this base, so a base
            // read afterwards would keep the renderer invisible.
            const float base = m->GetFloat(kAlphaId);
            m->SetFloat(kAlphaId, 0.0f);
            renderers_.push_back({Ref<RendererComponent>(r), base});
        }
    }
}

void GhostJelly::OnLevelStarted() {
    LevelRunRecorder* recorder = LevelRunRecorder::instance.get();
    track_ = recorder != nullptr ? recorder->ghost() : nullptr;
    if (track_ == nullptr || !GamePreferences::Get(world(), PreferenceSwitch::Ghost)) {
        track_ = nullptr;
        return;
    }
    PlayerController* player = PlayerController::instance.get();
    SoftBodyActor* body = player != nullptr ? player->softbody.get() : nullptr;
    // A pose stores no z, so the depth is taken once here and Place reuses it for the whole run.
    planeZ_ = body != nullptr ? body->transform().position().z : transform().position().z;
    playing_ = true;
    step_ = 0;
    heldSeconds_ = 0.0f;
    fade_ = 0.0f;
    fadeTarget_ = 1.0f;
    // Posed before it is shown, with the fade at 0, so no old pose or full-strength ghost appears
    // first.
    Place(track_->At(0));
    if (look) look->SetActive(true);
    ApplyFade();
}

void GhostJelly::OnLevelEnded() { fadeTarget_ = 0.0f; }

void GhostJelly::Place(const GhostPose& pose) {
    transform().SetPosition({pose.x, pose.y, planeZ_ + depthOffset});
    transform().SetRotation(Quat::AngleAxis(pose.angle * kRadiansToDegrees, {0.0f, 0.0f, 1.0f}));
    transform().SetLocalScale({pose.width, pose.height, 1.0f});
}

void GhostJelly::OnPhysicsStep() {
    if (!playing_ || track_ == nullptr || !GameManager::IsLevelRunning()) return;
    // Step n shows the best run's body after n steps: where the player's body
    // will be once this step is solved, so the two are drawn in step.
    ++step_;
    Place(track_->At(step_));
}

void GhostJelly::OnLateUpdate() {
    if (!playing_) return;
    const float dt = world().time().deltaTime;
    // At() holds the last pose for later steps, so step_ may run on during the wait. The target
    // test stops the hold from counting once a fade-out has begun.
    if (track_ != nullptr && step_ >= track_->steps && fadeTarget_ > 0.0f) {
        heldSeconds_ += dt;
        if (heldSeconds_ >= finishHold) fadeTarget_ = 0.0f;
    }
    // The share of a full fade covered this frame: 0.07 s of a 0.35 s fade moves fade_ by 0.2. A
    // duration of 0 or less finishes in one frame, and the clamps below land exactly on the
    // target.
    const float rate = fadeSeconds > 0.0f ? dt / fadeSeconds : 1.0f;
    if (fade_ < fadeTarget_) fade_ = std::fmin(fade_ + rate, fadeTarget_);
    if (fade_ > fadeTarget_) fade_ = std::fmax(fade_ - rate, fadeTarget_);
    ApplyFade();
    if (fade_ <= 0.0f && fadeTarget_ <= 0.0f) {
        playing_ = false;
        if (look) look->SetActive(false);
    }
}

void GhostJelly::ApplyFade() {
    const float a = std::fmax(0.0f, std::fmin(alpha, 1.0f)) * fade_;
    for (const Faded& f : renderers_) {
        if (RendererComponent* r = f.renderer.get()) r->material()->SetFloat(kAlphaId, f.baseAlpha * a);
    }
}

}  // namespace wobble
