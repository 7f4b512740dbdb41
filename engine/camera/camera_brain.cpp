/*
 * Chooses one virtual camera per frame and writes its pose and field of view onto the rendering
 * camera, easing between the two when the choice changes. Update refreshes the live list, picks by
 * priority and then by the number each camera got on becoming live, starts or advances a blend,
 * and applies the result last. Cameras reach the lists through Track, and gone ones are pruned
 * before the lists are walked.
 */
#include "engine/camera/camera_brain.h"

#include "engine/camera/camera.h"
#include "engine/camera/virtual_camera.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"

namespace wobble {

namespace {

// The search for a world whose cameras were not announced to this brain
// (a bare world in a test, with the brain not provided to it).
void Collect(GameObject& o, std::vector<VirtualCamera*>& out) {
    if (!o.activeInHierarchy()) return;
    for (const auto& c : o.components()) {
        if (auto* v = dynamic_cast<VirtualCamera*>(c.get()); v != nullptr && v->IsLive()) out.push_back(v);
    }
    for (Transform* child : o.transform().children()) Collect(child->gameObject(), out);
}

// Drops the references whose cameras are gone, keeping the order.
template <class T>
void Prune(std::vector<Ref<T>>& refs) {
    // keep never passes i, so compacting in place overwrites only entries already visited.
    std::size_t keep = 0;
    for (std::size_t i = 0; i < refs.size(); ++i) {
        if (refs[i]) refs[keep++] = refs[i];
    }
    refs.resize(keep);
}

}  // namespace

float CameraBrain::blendProgress() const {
    if (!blending_ || blendDuration_ <= 0.0f) return 1.0f;
    return mathf::Clamp01(blendElapsed_ / blendDuration_);
}

void CameraBrain::Track(VirtualCamera& camera) { tracked_.push_back(Ref<VirtualCamera>(&camera)); }

void CameraBrain::Track(Camera& camera) { cameras_.push_back(Ref<Camera>(&camera)); }

Camera* CameraBrain::MainCamera() {
    // Pruning first lets the loop dereference each Ref without a null check.
    Prune(cameras_);
    for (const Ref<Camera>& c : cameras_) {
        if (c->IsActiveAndEnabled()) return c.get();
    }
    return nullptr;
}

void CameraBrain::CollectLive(World& world) {
    found_.clear();
    // The tracked list is complete only for the world that this brain is registered with, so
    // another world is searched instead.
    if (world.Get<CameraBrain>() == this) {
        Prune(tracked_);
        for (const Ref<VirtualCamera>& v : tracked_) {
            if (v->IsLive()) found_.push_back(v.get());
        }
    } else {
        for (GameObject* r : world.roots()) Collect(*r, found_);
    }
    // Forget cameras that went out; a camera coming back counts as new.
    std::size_t keep = 0;
    for (std::size_t i = 0; i < live_.size(); ++i) {
        VirtualCamera* v = live_[i].first.get();
        bool still = false;
        for (VirtualCamera* f : found_) still = still || f == v;
        if (v != nullptr && still) live_[keep++] = live_[i];
    }
    live_.resize(keep);
    for (VirtualCamera* f : found_) {
        bool known = false;
        for (const auto& e : live_) known = known || e.first.get() == f;
        // A camera that stays live keeps its number. One switched off for an update and on again
        // gets a higher one, and so wins ties.
        if (!known) live_.emplace_back(Ref<VirtualCamera>(f), ++sequence_);
    }
}

void CameraBrain::Update(World& world, float dt) {
    Camera* cam = Camera::Main(world);
    // Runs even without a rendering camera, so the order of going live is still recorded.
    CollectLive(world);
    if (cam == nullptr) return;

    VirtualCamera* best = nullptr;
    std::uint64_t bestSeq = 0;
    for (const auto& e : live_) {
        VirtualCamera* v = e.first.get();
        // Two cameras of priority 10 numbered 3 and 5 resolve to 5; a camera of priority 11 beats
        // both.
        if (best == nullptr || v->priority > best->priority || (v->priority == best->priority && e.second > bestSeq)) {
            best = v;
            bestSeq = e.second;
        }
    }
    if (best == nullptr) {
        // Clearing the choice makes the next camera count as the first, so it cuts rather than
        // blends.
        active_.reset();
        blending_ = false;
        return;
    }

    if (best != active_.get()) {
        bool first = !active_;
        active_ = Ref<VirtualCamera>(best);
        float duration = best->blendTime >= 0.0f ? best->blendTime : cam->defaultBlendTime;
        if (first || duration <= 0.0f) {
            blending_ = false;
        } else {
            // Blend from what is on screen now, so an interrupted blend stays smooth.
            from_ = {cam->transform().position(), cam->transform().rotation(), cam->fieldOfView};
            blendElapsed_ = 0.0f;
            blendDuration_ = duration;
            blending_ = true;
        }
    } else if (blending_) {
        // Time is added only from the frame after the switch, so a blend's first frame shows the
        // starting pose unchanged.
        blendElapsed_ += dt;
    }

    Vec3 p;
    Quat r;
    // The target pose is computed anew each frame, so a blend homes in on a moving camera.
    best->ComputePose(p, r);
    float fov = best->fieldOfView;
    if (blending_) {
        float t = blendProgress();
        if (t >= 1.0f) {
            blending_ = false;
        } else {
            // Smoothstep has zero slope at both ends: t = 0.25 gives about 0.16, and 0.5 gives
            // 0.5.
            float e = t * t * (3.0f - 2.0f * t);
            p = Vec3::Lerp(from_.position, p, e);
            r = Quat::Slerp(from_.rotation, r, e);
            fov = mathf::Lerp(from_.fieldOfView, fov, e);
        }
    }
    cam->transform().SetPosition(p);
    cam->transform().SetRotation(r);
    cam->fieldOfView = fov;
}

}  // namespace wobble
