// EventList<Args...>: an ordered list of callbacks. Subscribing appends,
// unsubscribing removes the last entry with the same receiver and operation,
// and a raise walks the list as it stood when the raise began, so handlers
// may subscribe or unsubscribe while it runs. The list is copy-on-write and
// swapped in with a compare-and-swap loop; raising allocates nothing.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/object_table.h"

namespace wobble {

// Identity of a subscribed operation: who receives it and which operation it is.
struct EventKey {
    const void* receiver = nullptr;
    unsigned char op[2 * sizeof(void*)] = {};

    bool operator==(const EventKey& o) const {
        return receiver == o.receiver && std::memcmp(op, o.op, sizeof(op)) == 0;
    }
    template <class M>
    static EventKey Of(const void* receiver, M member) {
        static_assert(sizeof(M) <= sizeof(EventKey::op), "operation identity too large");
        EventKey k;
        k.receiver = receiver;
        std::memcpy(k.op, &member, sizeof(M));
        return k;
    }
    // For lambdas: the receiver plus a caller-chosen tag names the operation.
    static EventKey Tagged(const void* receiver, std::uintptr_t tag) { return Of(receiver, tag); }
};

template <class... Args>
class EventList {
public:
    using Callback = std::function<void(Args...)>;

    EventList() = default;
    EventList(const EventList&) : list_(nullptr) {}  // copies start empty: subscriptions belong to their owner
    EventList& operator=(const EventList&) { return *this; }
    ~EventList() { Release(list_.load()); }

    // A receiver that is a scene object or component is called only while it
    // lives: one destroyed before the list's owner is passed over silently,
    // like a routine or a tween whose owner went.
    template <class T>
    void Subscribe(T* receiver, void (T::*op)(Args...)) {
        if constexpr (std::is_base_of_v<Object, T>) {
            ObjectId id = static_cast<const Object*>(receiver)->objectId();
            Add(EventKey::Of(receiver, op), [receiver, op, id](Args... a) {
                if (ObjectTable::IsLive(id)) (receiver->*op)(a...);
            });
        } else {
            Add(EventKey::Of(receiver, op), [receiver, op](Args... a) { (receiver->*op)(a...); });
        }
    }
    template <class T>
    void Unsubscribe(T* receiver, void (T::*op)(Args...)) {
        Remove(EventKey::Of(receiver, op));
    }
    void Subscribe(EventKey key, Callback cb) { Add(key, std::move(cb)); }
    void Unsubscribe(EventKey key) { Remove(key); }

    void Raise(Args... args) const {
        Entries* e = list_.load();
        if (e == nullptr) return;
        ++e->refs;  // keep this snapshot alive while handlers change the list
        for (const Entry& entry : e->items) entry.cb(args...);
        Release(e);
    }

    std::size_t Count() const {
        Entries* e = list_.load();
        return e ? e->items.size() : 0;
    }
    bool Empty() const { return Count() == 0; }

private:
    struct Entry {
        EventKey key;
        Callback cb;
    };
    struct Entries {
        int refs = 1;
        std::vector<Entry> items;
    };

    static void Release(Entries* e) {
        if (e != nullptr && --e->refs == 0) delete e;
    }

    void Add(EventKey key, Callback cb) {
        for (;;) {
            Entries* old = list_.load();
            auto* next = new Entries;
            if (old) next->items = old->items;
            next->items.push_back({key, cb});
            if (list_.compare_exchange_strong(old, next)) {
                Release(old);
                return;
            }
            delete next;
        }
    }

    void Remove(EventKey key) {
        for (;;) {
            Entries* old = list_.load();
            if (old == nullptr) return;
            int found = -1;
            for (int i = static_cast<int>(old->items.size()) - 1; i >= 0; --i) {
                if (old->items[static_cast<std::size_t>(i)].key == key) {
                    found = i;
                    break;
                }
            }
            if (found < 0) return;
            Entries* next = nullptr;
            if (old->items.size() > 1) {
                next = new Entries;
                next->items = old->items;
                next->items.erase(next->items.begin() + found);
            }
            if (list_.compare_exchange_strong(old, next)) {
                Release(old);
                return;
            }
            delete next;
        }
    }

    mutable std::atomic<Entries*> list_{nullptr};
};

}  // namespace wobble
