// Liveness for scene objects and components: every live object holds a slot in
// one table, and a handle (index + generation) is live while its slot's
// generation matches. Destroying an object bumps the generation, so every
// stored handle to it tests false from then on.
#pragma once

#include <cstdint>
#include <vector>

namespace wobble {

struct ObjectId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0 never names a live object
    bool operator==(const ObjectId& o) const { return index == o.index && generation == o.generation; }
    bool operator!=(const ObjectId& o) const { return !(*this == o); }
};

class ObjectTable {
public:
    static ObjectId Acquire(void* object);
    static void Release(ObjectId id);
    static bool IsLive(ObjectId id) {
        auto& s = Slots();
        return id.generation != 0 && id.index < s.size() && s[id.index].generation == id.generation;
    }
    static std::size_t LiveCount();

private:
    struct Slot {
        std::uint32_t generation = 1;
        void* object = nullptr;
    };
    static std::vector<Slot>& Slots();
    static std::vector<std::uint32_t>& FreeList();
};

// Base of everything a Ref can point at.
class Object {
public:
    Object() : id_(ObjectTable::Acquire(this)) {}
    Object(const Object&) : id_(ObjectTable::Acquire(this)) {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() { ObjectTable::Release(id_); }

    ObjectId objectId() const { return id_; }
    bool IsLive() const { return ObjectTable::IsLive(id_); }

private:
    ObjectId id_;
};

}  // namespace wobble
