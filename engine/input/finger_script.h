// FingerScript: a timeline of finger events for headless runs and tests
// (`wobble --replay FILE` plays one). One event per line; '#' starts a comment.
//
//   <time> press   <finger> <x> <y>
//   <time> move    <finger> <x> <y>
//   <time> release <finger>
//   <time> tap     <finger> <x> <y>                       press, release a frame later
//   <time> drag    <finger> <x0> <y0> <x1> <y1> <frames>  press, a move each frame, release
//
//   screen  <width> <height>                              the screen the script was made on
//
// <time> is a frame number counted from 0 (the first frame of the run), or
// seconds with an "s" suffix ("1.5s"), rounded to the nearest frame. Positions
// are pixels (x right, y up) or percentages of the screen's width and height
// with a "%" suffix, resolved against the screen when played. Fingers are
// 0..63. A script is outside input: every fault is reported with its line,
// and a finger pressed twice, or moved or released while up, is a fault.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wobble {

class HeadlessPlatform;
struct Finger;

struct FingerEvent {
    enum class Kind { Press, Move, Release };
    std::int64_t frame = 0;
    Kind kind = Kind::Press;
    int finger = 0;
    float x = 0.0f;
    float y = 0.0f;
    bool xPercent = false;
    bool yPercent = false;
    int line = 0;  // source line, for messages
};

class FingerScript {
public:
    static constexpr std::size_t kMaxBytes = 1 << 20;
    // About an hour of a finger moving every frame; drags expand into one
    // event a frame, so this bounds what a short script may ask of memory.
    static constexpr std::size_t kMaxEvents = 200000;
    static constexpr int kMaxFinger = 63;

    // Parses `text` (named `label` in errors). On failure the script is empty
    // and `error` reads "label:line: what is wrong".
    bool Parse(const std::string& text, const std::string& label, std::string& error, float framesPerSecond = 60.0f);
    // Reads and parses a file.
    bool Load(const std::string& path, std::string& error, float framesPerSecond = 60.0f);

    // Hands every event due at or before `frame` to the platform; call it
    // before running that frame.
    void Apply(std::int64_t frame, HeadlessPlatform& platform);
    void Rewind() { cursor_ = 0; }

    const std::vector<FingerEvent>& events() const { return events_; }
    // The frame of the last event, or -1 for an empty script.
    std::int64_t lastFrame() const { return events_.empty() ? -1 : events_.back().frame; }
    bool finished() const { return cursor_ >= events_.size(); }
    // The screen the script says it was made on (its "screen" line), in
    // pixels; 0 when it does not say. Pixel positions only mean the same
    // touches on a screen of that size.
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }

private:
    std::vector<FingerEvent> events_;
    std::size_t cursor_ = 0;
    int screenWidth_ = 0;
    int screenHeight_ = 0;
};

// Writes what real fingers did, frame by frame, in the same format.
class FingerRecorder {
public:
    // Says the screen's size in the script (call it before the first Observe).
    void NoteScreen(int width, int height);
    void Observe(std::int64_t frame, const std::vector<Finger>& fingers);
    const std::string& text() const { return text_; }

private:
    struct Seen {
        int id;
        float x;
        float y;
    };
    std::vector<Seen> down_;
    std::string text_ = "# recorded fingers: frame action finger x y (pixels, y up)\n";
};

}  // namespace wobble
