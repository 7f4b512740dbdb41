// LevelRunRecorder: times the run of a level and keeps its records. From the
// level's start it counts physics steps, notes any hit the jelly takes and
// writes the body's pose of every step into a ghost track; when the level is
// won it works out the medals, keeps the best time, the medals and (for a
// new best) the run's ghost in the settings store (LevelRecords), then raises
// RunRecordedEvent for the success screen. At create it reads the level's
// records and its ghost, and drops a ghost recorded on another version of the
// level file. One per level scene, on the managers' object.
//
//   LevelRunRecorder::instance->lastRun().newBest
//   const GhostTrack* g = LevelRunRecorder::instance->ghost();   // null: none to show
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/event_list.h"
#include "engine/core/ref.h"
#include "game/base/mono_singleton.h"
#include "game/records/ghost_track.h"
#include "game/records/level_records.h"

namespace wobble {

class SoftBodyActor;

class LevelRunRecorder : public MonoSingleton<LevelRunRecorder> {
public:
    // One won run as the success screen shows it.
    struct RunResult {
        bool recorded = false;     // a win was kept in this scene
        float seconds = 0.0f;      // start to finish
        float par = 0.0f;          // the level's par time, 0 when it has none
        int runMedals = 0;         // won on this run
        int allMedals = 0;         // won on any run, this one included
        bool newBest = false;
        bool hadBest = false;      // a best time was kept before this run
        float previousBest = 0.0f;
        float bestSeconds = 0.0f;  // the best time now
    };

    // Raised once the winning run is kept (lastRun() holds it).
    EventList<> RunRecordedEvent;

    void OnCreate() override;
    void OnStart() override;
    void OnPhysicsStep() override;

    const std::string& levelId() const { return levelId_; }
    std::uint64_t levelHash() const { return levelHash_; }
    const LevelRecord& record() const { return record_; }
    // The level's par time (its route's clear time), 0 without one.
    float par() const { return par_; }
    // The stored best run's ghost for this version of the level, or null.
    const GhostTrack* ghost() const { return hasGhost_ ? &ghost_ : nullptr; }
    const RunResult& lastRun() const { return lastRun_; }
    // Physics steps since the level started, and whether it has.
    std::int64_t steps() const { return steps_; }
    bool hit() const { return hit_; }
    // The poses of the run so far, one a physics step (pose i: the body after i steps).
    const std::vector<GhostPose>& run() const { return run_; }

    // The pose of a soft body as a ghost keeps it: its centre, its turn about
    // z and its extents along its own axes over their rest lengths.
    static GhostPose PoseOf(const SoftBodyActor& body, float restWidth, float restHeight);
    // A body's rest extents along its own x and y (world units).
    static void RestExtents(const SoftBodyActor& body, float& width, float& height);

private:
    void OnLevelStarted();
    void OnLevelSuccess();
    void OnDamaged(int healthLeft);
    bool SamplePlayer(GhostPose& pose);

    std::string levelId_;
    std::uint64_t levelHash_ = 0;
    LevelRecord record_;
    float par_ = 0.0f;
    GhostTrack ghost_;
    bool hasGhost_ = false;
    std::vector<GhostPose> run_;  // room for GhostTrack::kMaxRecordedPoses, made at create
    bool running_ = false;
    bool hit_ = false;
    std::int64_t steps_ = 0;
    float restWidth_ = 1.0f;
    float restHeight_ = 1.0f;
    float lastAngle_ = 0.0f;  // the run's turn so far, counted on past a full turn
    RunResult lastRun_;
};

}  // namespace wobble
