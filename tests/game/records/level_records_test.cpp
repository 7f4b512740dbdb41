// The records of a level in the settings store: its keys, the medals of a
// win, a best time that only gets better, medals that add up, how two saves
// merge, and the time as the player reads it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/settings/settings_store.h"
#include "game/records/ghost_track.h"
#include "game/records/level_records.h"

namespace wobble {
namespace {

std::unique_ptr<SettingsStore> Store(const std::string& json = "") {
    auto storage = std::make_unique<MemoryStorage>();
    if (!json.empty()) storage->Preset(json);
    return std::make_unique<SettingsStore>(std::move(storage));
}

TEST(LevelRecordsTest, EachLevelIsNamedAfterItsFile) {
    EXPECT_EQ(LevelRecords::LevelId("scenes/level7.json"), "level7");
    EXPECT_EQ(LevelRecords::LevelId("scenes/tests/gizmo_gallery.json"), "tests.gizmo_gallery");
    EXPECT_EQ(LevelRecords::LevelId("other/x.json"), "other.x");
    EXPECT_EQ(LevelRecords::BestKey("level7"), "rec_level7_best");
    EXPECT_EQ(LevelRecords::MedalsKey("level7"), "rec_level7_medals");
    EXPECT_EQ(LevelRecords::GhostKey("level7"), "rec_level7_ghost");
}

TEST(LevelRecordsTest, AWinEarnsTheMedalsOfHowItWent) {
    struct Case {
        const char* what;
        float seconds;
        bool hit;
        float par;
        int medals;
    } cases[] = {
        {"under par, no hit", 18.0f, false, 20.0f, kMedalFinished | kMedalUnderPar | kMedalNoHit},
        {"under par, a hit", 18.0f, true, 20.0f, kMedalFinished | kMedalUnderPar},
        {"over par, no hit", 25.0f, false, 20.0f, kMedalFinished | kMedalNoHit},
        {"over par, a hit", 25.0f, true, 20.0f, kMedalFinished},
        {"exactly par is not under it", 20.0f, false, 20.0f, kMedalFinished | kMedalNoHit},
        {"a level without a par time", 5.0f, false, 0.0f, kMedalFinished | kMedalNoHit},
    };
    for (const Case& c : cases) EXPECT_EQ(LevelRecords::MedalsFor(c.seconds, c.hit, c.par), c.medals) << c.what;
}

TEST(LevelRecordsTest, TheBestTimeOnlyImprovesAndMedalsAddUp) {
    auto store = Store();
    EXPECT_FALSE(LevelRecords::Read(*store, "level3").finished);
    // First win: over par with a hit.
    LevelRecords::Update u = LevelRecords::Commit(*store, "level3", 30.0f, kMedalFinished);
    EXPECT_TRUE(u.newBest);
    EXPECT_FALSE(u.before.finished);
    EXPECT_EQ(store->GetFloat("rec_level3_best"), 30.0f);
    EXPECT_EQ(store->GetInt("rec_level3_medals"), kMedalFinished);
    // Slower, without a hit: no new best, but the no-hit medal is won.
    u = LevelRecords::Commit(*store, "level3", 34.0f, kMedalFinished | kMedalNoHit);
    EXPECT_FALSE(u.newBest);
    EXPECT_EQ(u.after.bestSeconds, 30.0f);
    EXPECT_EQ(store->GetFloat("rec_level3_best"), 30.0f);
    EXPECT_EQ(u.after.medals, kMedalFinished | kMedalNoHit);
    // Faster, under par, with a hit: a new best; the no-hit medal stays won.
    u = LevelRecords::Commit(*store, "level3", 19.5f, kMedalFinished | kMedalUnderPar);
    EXPECT_TRUE(u.newBest);
    EXPECT_EQ(u.before.bestSeconds, 30.0f);
    EXPECT_EQ(u.after.medals, kAllMedals);
    EXPECT_EQ(LevelRecords::Read(*store, "level3").bestSeconds, 19.5f);
    // Other levels are untouched.
    EXPECT_FALSE(LevelRecords::Read(*store, "level4").finished);
}

TEST(LevelRecordsTest, StoredRecordsOfTheWrongKindOrOutOfRangeReadAsNone) {
    auto store = Store(R"({"rec_a_best": "fast", "rec_a_medals": 2.5,
                           "rec_b_best": -3.0, "rec_b_medals": 255,
                           "rec_c_best": 1e9, "rec_d_best": 12.5, "rec_d_medals": 4})");
    EXPECT_FALSE(LevelRecords::Read(*store, "a").finished);
    EXPECT_EQ(LevelRecords::Read(*store, "a").medals, 0);
    EXPECT_FALSE(LevelRecords::Read(*store, "b").finished);
    EXPECT_EQ(LevelRecords::Read(*store, "b").medals, kAllMedals);  // unknown bits are dropped
    EXPECT_FALSE(LevelRecords::Read(*store, "c").finished);
    // A kept time is a finish, whatever the medal key says.
    const LevelRecord d = LevelRecords::Read(*store, "d");
    EXPECT_TRUE(d.finished);
    EXPECT_EQ(d.medals, kMedalFinished | kMedalNoHit);
}

TEST(LevelRecordsTest, TwoSavesMergeKeyByKeyTowardsTheBetterRecord) {
    const GhostPose poses[2] = {{0, 0, 0, 1, 1}, {1, 0, 0, 1, 1}};
    const std::string fastGhost = GhostTrack::Encode(poses, 2, 5, 10.0f);
    const std::string slowGhost = GhostTrack::Encode(poses, 2, 5, 12.0f);
    using V = SettingsStore::Value;
    struct Case {
        const char* key;
        V ours, theirs, merged;
    } cases[] = {
        {"rec_level1_best", V(12.0f), V(10.5f), V(10.5f)},
        {"rec_level1_best", V(9.0f), V(10.5f), V(9.0f)},
        {"rec_level1_best", V(std::string("junk")), V(10.5f), V(10.5f)},
        {"rec_level1_medals", V(kMedalFinished), V(kMedalNoHit), V(kMedalFinished | kMedalNoHit)},
        {"rec_level1_medals", V(kAllMedals), V(0), V(kAllMedals)},
        {"rec_level1_ghost", V(slowGhost), V(fastGhost), V(fastGhost)},
        {"rec_level1_ghost", V(fastGhost), V(slowGhost), V(fastGhost)},
        {"rec_level1_ghost", V(std::string("not a ghost")), V(slowGhost), V(slowGhost)},
    };
    for (const Case& c : cases) {
        V merged;
        ASSERT_TRUE(LevelRecords::Merge(c.key, c.ours, c.theirs, merged)) << c.key;
        EXPECT_EQ(merged, c.merged) << c.key;
        // Either way round.
        ASSERT_TRUE(LevelRecords::Merge(c.key, c.theirs, c.ours, merged)) << c.key;
        EXPECT_EQ(merged, c.merged) << c.key << " (swapped)";
    }
    V merged;
    EXPECT_FALSE(LevelRecords::Merge("t_Gold_count", V(1), V(2), merged));
    EXPECT_FALSE(LevelRecords::Merge("qm_unlockIndex", V(1), V(2), merged));
}

TEST(LevelRecordsTest, TimesReadAsSecondsAndHundredths) {
    struct Case {
        float seconds;
        const char* shown;
    } cases[] = {{0.0f, "0.00"}, {0.02f, "0.02"}, {11.56f, "11.56"}, {59.999f, "1:00.00"},
                 {65.2f, "1:05.20"}, {600.0f, "10:00.00"}, {-3.0f, "0.00"}};
    for (const Case& c : cases) EXPECT_EQ(LevelRecords::FormatSeconds(c.seconds), c.shown) << c.seconds;
}

}  // namespace
}  // namespace wobble
