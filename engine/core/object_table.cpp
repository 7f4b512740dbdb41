/*
 * Hands out and retires the slots behind every Object handle: the constructor acquires one, the
 * destructor releases it, and freed indices are reused, latest first, under a new generation.
 */
#include "engine/core/object_table.h"

namespace wobble {

std::vector<ObjectTable::Slot>& ObjectTable::Slots() {
    static std::vector<Slot> slots;
    return slots;
}

std::vector<std::uint32_t>& ObjectTable::FreeList() {
    static std::vector<std::uint32_t> freeList;
    return freeList;
}

ObjectId ObjectTable::Acquire(void* object) {
    auto& slots = Slots();
    auto& freeList = FreeList();
    std::uint32_t index;
    if (!freeList.empty()) {
        index = freeList.back();
        freeList.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots.size());
        slots.push_back({});
    }
    slots[index].object = object;
    return {index, slots[index].generation};
}

void ObjectTable::Release(ObjectId id) {
    auto& slots = Slots();
    // A stale or default id stops here, so a second release cannot put one index on the free list
    // twice.
    if (!IsLive(id)) return;
    Slot& s = slots[id.index];
    s.object = nullptr;
    // Skip 0 on wrap-around: generation 0 is the "never live" handle.
    s.generation = s.generation + 1 == 0 ? 1 : s.generation + 1;
    // After {3, 1} is released, the next Acquire returns {3, 2}.
    FreeList().push_back(id.index);
}

std::size_t ObjectTable::LiveCount() {
    std::size_t n = 0;
    for (const Slot& s : Slots()) n += s.object != nullptr ? 1 : 0;
    return n;
}

}  // namespace wobble
