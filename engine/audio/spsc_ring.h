// SpscRing: a fixed-size lock-free queue for exactly one producer thread and
// one consumer thread (the game thread hands commands to the audio callback).
// Push and Pop never block, never allocate and take no lock; a full ring
// refuses the push. Capacity must be a power of two; one slot stays empty.
#pragma once

#include <atomic>
#include <cstddef>

namespace wobble {

template <class T, std::size_t Capacity>
class SpscRing {
    static_assert(Capacity >= 2 && (Capacity & (Capacity - 1)) == 0, "capacity must be a power of two");

public:
    // Producer side. False (and nothing stored) when the ring is full.
    bool Push(const T& item) {
        const std::size_t head = head_.load(std::memory_order_relaxed);
        const std::size_t next = (head + 1) & (Capacity - 1);
        if (next == tail_.load(std::memory_order_acquire)) return false;
        items_[head] = item;
        head_.store(next, std::memory_order_release);
        return true;
    }

    // Consumer side. False when the ring is empty.
    bool Pop(T& out) {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail == head_.load(std::memory_order_acquire)) return false;
        out = items_[tail];
        tail_.store((tail + 1) & (Capacity - 1), std::memory_order_release);
        return true;
    }

    // Either side: a snapshot that may be stale by the time it is read.
    std::size_t SizeApprox() const {
        const std::size_t head = head_.load(std::memory_order_acquire);
        const std::size_t tail = tail_.load(std::memory_order_acquire);
        return (head - tail) & (Capacity - 1);
    }
    static constexpr std::size_t capacity() { return Capacity - 1; }

private:
    // The two indices on their own cache lines, so the threads do not fight over one.
    alignas(64) std::atomic<std::size_t> head_{0};  // written by the producer
    alignas(64) std::atomic<std::size_t> tail_{0};  // written by the consumer
    alignas(64) T items_[Capacity];
};

}  // namespace wobble
