// The records of a level in the settings store: its keys, the medals of a
// win, a best time that only gets better, medals that add up, two games'
// saves that keep the better of each, and the time as the player reads it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/settings/file_storage.h"
#include "engine/settings/settings_store.h"
#include "game/records/ghost_track.h"
#include "game/records/level_records.h"
#include "tests/support/test_support.h"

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
    EXPECT_EQ(LevelRecords::UnderParKey("level7"), "rec_level7_underPar");
    EXPECT_EQ(LevelRecords::NoHitKey("level7"), "rec_level7_noHit");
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
    EXPECT_FALSE(store->HasKey("rec_level3_underPar"));
    EXPECT_FALSE(store->HasKey("rec_level3_noHit"));
    // Slower, without a hit: no new best, but the no-hit medal is won.
    u = LevelRecords::Commit(*store, "level3", 34.0f, kMedalFinished | kMedalNoHit);
    EXPECT_FALSE(u.newBest);
    EXPECT_EQ(u.after.bestSeconds, 30.0f);
    EXPECT_EQ(store->GetFloat("rec_level3_best"), 30.0f);
    EXPECT_EQ(u.after.medals, kMedalFinished | kMedalNoHit);
    EXPECT_EQ(store->GetInt("rec_level3_noHit"), 1);
    // Faster, under par, with a hit: a new best; the no-hit medal stays won.
    u = LevelRecords::Commit(*store, "level3", 19.5f, kMedalFinished | kMedalUnderPar);
    EXPECT_TRUE(u.newBest);
    EXPECT_EQ(u.before.bestSeconds, 30.0f);
    EXPECT_EQ(u.after.medals, kAllMedals);
    EXPECT_EQ(store->GetInt("rec_level3_underPar"), 1);
    EXPECT_EQ(store->GetInt("rec_level3_noHit"), 1);
    EXPECT_EQ(LevelRecords::Read(*store, "level3").bestSeconds, 19.5f);
    EXPECT_EQ(LevelRecords::Read(*store, "level3").medals, kAllMedals);
    // Other levels are untouched.
    EXPECT_FALSE(LevelRecords::Read(*store, "level4").finished);
}

TEST(LevelRecordsTest, StoredRecordsOfTheWrongKindOrOutOfRangeReadAsNone) {
    auto store = Store(R"({"rec_a_best": "fast", "rec_a_underPar": 1.0, "rec_a_noHit": "yes",
                           "rec_b_best": -3.0, "rec_b_underPar": 7, "rec_b_noHit": 1,
                           "rec_c_best": 1e9, "rec_d_best": 12.5, "rec_d_noHit": 1})");
    EXPECT_FALSE(LevelRecords::Read(*store, "a").finished);
    EXPECT_EQ(LevelRecords::Read(*store, "a").medals, 0);
    EXPECT_FALSE(LevelRecords::Read(*store, "b").finished);
    EXPECT_EQ(LevelRecords::Read(*store, "b").medals, kMedalNoHit);  // only a 1 is a medal
    EXPECT_FALSE(LevelRecords::Read(*store, "c").finished);
    // A kept time is a finish.
    const LevelRecord d = LevelRecords::Read(*store, "d");
    EXPECT_TRUE(d.finished);
    EXPECT_EQ(d.medals, kMedalFinished | kMedalNoHit);
}

// Two games saving the same progress (two windows on one folder): each
// keeps the medals the other won, and the faster best time stays with the
// ghost of the run that made it, whichever game saved last.
TEST(LevelRecordsTest, TwoGamesSavingTheirRecordsKeepTheFasterRunAndEveryMedal) {
    testing::TempDir dir;
    const GhostPose poses[2] = {{0, 0, 0, 1, 1}, {1, 0, 0, 1, 1}};
    const std::string oldGhost = GhostTrack::Encode(poses, 2, 5, 30.0f);
    dir.Write("settings.json", R"({"rec_level2_best": 30.0, "rec_level2_ghost": ")" + oldGhost + R"("})");
    auto open = [&] {
        auto s = std::make_unique<SettingsStore>(std::make_unique<FileStorage>(dir.File("settings.json")));
        // The rule every level scene gives the store for each level.
        s->MergeBySmallest(LevelRecords::BestKey("level2"), {LevelRecords::GhostKey("level2")});
        return s;
    };
    auto a = open();
    auto b = open();
    const std::string fastGhost = GhostTrack::Encode(poses, 2, 5, 21.0f);
    const std::string slowGhost = GhostTrack::Encode(poses, 2, 5, 26.0f);
    // A wins under par, fast; B wins without a hit, slower, and saves last.
    LevelRecords::Commit(*a, "level2", 21.0f, kMedalFinished | kMedalUnderPar);
    a->SetString("rec_level2_ghost", fastGhost);
    ASSERT_TRUE(a->Flush());
    LevelRecords::Commit(*b, "level2", 26.0f, kMedalFinished | kMedalNoHit);
    b->SetString("rec_level2_ghost", slowGhost);
    ASSERT_TRUE(b->Flush());
    auto c = open();
    const LevelRecord r = LevelRecords::Read(*c, "level2");
    EXPECT_EQ(r.bestSeconds, 21.0f);
    EXPECT_EQ(r.medals, kAllMedals);
    EXPECT_EQ(c->GetString("rec_level2_ghost"), fastGhost) << "the ghost goes with its time";
    // A later save of B does not take the faster run back.
    b->SetInt("t_Gold_count", 5);
    ASSERT_TRUE(b->Flush());
    EXPECT_EQ(open()->GetFloat("rec_level2_best"), 21.0f);
    EXPECT_EQ(b->GetString("rec_level2_ghost"), fastGhost);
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
