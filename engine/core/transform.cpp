#include "engine/core/transform.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace wobble {

Vec3 Transform::position() const {
    return parent_ ? parent_->localToWorldMatrix().MultiplyPoint(localPosition_) : localPosition_;
}

Quat Transform::rotation() const {
    Quat r = localRotation_;
    for (const Transform* p = parent_; p != nullptr; p = p->parent_) r = p->localRotation_ * r;
    return r;
}

Vec3 Transform::lossyScale() const {
    Vec3 s = localScale_;
    for (const Transform* p = parent_; p != nullptr; p = p->parent_) s = Vec3::Scale(p->localScale_, s);
    return s;
}

void Transform::SetPosition(const Vec3& world) {
    localPosition_ = parent_ ? parent_->worldToLocalMatrix().MultiplyPoint(world) : world;
}

void Transform::SetRotation(const Quat& world) {
    localRotation_ = parent_ ? (parent_->rotation().Inverse() * world).Normalized() : world;
}

Mat4 Transform::localToWorldMatrix() const {
    Mat4 local = Mat4::TRS(localPosition_, localRotation_, localScale_);
    return parent_ ? parent_->localToWorldMatrix() * local : local;
}

void Transform::Rotate(const Vec3& eulerDegrees, bool selfSpace) {
    Quat turn = Quat::Euler(eulerDegrees);
    if (selfSpace) {
        localRotation_ = (localRotation_ * turn).Normalized();
    } else {
        SetRotation((turn * rotation()).Normalized());
    }
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t != nullptr; t = t->parent_) {
        if (t == other) return true;
    }
    return false;
}

Transform* Transform::Find(const std::string& path) const {
    const Transform* cur = this;
    std::size_t start = 0;
    while (cur != nullptr && start <= path.size()) {
        std::size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_) {
            if (c->gameObject().name == part) {
                next = c;
                break;
            }
        }
        cur = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<Transform*>(cur);
}

void Transform::SetParent(Transform* newParent, bool keepWorldPose) {
    if (newParent == parent_ || newParent == this) return;
    if (newParent != nullptr && newParent->IsChildOf(this)) return;  // would make a cycle
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    Transform* old = parent_;
    if (old) {
        auto& sib = old->children_;
        for (auto it = sib.begin(); it != sib.end(); ++it) {
            if (*it == this) {
                sib.erase(it);
                break;
            }
        }
    }
    parent_ = newParent;
    if (newParent) newParent->children_.push_back(this);
    owner_->world().ReparentRoot(*owner_, old, newParent);
    if (keepWorldPose) {
        SetPosition(wp);
        SetRotation(wr);
        Vec3 ps = newParent ? newParent->lossyScale() : Vec3::One();
        auto div = [](float a, float b) { return b != 0.0f ? a / b : a; };
        localScale_ = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
    }
    owner_->RefreshActiveInHierarchy(newParent ? newParent->gameObject().activeInHierarchy() : true);
}

}  // namespace wobble
