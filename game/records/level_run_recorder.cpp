#include "game/records/level_run_recorder.h"

#include <cmath>
#include <limits>

#include "engine/core/fields/component_registry.h"
#include "engine/scene_io/loaded_scene.h"
#include "engine/settings/settings_store.h"
#include "engine/softbody/softbody_actor.h"
#include "game/core/game_manager.h"
#include "game/player/player_controller.h"
#include "game/level/level_route.h"

namespace wobble {

WOBBLE_COMPONENT(LevelRunRecorder) { t.Requires<GameManager>(); }

void LevelRunRecorder::OnCreate() {
    MonoSingleton<LevelRunRecorder>::OnCreate();
    const int index = world().activeSceneIndex();
    levelId_ = LevelRecords::LevelIdOf(world(), index);
    const LoadedScene* loaded = world().Get<LoadedScene>();
    levelHash_ = loaded != nullptr && loaded->index == index ? loaded->fileHash : 0;
    SettingsStore& store = *world().Get<SettingsStore>();
    LevelRecords::KeepMergeRules(store, world());
    record_ = LevelRecords::Read(store, levelId_);
    // The ghost is shown only on the level it was played on: a changed level
    // file makes it a path through walls that are no longer where they were.
    const std::string key = LevelRecords::GhostKey(levelId_);
    if (store.HasKey(key)) {
        std::string error;
        const std::string text = store.GetString(key);
        hasGhost_ = GhostTrack::Parse(text, ghost_, error) && ghost_.levelHash == levelHash_ && !ghost_.poses.empty();
        if (!hasGhost_) {
            store.DeleteKey(key);
            ghost_ = GhostTrack();
        }
    }
    // Made once: a frame of play records into it without allocating.
    run_.reserve(GhostTrack::kMaxRecordedPoses);
}

void LevelRunRecorder::OnStart() {
    GameManager& gm = *GameManager::instance;
    gm.LevelStartedEvent.Subscribe(this, &LevelRunRecorder::OnLevelStarted);
    gm.LevelSuccessEvent.Subscribe(this, &LevelRunRecorder::OnLevelSuccess);
    if (PlayerController* player = PlayerController::instance.get()) {
        player->DamagedEvent.Subscribe(this, &LevelRunRecorder::OnDamaged);
        if (SoftBodyActor* body = player->softbody.get()) RestExtents(*body, restWidth_, restHeight_);
    }
    for (LevelRoute* route : world().FindComponents<LevelRoute>(true)) {
        if (route->clearTime > 0.0f && std::isfinite(route->clearTime)) par_ = route->clearTime;
        break;
    }
}

void LevelRunRecorder::OnLevelStarted() {
    running_ = true;
    hit_ = false;
    steps_ = 0;
    run_.clear();
    lastAngle_ = 0.0f;
}

void LevelRunRecorder::OnDamaged(int) {
    if (running_) hit_ = true;
}

bool LevelRunRecorder::SamplePlayer(GhostPose& pose) {
    PlayerController* player = PlayerController::instance.get();
    SoftBodyActor* body = player != nullptr ? player->softbody.get() : nullptr;
    if (body == nullptr) return false;
    pose = PoseOf(*body, restWidth_, restHeight_);
    // Turned on from the last pose the short way: a roll past half a turn
    // goes on counting instead of jumping back, so the ghost rolls with it.
    if (!run_.empty()) pose.angle = lastAngle_ + std::remainder(pose.angle - lastAngle_, 6.28318530718f);
    lastAngle_ = pose.angle;
    return true;
}

void LevelRunRecorder::OnPhysicsStep() {
    if (!running_ || !GameManager::IsLevelRunning()) return;
    // The pose the body has as this step begins: step n keeps where the body
    // was after n - 1 steps, so pose i is the body after i steps.
    GhostPose pose;
    if (run_.size() < GhostTrack::kMaxRecordedPoses && SamplePlayer(pose)) run_.push_back(pose);
    ++steps_;
}

void LevelRunRecorder::OnLevelSuccess() {
    if (!running_) return;
    running_ = false;
    // The finish itself: the body after the last step.
    GhostPose pose;
    if (run_.size() < GhostTrack::kMaxRecordedPoses && SamplePlayer(pose)) run_.push_back(pose);
    const float seconds = static_cast<float>(static_cast<double>(steps_) * static_cast<double>(world().time().fixedDeltaTime));
    SettingsStore& store = *world().Get<SettingsStore>();
    const LevelRecords::Update u = LevelRecords::Commit(store, levelId_, seconds, LevelRecords::MedalsFor(seconds, hit_, par_));
    // The ghost of the best run on this version of the level: a new best, or
    // the first win since the level changed (its old ghost was dropped).
    if ((u.newBest || !hasGhost_) && run_.size() > 1) {
        store.SetString(LevelRecords::GhostKey(levelId_), GhostTrack::Encode(run_.data(), run_.size(), levelHash_, seconds));
    }
    record_ = u.after;
    lastRun_.recorded = true;
    lastRun_.seconds = seconds;
    lastRun_.par = par_;
    lastRun_.runMedals = u.runMedals;
    lastRun_.allMedals = u.after.medals;
    lastRun_.newBest = u.newBest;
    lastRun_.hadBest = u.before.finished;
    lastRun_.previousBest = u.before.bestSeconds;
    lastRun_.bestSeconds = u.after.bestSeconds;
    RunRecordedEvent.Raise();
}

void LevelRunRecorder::RestExtents(const SoftBodyActor& body, float& width, float& height) {
    float minX = std::numeric_limits<float>::max(), maxX = -minX, minY = minX, maxY = -minX;
    for (const BlueprintParticle& p : body.blueprint().particles) {
        minX = std::fmin(minX, p.restPosition.x);
        maxX = std::fmax(maxX, p.restPosition.x);
        minY = std::fmin(minY, p.restPosition.y);
        maxY = std::fmax(maxY, p.restPosition.y);
    }
    width = maxX > minX ? maxX - minX : 1.0f;
    height = maxY > minY ? maxY - minY : 1.0f;
}

GhostPose LevelRunRecorder::PoseOf(const SoftBodyActor& body, float restWidth, float restHeight) {
    GhostPose pose;
    const Transform& t = body.transform();
    const Vec3 p = t.position();
    const Quat q = t.rotation();
    pose.x = p.x;
    pose.y = p.y;
    // The body turns about z only (a side-on level): the quaternion's angle.
    pose.angle = 2.0f * std::atan2(q.z, q.w);
    // Extents along the body's own axes, measured where the particles live
    // (the solver's space, in which the body's transform is local).
    const Vec3 centre = t.localPosition();
    const Quat inverse = t.localRotation().Conjugate();
    float minX = std::numeric_limits<float>::max(), maxX = -minX, minY = minX, maxY = -minX;
    const int n = body.particleCount();
    for (int i = 0; i < n; ++i) {
        const Vec3 local = inverse * (body.ParticlePosition(i) - centre);
        minX = std::fmin(minX, local.x);
        maxX = std::fmax(maxX, local.x);
        minY = std::fmin(minY, local.y);
        maxY = std::fmax(maxY, local.y);
    }
    if (n > 0 && restWidth > 0.0f && restHeight > 0.0f) {
        pose.width = (maxX - minX) / restWidth;
        pose.height = (maxY - minY) / restHeight;
    }
    return pose;
}

}  // namespace wobble
