// Animator: an animation controller with float parameters addressed by a
// hash of their names (StringToHash). Its pose is procedural: the parameter
// named by motionParameter (0..1, "Motion" by default) drives a bob, a
// squash and a lean of the pose target (its first child unless authored;
// it may be the animator's own object).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/quat.h"
#include "engine/math/vec3.h"

namespace wobble {

class GameObject;

class Animator : public Component {
public:
    // FNV-1a over the name's bytes: stable across runs and builds.
    static int StringToHash(const std::string& name);

    void SetFloat(int id, float value);
    void SetFloat(const std::string& name, float value) { SetFloat(StringToHash(name), value); }
    // Zero for a parameter never set.
    float GetFloat(int id) const;
    float GetFloat(const std::string& name) const { return GetFloat(StringToHash(name)); }

    // Authored pose settings.
    std::string motionParameter = "Motion";
    Ref<GameObject> poseTarget;
    float bobHeight = 0.06f;     // world units at motion 1
    float bobFrequency = 2.5f;   // hops per second at motion 1
    float squash = 0.08f;        // fraction of scale traded between height and width
    float lean = 8.0f;           // degrees about z at motion 1

    void OnCreate() override;
    void OnUpdate() override;

private:
    std::vector<std::pair<int, float>> params_;
    Vec3 restPosition_{};
    Vec3 restScale_{1, 1, 1};
    Quat restRotation_{};
    float phase_ = 0.0f;
};

}  // namespace wobble
