/*
 * Drives started coroutines through their waits: Start runs one to its first co_await, Resume
 * records when it suspended, and the two passes resume those whose wait is due. Stopping only
 * marks an entry dead; Sweep destroys the coroutine at the end of a pass, so a routine may stop
 * itself or others while it runs.
 */
#include "engine/core/routine.h"

#include <algorithm>

namespace wobble {

RoutineScheduler::~RoutineScheduler() { Clear(); }

void RoutineScheduler::Clear() {
    for (Entry& e : entries_) {
        if (e.handle) e.handle.destroy();
    }
    entries_.clear();
}

void RoutineScheduler::Capture(Entry& e, std::int64_t frame, double now, std::int64_t physicsStep) {
    e.suspendedFrame = frame;
    e.suspendedStep = physicsStep;
    auto& p = e.handle.promise();
    // Seconds(0.5) suspended at now = 10.0 is due in the first frame pass with now >= 10.5.
    if (p.wait == WaitKind::Seconds) e.wakeTime = now + static_cast<double>(p.seconds);
}

RoutineId RoutineScheduler::Start(Routine routine, ObjectId owner, std::int64_t frame, double now,
                                  std::int64_t physicsStep) {
    // Ownership of the coroutine moves to the entry; otherwise the Routine parameter's destructor
    // would destroy it.
    Routine::Handle h = routine.Release();
    if (!h) return 0;
    Entry e;
    e.handle = h;
    e.id = nextId_++;
    e.owner = owner;
    entries_.push_back(e);
    RoutineId id = e.id;
    Resume(entries_.size() - 1, frame, now, physicsStep);
    // A routine that finishes in its first stage yields 0; its dead entry stays until the next
    // Sweep.
    return IsRunning(id) ? id : 0;
}

void RoutineScheduler::Resume(std::size_t i, std::int64_t frame, double now, std::int64_t physicsStep) {
    Routine::Handle h = entries_[i].handle;
    entries_[i].running = true;
    h.promise().wait = WaitKind::None;
    h.resume();
    // The vector may have grown while the routine ran; index again.
    Entry& e = entries_[i];
    e.running = false;
    if (h.done()) {
        e.dead = true;
        return;
    }
    Capture(e, frame, now, physicsStep);
}

void RoutineScheduler::Stop(RoutineId id) {
    for (Entry& e : entries_) {
        if (e.id == id) e.dead = true;
    }
}

bool RoutineScheduler::IsRunning(RoutineId id) const {
    for (const Entry& e : entries_) {
        if (e.id == id) return !e.dead;
    }
    return false;
}

void RoutineScheduler::StopAllOwnedBy(ObjectId owner) {
    for (Entry& e : entries_) {
        if (e.owner == owner) e.dead = true;
    }
}

void RoutineScheduler::ResumePhysicsWaiters(std::int64_t frame, double now, std::int64_t physicsStep) {
    // The count is taken up front, so routines started during this pass are first considered in a
    // later one.
    std::size_t n = entries_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Entry& e = entries_[i];
        if (e.dead || e.running || !ObjectTable::IsLive(e.owner)) continue;
        if (e.handle.promise().wait != WaitKind::NextPhysicsStep) continue;
        // A routine suspended in step 7 is resumed at step 8 or later.
        if (e.suspendedStep >= physicsStep) continue;  // suspended during this very step
        Resume(i, frame, now, physicsStep);
    }
    Sweep();
}

void RoutineScheduler::ResumeFrameWaiters(std::int64_t frame, double now, std::int64_t physicsStep) {
    std::size_t n = entries_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Entry& e = entries_[i];
        if (e.dead || e.running || !ObjectTable::IsLive(e.owner)) continue;
        if (e.suspendedFrame >= frame) continue;  // every wait lasts at least to the next frame
        auto& p = e.handle.promise();
        bool ready = false;
        switch (p.wait) {
            case WaitKind::NextFrame: ready = true; break;
            case WaitKind::Seconds: ready = now >= e.wakeTime; break;
            // An empty predicate counts as true.
            case WaitKind::Until: ready = !p.predicate || p.predicate(); break;
            default: break;
        }
        if (ready) Resume(i, frame, now, physicsStep);
    }
    Sweep();
}

void RoutineScheduler::Sweep() {
    for (Entry& e : entries_) {
        if (!e.dead && !ObjectTable::IsLive(e.owner)) e.dead = true;
    }
    auto it = std::remove_if(entries_.begin(), entries_.end(), [](Entry& e) {
        // A coroutine may be destroyed only while suspended, so a running entry is kept for a
        // later sweep.
        if (e.dead && !e.running) {
            e.handle.destroy();
            return true;
        }
        return false;
    });
    entries_.erase(it, entries_.end());
}

std::size_t RoutineScheduler::Count() const {
    std::size_t n = 0;
    for (const Entry& e : entries_) n += e.dead ? 0 : 1;
    return n;
}

}  // namespace wobble
