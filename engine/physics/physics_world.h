// PhysicsWorld: the scene's collider registry and trigger reports.
//
// Every collider joins the registry when created and gets a small stable index
// (Collider::physicsIndex); ColliderAt(index) maps an index from a soft-body
// contact report back to the Collider (null once it is gone).
//
// DetectTriggers runs after each soft-body step: overlapping pairs of a
// trigger and any other collider, at least one of them attached to a
// Rigidbody, are compared with the previous step's. A new pair calls
// OnTriggerEnter(other) on the components of both colliders' objects (and of
// the body's object when the body sits on an ancestor), a lost pair
// OnTriggerExit(other). Pairs whose collider was disabled, deactivated or
// destroyed are dropped silently; back again, they report a fresh enter.
// Reports come in a fixed order: by the pair's lower registry index, then the higher.
// Broad phase: a grid over the world boxes in the level's plane
// (BroadPhaseGrid); narrow phase: exact shape tests. Each collider's rigid
// body is looked up once and kept until the scene's hierarchy changes.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/object_table.h"
#include "engine/physics/broad_phase_grid.h"
#include "engine/physics/collider_shape.h"

namespace wobble {

class World;
class Collider;
class Component;
class Rigidbody;

class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // --- registry ---
    void Register(Collider& c);
    void Unregister(Collider& c);
    // The collider with that registry index, or null when the slot is free or its collider is gone.
    Collider* ColliderAt(int index) const;
    // One past the highest index in use (slots below may be free).
    int ColliderSlotCount() const { return static_cast<int>(slots_.size()); }
    // Forgets every trigger pair of the collider without reports.
    void DropPairsOf(const Collider& c);

    // --- per-step shape cache, shared with the soft-body solver ---
    // Refreshes the world shapes of all live colliders. When `advance` is true
    // the current poses become the previous ones first, so each collider's
    // motion over the last step is known (PreviousShape / CurrentShape).
    void SyncShapes(bool advance);
    struct ShapeEntry {
        WorldShape previous;  // at the previous solver step (equal to current when new)
        WorldShape current;
        Aabb bounds;          // of current
        bool live = false;    // enabled, active, not destroyed and has a shape
        bool isTrigger = false;
    };
    const ShapeEntry& Shape(int index) const { return shapes_[static_cast<std::size_t>(index)]; }
    // Appends to out the indices of live solid (non-trigger) colliders whose
    // world box overlaps `box`, in index order. out keeps its capacity.
    void QuerySolids(const Aabb& box, std::vector<int>& out) const;

    // --- trigger reports ---
    void DetectTriggers(World& world);
    // Trigger pairs currently recorded as overlapping (for tests and debugging).
    int TriggerPairCount() const { return static_cast<int>(pairs_.size()); }

private:
    struct Slot {
        Collider* collider = nullptr;
        ObjectId id{};
    };
    struct Report {
        int a, b;
        bool enter;
    };
    struct BodyCache {
        const Rigidbody* body = nullptr;
        std::uint64_t version = 0;  // the world's hierarchy version it was found at (0: never)
    };
    bool SlotLive(int index) const;
    const Rigidbody* BodyOf(int index);
    void EnsureGrid() const;
    void Deliver(Collider& self, Collider& other, bool enter);

    std::vector<Slot> slots_;
    std::vector<ShapeEntry> shapes_;
    // Built from the live shapes on first use after each sync.
    mutable BroadPhaseGrid grid_;
    mutable bool gridStale_ = true;
    std::vector<std::uint64_t> pairs_;   // sorted (low << 32 | high) overlapping last step
    std::vector<std::uint64_t> current_;
    std::vector<Report> reports_;
    std::vector<Component*> receivers_;
    std::vector<BodyCache> bodies_;
    int triggerCount_ = 0;
};

}  // namespace wobble
