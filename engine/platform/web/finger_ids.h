// Gives the browser's touch identifiers (any long, unique while the touch is
// down, often reused right after) the small finger ids the game sees: 1 to
// kMaxFingerId, handed out in turn so an id just lifted is not given again in
// the same frame. Finger 0 is the mouse's.
//
//   int id = ids.Begin(touch.identifier);   // touchstart; -1 when all are in use
//   int id = ids.Find(touch.identifier);    // touchmove; -1 for an unknown touch
//   int id = ids.End(touch.identifier);     // touchend / touchcancel; forgets it
#pragma once

#include <vector>

namespace wobble {

class FingerIds {
public:
    static constexpr int kMaxFingerId = 99;

    int Begin(long browserId);
    int Find(long browserId) const;
    int End(long browserId);
    // Forgets every touch (the page lost focus: the browser sends no ends).
    void Clear() { live_.clear(); }
    int liveCount() const { return static_cast<int>(live_.size()); }

private:
    struct Entry {
        long browser;
        int ours;
    };
    bool InUse(int ours) const;
    std::vector<Entry> live_;
    int next_ = 1;
};

}  // namespace wobble
