#include "game/records/level_records.h"

#include <cmath>
#include <cstdint>

#include "engine/core/world.h"
#include "engine/scene_io/scene_list.h"
#include "game/records/ghost_track.h"

namespace wobble {

namespace {

// Longer than any run is played; a larger stored time is not one we wrote.
constexpr float kLongestRun = 24.0f * 3600.0f;

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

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
        if (s > 0.0f && s < kLongestRun) {
            r.finished = true;
            r.bestSeconds = s;
        }
    }
    r.medals = store.GetInt(MedalsKey(levelId), 0) & kAllMedals;
    // A finish is a medal of its own: a time kept means it was won.
    if (r.finished) r.medals |= kMedalFinished;
    return r;
}

int LevelRecords::MedalsFor(float seconds, bool hit, float par) {
    int m = kMedalFinished;
    if (par > 0.0f && seconds < par) m |= kMedalUnderPar;
    if (!hit) m |= kMedalNoHit;
    return m;
}

LevelRecords::Update LevelRecords::Commit(SettingsStore& store, const std::string& levelId, float seconds, int runMedals) {
    Update u;
    u.before = Read(store, levelId);
    u.runMedals = runMedals & kAllMedals;
    u.after = u.before;
    u.newBest = seconds > 0.0f && seconds < kLongestRun && (!u.before.finished || seconds < u.before.bestSeconds);
    if (u.newBest) {
        u.after.finished = true;
        u.after.bestSeconds = seconds;
        store.SetFloat(BestKey(levelId), seconds);
    }
    u.after.medals = u.before.medals | u.runMedals;
    if (u.after.medals != store.GetInt(MedalsKey(levelId), 0)) store.SetInt(MedalsKey(levelId), u.after.medals);
    return u;
}

bool LevelRecords::Merge(const std::string& key, const SettingsStore::Value& ours, const SettingsStore::Value& theirs,
                         SettingsStore::Value& merged) {
    if (key.compare(0, keyPrefix.size(), keyPrefix) != 0) return false;
    if (EndsWith(key, "_best")) {
        const float* a = std::get_if<float>(&ours);
        const float* b = std::get_if<float>(&theirs);
        if (a != nullptr && b != nullptr) {
            merged = std::fmin(*a, *b);
        } else {
            merged = a != nullptr ? ours : theirs;
        }
        return true;
    }
    if (EndsWith(key, "_medals")) {
        const int* a = std::get_if<int>(&ours);
        const int* b = std::get_if<int>(&theirs);
        merged = (a != nullptr ? *a : 0) | (b != nullptr ? *b : 0);
        return true;
    }
    if (EndsWith(key, "_ghost")) {
        // The faster run's ghost; a value that is not a track loses.
        const std::string* a = std::get_if<std::string>(&ours);
        const std::string* b = std::get_if<std::string>(&theirs);
        std::uint64_t ha = 0, hb = 0;
        float sa = 0.0f, sb = 0.0f;
        const bool okA = a != nullptr && GhostTrack::PeekHeader(*a, ha, sa);
        const bool okB = b != nullptr && GhostTrack::PeekHeader(*b, hb, sb);
        if (okA && okB) {
            merged = sb < sa ? theirs : ours;
        } else {
            merged = okB ? theirs : ours;
        }
        return true;
    }
    return false;
}

std::string LevelRecords::FormatSeconds(float seconds) {
    if (!(seconds >= 0.0f)) seconds = 0.0f;
    if (seconds > kLongestRun) seconds = kLongestRun;
    // Hundredths, rounded: a run is a whole number of 1/50 s physics steps.
    const long long cs = std::llround(static_cast<double>(seconds) * 100.0);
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
