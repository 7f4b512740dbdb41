// The soft-body contact report: the contacts of one solver step (particle and
// collider pairs within the contact margin), measured at the step's end and
// raised once when the step ends (possibly empty).
//
//   solver->CollisionEvent.Subscribe(this, &Player::OnSoftbodyCollision);
//   void OnSoftbodyCollision(SoftBodySolver& s, const SoftBodyContactReport& r) {
//       for (const SoftBodyContact& c : r)
//           if (c.distance < 0.001f) if (Collider* col = s.ColliderOf(c)) ...
//   }
#pragma once

#include "engine/math/vec3.h"

namespace wobble {

struct SoftBodyContact {
    float distance = 0.0f;   // gap between the particle's surface and the collider at the step's end (< 0: overlap)
    int colliderIndex = -1;  // PhysicsWorld registry index (PhysicsWorld::ColliderAt)
    int particle = -1;       // solver particle index
    Vec3 normal{};           // world space, from the collider towards the particle
    Vec3 point{};            // world-space point on the collider surface
};

// A view of the solver's contact buffer; valid during the raise only.
struct SoftBodyContactReport {
    const SoftBodyContact* contacts = nullptr;
    int count = 0;

    int size() const { return count; }
    bool empty() const { return count == 0; }
    const SoftBodyContact& operator[](int i) const { return contacts[i]; }
    const SoftBodyContact* begin() const { return contacts; }
    const SoftBodyContact* end() const { return contacts + count; }
};

}  // namespace wobble
