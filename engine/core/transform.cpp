/*
 * Turns local poses into world poses by walking up the parents, and world writes back into local
 * ones. World poses are not cached, so each read costs one step per ancestor. Setters call
 * BeforeWrite before changing a field, which starts the step history that World then refreshes
 * through BeginPhysicsPoses and EndPhysicsPoses; the drawn reads blend between those two poses.
 */
#include "engine/core/transform.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace wobble {

Vec3 Transform::position() const {
    return parent_ ? parent_->localToWorldMatrix().MultiplyPoint(localPosition_) : localPosition_;
}

Quat Transform::rotation() const {
    Quat r = localRotation_;
    // Each ancestor multiplies from the left, giving root * ... * parent * local.
    for (const Transform* p = parent_; p != nullptr; p = p->parent_) r = p->localRotation_ * r;
    return r;
}

Vec3 Transform::lossyScale() const {
    Vec3 s = localScale_;
    // Scales multiply per axis and ignore rotation, so under a rotated, unevenly scaled parent the
    // result only approximates the matrix's scale.
    for (const Transform* p = parent_; p != nullptr; p = p->parent_) s = Vec3::Scale(p->localScale_, s);
    return s;
}

void Transform::SetPosition(const Vec3& world) {
    BeforeWrite();
    localPosition_ = parent_ ? parent_->worldToLocalMatrix().MultiplyPoint(world) : world;
}

void Transform::SetRotation(const Quat& world) {
    BeforeWrite();
    // world = parent * local, hence local = inverse(parent) * world; normalizing keeps rounding
    // from building up over repeated writes.
    localRotation_ = parent_ ? (parent_->rotation().Inverse() * world).Normalized() : world;
}

Mat4 Transform::localToWorldMatrix() const {
    Mat4 local = Mat4::TRS(localPosition_, localRotation_, localScale_);
    return parent_ ? parent_->localToWorldMatrix() * local : local;
}

void Transform::Rotate(const Vec3& eulerDegrees, bool selfSpace) {
    Quat turn = Quat::Euler(eulerDegrees);
    if (selfSpace) {
        BeforeWrite();
        // Multiplying on the right turns about the object's own axes; the branch below multiplies
        // on the left for the world's.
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
    // start may equal the path's length: "a/" looks for a child of a whose name is empty. Each
    // part matches direct children only, and the first match in child order wins, with no
    // backtracking to a later sibling of the same name.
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
    BeforeWrite();
    // World values must be read before parent_ changes, because these reads walk the parent chain.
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
        // World scale 6 under a parent scale of 2 gives local 3. A zero parent axis cannot be
        // divided out, so the world value is kept as the local one.
        auto div = [](float a, float b) { return b != 0.0f ? a / b : a; };
        localScale_ = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
    }
    // The pose before the step was under the old parent: the new one's drawn
    // pose starts afresh here rather than sweeping across from the old space.
    if (physicsPosed_) stepStart_ = CurrentPose();
    owner_->RefreshActiveInHierarchy(newParent ? newParent->gameObject().activeInHierarchy() : true);
}

// Writes outside a physics step leave physicsPosed_ false, so this runs again on the next write.
// Inside one, start and end begin equal, and the local pose is drawn as it is until
// EndPhysicsPoses stores the real end.
void Transform::NoteFirstWrite() {
    World& w = owner_->world();
    if (!w.time().inPhysicsStep) return;
    physicsPosed_ = true;
    stepStart_ = CurrentPose();
    stepEnd_ = stepStart_;
    w.TrackPhysicsPose(*this);
}

void Transform::DrawnLocalPose(Vec3& position, Quat& rotation, Vec3& scale) const {
    position = localPosition_;
    rotation = localRotation_;
    scale = localScale_;
    // A pose written since the latest step (a teleport, a frame-time move)
    // shows as it is: there is nothing to blend it with.
    if (!physicsPosed_ || !(CurrentPose() == stepEnd_) || stepStart_ == stepEnd_) return;
    const float f = owner_->world().time().stepFraction;
    // From x = 1 to x = 2, a fraction of 0.25 draws x = 1.25.
    position = Vec3::Lerp(stepStart_.position, stepEnd_.position, f);
    rotation = stepStart_.rotation == stepEnd_.rotation ? stepEnd_.rotation : Quat::Slerp(stepStart_.rotation, stepEnd_.rotation, f);
    scale = Vec3::Lerp(stepStart_.scale, stepEnd_.scale, f);
}

Mat4 Transform::drawnLocalToWorldMatrix() const {
    Vec3 p, sc;
    Quat r;
    DrawnLocalPose(p, r, sc);
    Mat4 local = Mat4::TRS(p, r, sc);
    // Using the parent's drawn matrix lets a child that physics never writes still follow a
    // blended parent smoothly.
    return parent_ ? parent_->drawnLocalToWorldMatrix() * local : local;
}

Vec3 Transform::drawnPosition() const {
    Vec3 p, sc;
    Quat r;
    DrawnLocalPose(p, r, sc);
    return parent_ ? parent_->drawnLocalToWorldMatrix().MultiplyPoint(p) : p;
}

Quat Transform::drawnRotation() const {
    Vec3 p, sc;
    Quat r;
    DrawnLocalPose(p, r, sc);
    return parent_ ? parent_->drawnRotation() * r : r;
}

}  // namespace wobble
