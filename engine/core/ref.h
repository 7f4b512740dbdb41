// Ref<T>: a non-owning handle to a scene object or component that tests false
// once its target is destroyed. Store Refs in fields; use raw pointers only
// inside a call.
#pragma once

#include "engine/core/object_table.h"

namespace wobble {

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p), id_(p ? static_cast<const Object*>(p)->objectId() : ObjectId{}) {}
    template <class U>
    Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.get())) {}

    T* get() const { return ObjectTable::IsLive(id_) ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator!=(const Ref& o) const { return get() != o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    bool operator!=(const T* p) const { return get() != p; }
    void reset() { *this = Ref(); }

private:
    T* ptr_ = nullptr;
    ObjectId id_{};
};

}  // namespace wobble
