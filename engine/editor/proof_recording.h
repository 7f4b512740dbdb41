// Recording a level's proof without a window: the editor session's own
// Recording mode (a fresh run, the program's seed, clocks from zero, fixed
// 1/60 s frames) played by a hand that is not a mouse: the fingers of a
// finger script, or any other player the program passes in (the game's route
// bot). On a win the session saves the fingers beside the level, as the
// window's Record proof does; `wobble --edit` runs it as `record-proof`.
//
//   ScriptFingers hand(platform);
//   if (!hand.Load("win.fingers", error)) ...
//   if (!RecordProofHeadless(session, engine, platform, hand, error)) ...
#pragma once

#include <cstdint>
#include <string>

#include "engine/input/finger_script.h"

namespace wobble {

class Engine;
class EditorSession;
class HeadlessPlatform;

// Whoever plays a recording: moves the fingers before each frame of it.
class ProofFingers {
public:
    virtual ~ProofFingers() = default;
    // `frame` counts the recording's frames from 0.
    virtual void Drive(std::int64_t frame) = 0;
};

// The fingers of a finger script, frame for frame.
class ScriptFingers : public ProofFingers {
public:
    explicit ScriptFingers(HeadlessPlatform& platform) : platform_(platform) {}
    bool Load(const std::string& path, std::string& error) { return script_.Load(path, error); }
    void Drive(std::int64_t frame) override { script_.Apply(frame, platform_); }
    const FingerScript& script() const { return script_; }

private:
    HeadlessPlatform& platform_;
    FingerScript script_;
};

// The longest recording: a level is won well inside this or not at all.
constexpr std::int64_t kMaxProofFrames = 60 * 150;

// Records the open scene's proof: true when the level was won and its proof
// saved (the session's status says where); false with the reason otherwise
// (lost, not won within `maxFrames`, unsaved edits, a save that failed), and
// nothing is saved. The session is back to editing either way, every finger
// lifted.
bool RecordProofHeadless(EditorSession& session, Engine& engine, HeadlessPlatform& platform, ProofFingers& fingers,
                         std::string& error, std::int64_t maxFrames = kMaxProofFrames);

}  // namespace wobble
