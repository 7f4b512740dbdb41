#include "engine/platform/headless_platform.h"

#include <algorithm>

#include "engine/platform/finger_position.h"

namespace wobble {

void HeadlessPlatform::PollEvents() {
    // Fingers that ended last frame leave the list; the rest are no longer new.
    fingers_.erase(std::remove_if(fingers_.begin(), fingers_.end(), [](const Finger& f) { return f.ended; }),
                   fingers_.end());
    for (Finger& f : fingers_) f.began = false;
    for (Change c : pending_) {
        // A press or a move to a position that is not a number goes nowhere.
        if (c.kind != Change::Release && !AcceptFingerPosition(c.position, width_, height_)) continue;
        auto it = std::find_if(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.id == c.id && !f.ended; });
        switch (c.kind) {
            case Change::Press:
                if (it == fingers_.end()) fingers_.push_back({c.id, c.position, true, false});
                break;
            case Change::Move:
                if (it != fingers_.end()) it->position = c.position;
                break;
            case Change::Release:
                if (it != fingers_.end()) it->ended = true;
                break;
        }
    }
    pending_.clear();
}

void HeadlessPlatform::Press(int id, Vec2 pixels) { pending_.push_back({Change::Press, id, pixels}); }

void HeadlessPlatform::Move(int id, Vec2 pixels) { pending_.push_back({Change::Move, id, pixels}); }

void HeadlessPlatform::Release(int id) { pending_.push_back({Change::Release, id, {}}); }

bool HeadlessPlatform::IsDown(int id) const {
    return std::any_of(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.id == id && !f.ended; });
}

}  // namespace wobble
