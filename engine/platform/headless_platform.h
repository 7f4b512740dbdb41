// A platform without a display: a fixed screen size and a finger list that
// tests and replays drive by hand. Changes made between frames take effect at
// the next PollEvents, like real touch events.
#pragma once

#include <vector>

#include "engine/platform/platform.h"

namespace wobble {

class HeadlessPlatform : public Platform {
public:
    HeadlessPlatform(int width = 540, int height = 960) : width_(width), height_(height) {}

    void PollEvents() override;
    const std::vector<Finger>& fingers() const override { return fingers_; }
    int screenWidth() const override { return width_; }
    int screenHeight() const override { return height_; }
    bool quitRequested() const override { return quit_; }
    bool headless() const override { return true; }

    void SetScreenSize(int w, int h) {
        width_ = w;
        height_ = h;
    }
    void RequestQuit() { quit_ = true; }

    // Scripted touches, applied at the next PollEvents.
    void Press(int id, Vec2 pixels);
    void Move(int id, Vec2 pixels);
    void Release(int id);
    bool IsDown(int id) const;
    // Touches made since the last PollEvents, not applied yet.
    bool changesPending() const { return !pending_.empty(); }

private:
    struct Change {
        enum Kind { Press, Move, Release } kind;
        int id;
        Vec2 position;
    };
    int width_;
    int height_;
    bool quit_ = false;
    std::vector<Finger> fingers_;
    std::vector<Change> pending_;
};

}  // namespace wobble
