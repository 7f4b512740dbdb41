// Routines: staged sequences written as C++20 coroutines. A routine is a
// function returning `Routine` that co_awaits one of four waits:
//   co_await NextFrame();        resume in the next frame's routine pass
//   co_await NextPhysicsStep();  resume after the next physics step
//   co_await Seconds(s);         resume once s seconds of scaled game time have
//                                passed (0 still lasts until the next frame)
//   co_await Until(pred);        resume in the first frame pass where pred() holds
// A component starts its own with StartRoutine(); the first stage runs at once.
// All routines of a component stop, silently, when it is destroyed.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/coroutine_compat.h"
#include "engine/core/object_table.h"

namespace wobble {

enum class WaitKind { None, NextFrame, NextPhysicsStep, Seconds, Until };

struct NextFrame {};
struct NextPhysicsStep {};
struct Seconds {
    float seconds = 0.0f;
    explicit Seconds(float s) : seconds(s) {}
};
struct Until {
    std::function<bool()> predicate;
    explicit Until(std::function<bool()> p) : predicate(std::move(p)) {}
};

class Routine {
public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        float seconds = 0.0f;
        std::function<bool()> predicate;

        Routine get_return_object() { return Routine(coro::coroutine_handle<promise_type>::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }

        struct Awaiter {
            bool await_ready() const noexcept { return false; }
            void await_suspend(coro::coroutine_handle<>) const noexcept {}
            void await_resume() const noexcept {}
        };
        Awaiter await_transform(NextFrame) { wait = WaitKind::NextFrame; return {}; }
        Awaiter await_transform(NextPhysicsStep) { wait = WaitKind::NextPhysicsStep; return {}; }
        Awaiter await_transform(Seconds s) { wait = WaitKind::Seconds; seconds = s.seconds; return {}; }
        Awaiter await_transform(Until u) {
            wait = WaitKind::Until;
            predicate = std::move(u.predicate);
            return {};
        }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, nullptr)) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, nullptr);
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    Handle Release() { return std::exchange(handle_, nullptr); }

private:
    Handle handle_ = nullptr;
};

// A started routine, for stopping it early. 0 names none.
using RoutineId = std::uint64_t;

// Runs every started routine in its wait's phase. Owned by the World.
class RoutineScheduler {
public:
    ~RoutineScheduler();

    RoutineId Start(Routine routine, ObjectId owner, std::int64_t frame, double now, std::int64_t physicsStep);
    void Stop(RoutineId id);
    bool IsRunning(RoutineId id) const;
    void StopAllOwnedBy(ObjectId owner);

    // After each physics step: resumes routines waiting for a step.
    void ResumePhysicsWaiters(std::int64_t frame, double now, std::int64_t physicsStep);
    // Once per frame: resumes routines waiting for a frame, for seconds, or for a condition.
    void ResumeFrameWaiters(std::int64_t frame, double now, std::int64_t physicsStep);

    std::size_t Count() const;
    void Clear();

private:
    struct Entry {
        Routine::Handle handle = nullptr;
        RoutineId id = 0;
        ObjectId owner{};
        std::int64_t suspendedFrame = 0;
        std::int64_t suspendedStep = 0;
        double wakeTime = 0.0;
        bool dead = false;
        bool running = false;
    };
    // Resumes entry i; returns false when it has ended.
    void Resume(std::size_t i, std::int64_t frame, double now, std::int64_t physicsStep);
    void Capture(Entry& e, std::int64_t frame, double now, std::int64_t physicsStep);
    void Sweep();

    std::vector<Entry> entries_;
    RoutineId nextId_ = 1;
};

}  // namespace wobble
