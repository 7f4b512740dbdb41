// Transform: an object's local pose (position, rotation, scale) under its
// parent, with world-space reads and writes, axes, and point conversions.
// A transform written inside a physics step keeps its poses from before and
// after the latest step, so drawing can show it in between (the drawn* reads).
#pragma once

#include <string>
#include <vector>

#include "engine/math/mat4.h"
#include "engine/math/quat.h"
#include "engine/math/vec3.h"

namespace wobble {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *owner_; }

    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    void SetLocalPosition(const Vec3& p) { BeforeWrite(); localPosition_ = p; }
    void SetLocalRotation(const Quat& r) { BeforeWrite(); localRotation_ = r; }
    void SetLocalScale(const Vec3& s) { BeforeWrite(); localScale_ = s; }
    Vec3 localEulerAngles() const { return localRotation_.ToEuler(); }
    void SetLocalEulerAngles(const Vec3& e) { BeforeWrite(); localRotation_ = Quat::Euler(e); }

    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    void SetPosition(const Vec3& world);
    void SetRotation(const Quat& world);
    void SetPositionAndRotation(const Vec3& p, const Quat& r) { SetPosition(p); SetRotation(r); }
    Vec3 eulerAngles() const { return rotation().ToEuler(); }

    Vec3 right() const { return rotation() * Vec3::Right(); }
    Vec3 up() const { return rotation() * Vec3::Up(); }
    Vec3 forward() const { return rotation() * Vec3::Forward(); }

    Mat4 localToWorldMatrix() const;
    Mat4 worldToLocalMatrix() const { return localToWorldMatrix().Inverse(); }
    Vec3 TransformPoint(const Vec3& p) const { return localToWorldMatrix().MultiplyPoint(p); }
    Vec3 InverseTransformPoint(const Vec3& p) const { return worldToLocalMatrix().MultiplyPoint(p); }
    Vec3 TransformDirection(const Vec3& d) const { return rotation() * d; }
    Vec3 InverseTransformDirection(const Vec3& d) const { return rotation().Inverse() * d; }

    // Turns by Euler angles (degrees): about the object's own axes, or the world's.
    void Rotate(const Vec3& eulerDegrees, bool selfSpace);
    void Translate(const Vec3& worldDelta) { SetPosition(position() + worldDelta); }

    Transform* parent() const { return parent_; }
    // keepWorldPose: the object stays where it is in the world; otherwise its
    // local pose is kept and it moves with the new parent.
    void SetParent(Transform* newParent, bool keepWorldPose = true);
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int i) const { return children_[static_cast<std::size_t>(i)]; }
    Transform* root();
    bool IsChildOf(const Transform* other) const;
    // Path of child names separated by '/', or null.
    Transform* Find(const std::string& path) const;

    // --- the pose drawing shows (never read by game logic) ---
    // Between this transform's local poses before and after the latest physics
    // step, by the world's Time::stepFraction, when a physics step moved it and
    // nothing has moved it since; its local pose itself otherwise.
    void DrawnLocalPose(Vec3& position, Quat& rotation, Vec3& scale) const;
    Mat4 drawnLocalToWorldMatrix() const;
    Vec3 drawnPosition() const;
    Quat drawnRotation() const;
    // True once a physics step has written this transform.
    bool movedInPhysicsSteps() const { return physicsPosed_; }

private:
    friend class World;
    struct Pose {
        Vec3 position{};
        Quat rotation{};
        Vec3 scale{1, 1, 1};
        bool operator==(const Pose& o) const { return position == o.position && rotation == o.rotation && scale == o.scale; }
    };
    Pose CurrentPose() const { return {localPosition_, localRotation_, localScale_}; }
    // Every pose write passes here first: a first write inside a physics step
    // starts the pose history (the pose before the write is the step's start).
    void BeforeWrite() {
        if (!physicsPosed_) NoteFirstWrite();
    }
    void NoteFirstWrite();

    GameObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_{};
    Quat localRotation_{};
    Vec3 localScale_{1, 1, 1};
    bool physicsPosed_ = false;
    Pose stepStart_;  // local pose before the latest physics step
    Pose stepEnd_;    // ... and after it
};

}  // namespace wobble
