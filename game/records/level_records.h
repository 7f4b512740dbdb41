// LevelRecords: the player's records of each level, kept in the settings store
// beside the progress: the best time, the medals won there, and the ghost of
// the best run. The keys are per level, named after the level's file
// (scenes/level7.json gives "level7"), and new: a settings file from before
// them loads as it is, with no records yet. Each merges sensibly when two
// games' saves meet: a medal's key only ever goes from missing to 1 (so either
// game's medal is kept), and the best time goes with its ghost to the faster
// run (KeepMergeRules registers that with the store).
//
//   "rec_level7_best"      float   seconds of the best finish (missing: never finished; the finish medal)
//   "rec_level7_underPar"  int     1 once won in less than the par time
//   "rec_level7_noHit"     int     1 once won without a hit
//   "rec_level7_ghost"     string  the best run's path (GhostTrack text), for the level file it was played on
//
//   LevelRecord r = LevelRecords::Read(store, LevelRecords::LevelIdOf(world, sceneIndex));
//   LevelRecords::Update u = LevelRecords::Commit(store, id, seconds, LevelRecords::MedalsFor(seconds, hit, par));
#pragma once

#include <string>

#include "engine/settings/settings_store.h"

namespace wobble {

class World;

// The three medals of a level, as bits.
enum Medal : int {
    kMedalFinished = 1,  // won
    kMedalUnderPar = 2,  // won in less than the level's par time (its designer's clear time)
    kMedalNoHit = 4,     // won without a hit
    kAllMedals = 7,
};

struct LevelRecord {
    bool finished = false;    // a best time is kept
    float bestSeconds = 0.0f;
    int medals = 0;
};

class LevelRecords {
public:
    static inline const std::string keyPrefix = "rec_";

    // "scenes/level7.json" -> "level7"; folders below scenes/ are joined with '.'.
    static std::string LevelId(const std::string& sceneFile);
    // The id of scene `index` of the world's scene list ("scene<index>" when the world has none).
    static std::string LevelIdOf(const World& world, int index);
    static std::string BestKey(const std::string& levelId) { return keyPrefix + levelId + "_best"; }
    static std::string UnderParKey(const std::string& levelId) { return keyPrefix + levelId + "_underPar"; }
    static std::string NoHitKey(const std::string& levelId) { return keyPrefix + levelId + "_noHit"; }
    static std::string GhostKey(const std::string& levelId) { return keyPrefix + levelId + "_ghost"; }

    // What is stored; values of the wrong kind or out of range read as missing.
    static LevelRecord Read(const SettingsStore& store, const std::string& levelId);

    // The medals of one winning run. A par of 0 or less offers no par medal.
    static int MedalsFor(float seconds, bool hit, float par);

    struct Update {
        LevelRecord before;
        LevelRecord after;
        int runMedals = 0;
        bool newBest = false;  // faster than the best before (or the first finish)
    };
    // Keeps a winning run: the best time if it is better, the medals added.
    static Update Commit(SettingsStore& store, const std::string& levelId, float seconds, int runMedals);

    // Tells the store how the records of every level of the world's scene
    // list merge when two games save the same progress (two windows, two
    // tabs): the faster best time wins, and its ghost goes with it.
    static void KeepMergeRules(SettingsStore& store, const World& world);

    // Seconds as the player reads them: "23.46", "1:05.20".
    static std::string FormatSeconds(float seconds);
};

}  // namespace wobble
