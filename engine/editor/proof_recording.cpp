#include "engine/editor/proof_recording.h"

#include "engine/editor/editor_session.h"
#include "engine/platform/headless_platform.h"
#include "engine/runtime/engine.h"

namespace wobble {

namespace {

// Lets go of every finger and runs an editing frame (no time passes) so the
// platform takes it: a recording never starts on a finger already down,
// whose release it would write down without its press.
void LiftEveryFinger(EditorSession& session, Engine& engine, HeadlessPlatform& platform) {
    bool any = false;
    for (int id = 0; id <= FingerScript::kMaxFinger; ++id) {
        if (!platform.IsDown(id)) continue;
        platform.Release(id);
        any = true;
    }
    if (any) engine.RunFrame(session.NextFrameDelta(0.0f));
}

}  // namespace

bool RecordProofHeadless(EditorSession& session, Engine& engine, HeadlessPlatform& platform, ProofFingers& fingers,
                         std::string& error, std::int64_t maxFrames) {
    // A recording starts with the hand off the screen, as a designer's does.
    if (session.mode() == EditorMode::Editing) LiftEveryFinger(session, engine, platform);
    if (!session.RecordProof(error)) return false;
    std::int64_t frame = 0;
    for (; frame < maxFrames && session.mode() == EditorMode::Recording; ++frame) {
        fingers.Drive(frame);
        engine.RunFrame(session.NextFrameDelta(1.0f / 60.0f));
        session.AfterFrame();
    }
    if (session.mode() == EditorMode::Recording) session.StopPlay();
    const bool timedOut = frame >= maxFrames && session.status().rfind("recording stopped", 0) == 0;
    LiftEveryFinger(session, engine, platform);
    if (timedOut) {
        error = "the level was not won in " + std::to_string(maxFrames / 60) + " s of play: no proof saved";
        return false;
    }
    if (session.status().rfind("proof saved", 0) != 0) {
        error = session.status();
        return false;
    }
    return true;
}

}  // namespace wobble
