/*
 * Keeps colliders in indexed slots, caches their world shapes and turns overlaps into enter and
 * exit calls. slots_, shapes_ and bodies_ share one index and grow together. A detection refreshes
 * the shapes, rebuilds the grid, collects the overlapping pairs as sorted keys and merges them
 * with the last step's sorted list to find what changed. Handlers run inside that call and may
 * switch colliders off, so liveness and the pair list are checked again before each delivery.
 */
#include "engine/physics/physics_world.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace wobble {

namespace {

// Orders the two indices so that (7, 3) and (3, 7) give the same key, with 3 in the upper half and
// 7 in the lower. Comparing keys as numbers therefore sorts by lower index first, then by higher.
std::uint64_t PairKey(int a, int b) {
    if (a > b) std::swap(a, b);
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) | static_cast<std::uint32_t>(b);
}
int PairLow(std::uint64_t k) { return static_cast<int>(k >> 32); }
int PairHigh(std::uint64_t k) { return static_cast<int>(k & 0xffffffffu); }

}  // namespace

PhysicsWorld::PhysicsWorld() {
    slots_.reserve(256);
    shapes_.reserve(256);
    pairs_.reserve(256);
    current_.reserve(256);
    reports_.reserve(64);
    receivers_.reserve(64);
    bodies_.reserve(256);
}

PhysicsWorld::~PhysicsWorld() {
    // Colliders that outlive the registry must not call back into it.
    for (const Slot& s : slots_) {
        // The id is checked before the pointer is followed, since the slot may still name a
        // collider that is gone.
        if (s.collider != nullptr && ObjectTable::IsLive(s.id)) {
            s.collider->registry_ = nullptr;
            s.collider->physicsIndex_.value = -1;
        }
    }
}

void PhysicsWorld::Register(Collider& c) {
    if (c.registry_ == this) return;
    int index = -1;
    // The lowest free slot is reused before the arrays grow, so an index is stable only while its
    // collider stays registered.
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i].collider == nullptr) {
            index = static_cast<int>(i);
            break;
        }
    }
    if (index < 0) {
        index = static_cast<int>(slots_.size());
        slots_.emplace_back();
        shapes_.emplace_back();
        bodies_.emplace_back();
    }
    auto u = static_cast<std::size_t>(index);
    slots_[u] = {&c, c.objectId()};
    shapes_[u] = ShapeEntry{};
    // A reused slot must not keep the body found for its former collider.
    bodies_[u] = BodyCache{};
    c.physicsIndex_.value = index;
    c.registry_ = this;
    gridStale_ = true;
}

void PhysicsWorld::Unregister(Collider& c) {
    if (c.registry_ != this) return;
    int index = c.physicsIndex_.value;
    // Must come before the index and registry_ are cleared, because DropPairsOf reads both. No
    // exit is reported for these pairs.
    DropPairsOf(c);
    if (index >= 0 && index < static_cast<int>(slots_.size())) {
        auto u = static_cast<std::size_t>(index);
        slots_[u] = Slot{};
        shapes_[u] = ShapeEntry{};
        bodies_[u] = BodyCache{};
    }
    gridStale_ = true;
    c.physicsIndex_.value = -1;
    c.registry_ = nullptr;
}

bool PhysicsWorld::SlotLive(int index) const {
    if (index < 0 || index >= static_cast<int>(slots_.size())) return false;
    const Slot& s = slots_[static_cast<std::size_t>(index)];
    return s.collider != nullptr && ObjectTable::IsLive(s.id);
}

Collider* PhysicsWorld::ColliderAt(int index) const {
    return SlotLive(index) ? slots_[static_cast<std::size_t>(index)].collider : nullptr;
}

void PhysicsWorld::DropPairsOf(const Collider& c) {
    if (c.registry_ != this) return;
    int index = c.physicsIndex_.value;
    // remove_if keeps the order of what remains, so pairs_ stays sorted for the merge and the
    // binary searches in DetectTriggers.
    pairs_.erase(std::remove_if(pairs_.begin(), pairs_.end(),
                                [index](std::uint64_t k) { return PairLow(k) == index || PairHigh(k) == index; }),
                 pairs_.end());
}

void PhysicsWorld::SyncShapes(bool advance) {
    triggerCount_ = 0;
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        ShapeEntry& e = shapes_[i];
        bool wasLive = e.live;
        e.live = false;
        if (!SlotLive(static_cast<int>(i))) continue;
        Collider* c = slots_[i].collider;
        if (!c->IsLiveInPhysics()) continue;
        WorldShape s = c->ComputeWorldShape();
        if (s.kind == ShapeKind::None) continue;
        // A shape that was live keeps its old pose as previous only when advancing. One that has
        // just become live starts with previous equal to current, so it shows no motion from
        // wherever it was before. A live shape synced without advance leaves previous untouched.
        if (advance && wasLive) {
            e.previous = e.current;
        } else if (!wasLive) {
            e.previous = s;
        }
        e.current = s;
        e.bounds = s.Bounds();
        e.live = true;
        e.isTrigger = c->isTrigger;
        if (e.isTrigger) ++triggerCount_;
    }
    gridStale_ = true;
}

void PhysicsWorld::EnsureGrid() const {
    if (!gridStale_) return;
    // The grid is built at most once per change, by whichever query or detection needs it first;
    // that is why it is mutable and this method const.
    gridStale_ = false;
    grid_.Clear();
    for (std::size_t i = 0; i < shapes_.size(); ++i) {
        const ShapeEntry& e = shapes_[i];
        if (e.live) grid_.Add(static_cast<int>(i), e.bounds, e.isTrigger);
    }
    grid_.Build();
}

void PhysicsWorld::QuerySolids(const Aabb& box, std::vector<int>& out) const {
    EnsureGrid();
    std::size_t first = out.size();
    grid_.ForEachInBox(box, [&](int idx) {
        if (!shapes_[static_cast<std::size_t>(idx)].isTrigger) out.push_back(idx);
    });
    // Only the newly appended part is sorted; what the caller already had in out stays in place.
    std::sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
}

const Rigidbody* PhysicsWorld::BodyOf(int index) {
    // The nearest body up the parents changes only when the hierarchy does
    // (a reparent, a component added or destroyed).
    const Collider* c = slots_[static_cast<std::size_t>(index)].collider;
    const std::uint64_t version = c->gameObject().world().hierarchyVersion();
    BodyCache& b = bodies_[static_cast<std::size_t>(index)];
    if (b.version != version) {
        b.version = version;
        b.body = c->attachedRigidbody();
    }
    return b.body;
}

void PhysicsWorld::DetectTriggers(World&) {
    // No advance here, so the previous poses recorded for the solver survive trigger detection.
    SyncShapes(false);
    current_.clear();
    if (triggerCount_ > 0) {
        EnsureGrid();
        grid_.ForEachPair(true, [&](int a, int b) {
            const Rigidbody* ba = BodyOf(a);
            const Rigidbody* bb = BodyOf(b);
            if (ba == nullptr && bb == nullptr) return;
            if (ba == bb) return;  // two colliders of one body
            const Collider* ca = slots_[static_cast<std::size_t>(a)].collider;
            const Collider* cb = slots_[static_cast<std::size_t>(b)].collider;
            if (&ca->gameObject() == &cb->gameObject()) return;
            if (!ShapesOverlap(shapes_[static_cast<std::size_t>(a)].current, shapes_[static_cast<std::size_t>(b)].current)) return;
            current_.push_back(PairKey(a, b));
        });
        std::sort(current_.begin(), current_.end());
    }

    // Compare with the previous step's pairs. A pair that is gone because one
    // side is no longer live was dropped silently; only a real separation exits.
    reports_.clear();
    // Both lists are sorted, so one merge pass finds the differences. With old keys {2, 5} and new
    // keys {3, 5}, key 2 exits, key 3 enters, and 5 is in both and reports nothing.
    std::size_t i = 0, j = 0;
    while (i < pairs_.size() || j < current_.size()) {
        if (j == current_.size() || (i < pairs_.size() && pairs_[i] < current_[j])) {
            std::uint64_t k = pairs_[i++];
            if (shapes_[static_cast<std::size_t>(PairLow(k))].live && shapes_[static_cast<std::size_t>(PairHigh(k))].live) {
                reports_.push_back({PairLow(k), PairHigh(k), false});
            }
        } else if (i == pairs_.size() || current_[j] < pairs_[i]) {
            std::uint64_t k = current_[j++];
            reports_.push_back({PairLow(k), PairHigh(k), true});
        } else {
            ++i;
            ++j;
        }
    }
    // Done before any handler runs: a handler that disables a collider then removes its pairs from
    // the new list, which the enter checks below search.
    pairs_.swap(current_);
    if (reports_.empty()) return;

    // Reports in pair order; the exits and enters of one step interleave by pair.
    for (std::size_t r = 0; r < reports_.size(); ++r) {
        const Report rep = reports_[r];
        Collider* a = ColliderAt(rep.a);
        Collider* b = ColliderAt(rep.b);
        if (a == nullptr || b == nullptr) continue;
        if (!a->IsLiveInPhysics() || !b->IsLiveInPhysics()) continue;
        // An earlier handler may have switched a collider off and on again. It is live, but its
        // pair was dropped, so this enter is skipped and the next detection that finds the overlap
        // reports it as new.
        if (rep.enter && !std::binary_search(pairs_.begin(), pairs_.end(), PairKey(rep.a, rep.b))) continue;
        Deliver(*a, *b, rep.enter);
        // The first delivery may have switched the second side off.
        if (!a->IsLiveInPhysics() || !b->IsLiveInPhysics()) continue;
        if (rep.enter && !std::binary_search(pairs_.begin(), pairs_.end(), PairKey(rep.a, rep.b))) continue;
        Deliver(*b, *a, rep.enter);
    }
}

void PhysicsWorld::Deliver(Collider& self, Collider& other, bool enter) {
    // The list is a member so that its capacity is reused from one delivery to the next.
    receivers_.clear();
    GameObject& obj = self.gameObject();
    for (const auto& c : obj.components()) {
        if (c->IsActiveAndEnabled()) receivers_.push_back(c.get());
    }
    // A body on an ancestor hears about its colliders too.
    if (Rigidbody* body = self.attachedRigidbody(); body != nullptr && &body->gameObject() != &obj) {
        for (const auto& c : body->gameObject().components()) {
            if (c->IsActiveAndEnabled()) receivers_.push_back(c.get());
        }
    }
    // Copied first: a handler may add components while we walk the list.
    std::size_t n = receivers_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = receivers_[i];
        // Asked again because a handler called earlier in this loop may have disabled this
        // component.
        if (!c->IsActiveAndEnabled()) continue;
        if (enter) {
            c->OnTriggerEnter(other);
        } else {
            c->OnTriggerExit(other);
        }
    }
}

}  // namespace wobble
