/*
 * Turns one float parameter into a hopping, squashing, leaning pose on a target object. SetFloat
 * stores values by name hash, OnCreate captures the target's rest pose, and OnUpdate reads the
 * motion value each frame and writes a pose computed from that rest pose. Because nothing builds
 * on the previous frame's transform, the pose can't drift.
 */
#include "engine/render/animator.h"

#include <cmath>

#include "engine/core/fields/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"

namespace wobble {

WOBBLE_COMPONENT(Animator) {
    t.Field("motionParameter", &Animator::motionParameter);
    t.Field("poseTarget", &Animator::poseTarget);
    t.Field("bobHeight", &Animator::bobHeight);
    t.Field("bobFrequency", &Animator::bobFrequency);
    t.Field("squash", &Animator::squash);
    t.Field("lean", &Animator::lean);
}

// Bytes are taken as unsigned char so that those above 127 aren't sign-extended, and the unsigned
// multiply wraps by definition.
int Animator::StringToHash(const std::string& name) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

void Animator::SetFloat(int id, float value) {
    for (auto& p : params_) {
        if (p.first == id) {
            p.second = value;
            return;
        }
    }
    params_.emplace_back(id, value);
}

float Animator::GetFloat(int id) const {
    for (const auto& p : params_) {
        if (p.first == id) return p.second;
    }
    return 0.0f;
}

void Animator::OnCreate() {
    // An authored target is kept; with neither a target nor a child, OnUpdate does nothing.
    if (!poseTarget && transform().childCount() > 0) poseTarget = Ref<GameObject>(&transform().GetChild(0)->gameObject());
    if (GameObject* t = poseTarget.get()) {
        restPosition_ = t->transform().localPosition();
        restScale_ = t->transform().localScale();
        restRotation_ = t->transform().localRotation();
    }
}

void Animator::OnUpdate() {
    GameObject* target = poseTarget.get();
    if (target == nullptr) return;
    float motion = mathf::Clamp01(GetFloat(StringToHash(motionParameter)));
    float dt = world().time().deltaTime;
    // The absolute sine peaks once per pi of phase, so this factor makes bobFrequency count hops.
    phase_ += dt * bobFrequency * motion * mathf::kPi;
    if (phase_ > 2.0f * mathf::kPi) phase_ -= 2.0f * mathf::kPi;
    float hop = std::fabs(std::sin(phase_));
    Transform& t = target->transform();
    t.SetLocalPosition(restPosition_ + Vec3{0, hop * bobHeight * motion, 0});
    // Runs from -squash on the ground to +squash at the top. With squash 0.08 and motion 1,
    // landing gives height 0.92 and width 1.04, the top 1.08 and 0.96.
    float s = squash * motion * (hop * 2.0f - 1.0f);
    t.SetLocalScale({restScale_.x * (1.0f - s * 0.5f), restScale_.y * (1.0f + s), restScale_.z * (1.0f - s * 0.5f)});
    t.SetLocalRotation(restRotation_ * Quat::Euler(0, 0, -lean * motion));
}

}  // namespace wobble
