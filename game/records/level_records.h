// LevelRecords: the player's records of each level, kept in the settings store
// beside the progress: the best time, the medals ever won there, and the ghost
// of the best run. The keys are per level, named after the level's file
// (scenes/level7.json gives "level7"), and new: a settings file from before
// them loads as it is, with no records yet. Each key merges on its own when
// two games' saves meet (Merge): the best time is the smaller, medals add up,
// a ghost goes with the faster run.
//
//   "rec_level7_best"    float   seconds of the best finish (missing: never finished)
//   "rec_level7_medals"  int     the Medal bits won on any run
//   "rec_level7_ghost"   string  the best run's path (GhostTrack text), for the level file it was played on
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
    static std::string MedalsKey(const std::string& levelId) { return keyPrefix + levelId + "_medals"; }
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

    // How two saves' values of one key become one (two games, or two tabs,
    // saving the same progress): false when the key is not a record key.
    static bool Merge(const std::string& key, const SettingsStore::Value& ours, const SettingsStore::Value& theirs,
                      SettingsStore::Value& merged);

    // Seconds as the player reads them: "23.46", "1:05.20".
    static std::string FormatSeconds(float seconds);
};

}  // namespace wobble
