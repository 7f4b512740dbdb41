/*
 * Keeps each level's best time and medals in the settings store under keys built from the level's
 * id. Read turns the stored values into a record, dropping times out of range; Commit reads that
 * record first, then writes just what a winning run improves, and returns both states. The finish
 * medal has no key of its own: it follows from a kept time. KeepMergeRules ties each ghost key to
 * its best time, and the ghost text itself is not written here.
 */
#include "game/records/level_records.h"

#include <cmath>
#include <cstdint>

#include "engine/core/world.h"
#include "engine/scene_io/scene_list.h"

namespace wobble {

namespace {

// Longer than any run is played; a larger stored time is not one we wrote.
constexpr float kLongestRun = 24.0f * 3600.0f;

bool EndsWith(const std::string& s, const std::string& tail) {
    // The size test must come first, or the unsigned subtraction would wrap for a short string.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

// "scenes/world2/level7.json" becomes "world2.level7". The stored keys are built from this result,
// so changing the mapping would orphan records already saved.
std::string LevelRecords::LevelId(const std::string& sceneFile) {
    std::string id = sceneFile;
    const std::string folder = "scenes/";
    if (id.compare(0, folder.size(), folder) == 0) id = id.substr(folder.size());
    if (EndsWith(id, ".json")) id.resize(id.size() - 5);
    for (char& c : id) {
        if (c == '/') c = '.';
    }
    return id;
}

std::string LevelRecords::LevelIdOf(const World& world, int index) {
    const SceneList* list = world.Get<SceneList>();
    if (list != nullptr && index >= 0 && index < list->count()) return LevelId(list->scenes[static_cast<std::size_t>(index)].file);
    return "scene" + std::to_string(index);
}

LevelRecord LevelRecords::Read(const SettingsStore& store, const std::string& levelId) {
    LevelRecord r;
    const std::string best = BestKey(levelId);
    if (store.HasFloat(best)) {
        const float s = store.GetFloat(best);
        // NaN fails this test as well and reads as no finish.
        if (s > 0.0f && s < kLongestRun) {
            r.finished = true;
            r.bestSeconds = s;
        }
    }
    // A kept time is the finish medal; the others are won once and kept.
    if (r.finished) r.medals |= kMedalFinished;
    if (store.GetInt(UnderParKey(levelId), 0) == 1) r.medals |= kMedalUnderPar;
    if (store.GetInt(NoHitKey(levelId), 0) == 1) r.medals |= kMedalNoHit;
    return r;
}

int LevelRecords::MedalsFor(float seconds, bool hit, float par) {
    int m = kMedalFinished;
    // Strictly less: a run that equals the par time does not earn the medal.
    if (par > 0.0f && seconds < par) m |= kMedalUnderPar;
    if (!hit) m |= kMedalNoHit;
    return m;
}

LevelRecords::Update LevelRecords::Commit(SettingsStore& store, const std::string& levelId, float seconds, int runMedals) {
    Update u;
    u.before = Read(store, levelId);
    u.runMedals = runMedals & kAllMedals;
    u.after = u.before;
    // An equal time is not a new best, so the earlier record stands.
    u.newBest = seconds > 0.0f && seconds < kLongestRun && (!u.before.finished || seconds < u.before.bestSeconds);
    if (u.newBest) {
        u.after.finished = true;
        u.after.bestSeconds = seconds;
        store.SetFloat(BestKey(levelId), seconds);
    }
    u.after.medals = u.before.medals | u.runMedals;
    // A run whose time is rejected, such as 0 seconds, must not report a finish medal that the
    // next Read could not find.
    if (!u.after.finished) u.after.medals &= ~kMedalFinished;
    if ((u.runMedals & kMedalUnderPar) != 0) store.SetInt(UnderParKey(levelId), 1);
    if ((u.runMedals & kMedalNoHit) != 0) store.SetInt(NoHitKey(levelId), 1);
    return u;
}

void LevelRecords::KeepMergeRules(SettingsStore& store, const World& world) {
    const SceneList* list = world.Get<SceneList>();
    const int count = list != nullptr ? list->count() : 0;
    // Starts at 1, so scene 0 gets no rule.
    for (int i = 1; i < count; ++i) {
        const std::string id = LevelIdOf(world, i);
        store.MergeBySmallest(BestKey(id), {GhostKey(id)});
    }
    // With no scenes listed, LevelIdOf falls back to "scene<index>", and the active scene is
    // registered under that id.
    if (count == 0) {
        const std::string id = LevelIdOf(world, world.activeSceneIndex());
        store.MergeBySmallest(BestKey(id), {GhostKey(id)});
    }
}

std::string LevelRecords::FormatSeconds(float seconds) {
    // The negated test sends NaN to 0 along with negative times.
    if (!(seconds >= 0.0f)) seconds = 0.0f;
    if (seconds > kLongestRun) seconds = kLongestRun;
    // Hundredths, rounded: a run is a whole number of 1/50 s physics steps.
    const long long cs = std::llround(static_cast<double>(seconds) * 100.0);
    // Splitting after rounding lets carries through: 59.996 s is 6000 hundredths and reads
    // "1:00.00", not "60.00". 65.2 s is 6520, so 1 minute, 5 seconds and 20 hundredths.
    const long long minutes = cs / 6000;
    const long long rest = cs % 6000;
    const long long s = rest / 100;
    const long long h = rest % 100;
    std::string out;
    if (minutes > 0) out = std::to_string(minutes) + ":" + (s < 10 ? "0" : "");
    out += std::to_string(s) + "." + (h < 10 ? "0" : "") + std::to_string(h);
    return out;
}

}  // namespace wobble
