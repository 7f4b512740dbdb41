// Collider: the base of BoxCollider, SphereCollider and CapsuleCollider. A solid
// collider stops soft-body particles; a trigger (isTrigger) stops nothing and
// reports OnTriggerEnter / OnTriggerExit instead (see PhysicsWorld).
//
//   auto* box = obj->AddComponent<BoxCollider>(); box->size = {4, 1, 1};
//   box->isTrigger = true;              // a volume that reports, never pushes
//   box->SetEnabled(false); box->SetEnabled(true);   // forget its overlaps:
//                                       // the next physics step reports fresh enters
//
// The shape follows the object's full transform (position, rotation, scale).
// Colliders join the scene's PhysicsWorld when created and leave it when
// destroyed; physicsIndex() is their small stable index in its registry.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/physics/collider_shape.h"
#include "engine/physics/rigidbody.h"

namespace wobble {

class PhysicsWorld;

class Collider : public Component {
public:
    Collider() = default;
    // A copy (Instantiate) is a new collider: it joins the registry on its own create.
    Collider(const Collider& o) : Component(o), isTrigger(o.isTrigger) {}
    Collider& operator=(const Collider&) = delete;
    ~Collider() override;

    bool isTrigger = false;

    // The nearest Rigidbody on this object or its ancestors; null when there is none.
    Rigidbody* attachedRigidbody() const { return gameObject().GetComponentInParent<Rigidbody>(); }
    // The collision layer of the collider's object (0-31).
    int layer() const { return gameObject().layer; }

    // Sets `enabled`. Turning the collider off drops its trigger pairs at once
    // and silently (no exit reports), so that turning it on again makes the next
    // physics step report an enter for every overlap it still has. Writing
    // `enabled` directly works too, but a false-then-true within one step goes
    // unnoticed that way; use this where a fresh enter matters.
    void SetEnabled(bool on);

    // True when it takes part in physics: enabled, not destroyed, object active.
    bool IsLiveInPhysics() const { return IsActiveAndEnabled(); }

    // Index in the PhysicsWorld registry (-1 when not registered). Stable for
    // the collider's life; PhysicsWorld::ColliderAt(index) maps it back.
    int physicsIndex() const { return physicsIndex_.value; }

    // The shape in world space, from the object's current transform. A bare
    // Collider has no shape (kind None) and never touches anything.
    virtual WorldShape ComputeWorldShape() const { return WorldShape{}; }

    void OnCreate() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    // Copies of a collider start unregistered.
    struct Slot {
        int value = -1;
        Slot() = default;
        Slot(const Slot&) {}
        Slot& operator=(const Slot&) { return *this; }
    };
    Slot physicsIndex_;
    PhysicsWorld* registry_ = nullptr;
};

}  // namespace wobble
