#include "fuzz/fuzz_entries.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/finger_script.h"
#include "engine/platform/headless_platform.h"
#include "engine/core/asset_paths.h"
#include "engine/runtime/engine.h"
#include "engine/scene_io/json_text.h"
#include "engine/scene_io/scene_loader.h"
#include "engine/settings/settings_store.h"
#include "engine/settings/storage.h"
#include "game/records/ghost_track.h"
#include "game/records/level_records.h"

#ifndef WOBBLE_SOURCE_DIR
#error "the fuzz entries read the game's data: define WOBBLE_SOURCE_DIR"
#endif

namespace wobble::fuzz {

namespace {

using Json = nlohmann::json;

const std::string kDataDir = std::string(WOBBLE_SOURCE_DIR) + "/data";
const std::string kAssetDir = std::string(WOBBLE_SOURCE_DIR) + "/assets";

[[noreturn]] void Broken(const std::string& what) {
    std::fprintf(stderr, "fuzz: broken promise: %s\n", what.c_str());
    std::abort();
}

void Check(bool ok, const std::string& what) {
    if (!ok) Broken(what);
}

// The game's assets while one input runs (texture names are checked against
// them); whatever was set before comes back after.
class AssetsForInput {
public:
    AssetsForInput() : saved_(AssetRoot()) { SetAssetRoot(kAssetDir); }
    ~AssetsForInput() { SetAssetRoot(saved_); }

private:
    std::string saved_;
};

// The engine's own log stays quiet: refused data is the expected outcome.
class QuietLog {
public:
    QuietLog() : saved_(SetLogSink([](LogSeverity, const std::string&) {})) {}
    ~QuietLog() { SetLogSink(saved_); }

private:
    LogSink saved_;
};

// The strict reader against the JSON library: what one takes, the other
// takes with the same value; the strict one refuses more only for its own
// rules (duplicated keys, depth, numbers past a double).
void CompareReaders(const std::string& text) {
    Json strict;
    JsonTextError e;
    bool strictOk = ParseJsonText(text, strict, e);
    if (text.find('\0') != std::string::npos) {
        // The library stops at a NUL byte as at the end of the text; JSON has
        // no place for one outside a string, and inside it is a control character.
        Check(!strictOk, "the strict reader took a NUL byte");
        return;
    }
    Json library = Json::parse(text, nullptr, false);
    if (strictOk) {
        Check(!library.is_discarded(), "the strict reader took text the JSON library refuses");
        Check(library == strict, "the strict reader and the JSON library read different values");
        return;
    }
    Check(e.line > 0 && e.column > 0 && !e.message.empty(), "a parse error without its place");
    if (!library.is_discarded()) {
        bool ownRule = e.message.find("duplicated key") != std::string::npos ||
                       e.message.find("nests deeper") != std::string::npos ||
                       e.message.find("is too large") != std::string::npos;
        Check(ownRule, "the strict reader refused valid JSON: " + e.ToString());
    }
}

void CheckRefusal(bool ok, const LoadError& err, std::size_t objectsBefore, const World& world) {
    if (ok) return;
    Check(world.ObjectCount() == objectsBefore, "a refused scene left objects behind: " + err.ToString());
    Check(!err.file.empty() && !err.message.empty(), "a load error without a file or a message");
}

SceneLoader& SharedLoader() {
    // Prefabs and materials come from the game's own data, so the cache is
    // the same for every input.
    static SceneLoader loader(kDataDir);
    return loader;
}

class SharedStorage : public Storage {
public:
    explicit SharedStorage(std::shared_ptr<MemoryStorage> inner) : inner_(std::move(inner)) {}
    bool Read(std::string& out) override { return inner_->Read(out); }
    bool Write(const std::string& data) override { return inner_->Write(data); }
    bool SetAside() override { return inner_->SetAside(); }
    std::string Describe() const override { return "memory"; }

private:
    std::shared_ptr<MemoryStorage> inner_;
};

}  // namespace

void SceneLoad(const std::uint8_t* data, std::size_t size) {
    AssetsForInput assets;
    QuietLog quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    CompareReaders(text);
    World world;
    world.BeginBuild();
    LoadError err;
    bool ok = SharedLoader().LoadText("scenes/fuzz.json", text, world, err);
    CheckRefusal(ok, err, 0, world);
    // The world goes without running OnCreate, as after the launch check.
}

void ScenePlay(const std::uint8_t* data, std::size_t size) {
    AssetsForInput assets;
    QuietLog quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto platform = std::make_unique<HeadlessPlatform>(540, 960);
    HeadlessPlatform* fingers = platform.get();
    Engine engine(std::move(platform), kDataDir);
    engine.AttachSettings(std::make_unique<SettingsStore>(std::make_unique<MemoryStorage>()));
    // Both scenes of the list are this file, so a level that ends or restarts loads it again.
    SceneLoader loader(kDataDir);
    engine.world().SetSceneList(2, [&](int, World& w, std::string& error) {
        LoadError err;
        std::size_t before = w.ObjectCount();
        bool ok = loader.LoadText("scenes/fuzz.json", text, w, err);
        CheckRefusal(ok, err, before, w);
        if (!ok) error = err.ToString();
        return ok;
    });
    std::string error;
    if (!engine.world().LoadSceneNow(0, error)) return;
    // A press, a drag to the right and up, a release, and a tap.
    for (int frame = 0; frame < 10; ++frame) {
        if (frame == 1) fingers->Press(0, {270, 300});
        if (frame > 1 && frame < 7) fingers->Move(0, {270.0f + 40.0f * static_cast<float>(frame), 300.0f + 20.0f * static_cast<float>(frame)});
        if (frame == 7) fingers->Release(0);
        if (frame == 8) fingers->Press(1, {270, 480});
        if (frame == 9) fingers->Release(1);
        engine.RunFrame(1.0f / 60.0f);
    }
    engine.Shutdown();
}

void Settings(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto stored = std::make_shared<MemoryStorage>();
    stored->Preset(text);
    {
        SettingsStore s(std::make_unique<SharedStorage>(stored));
        // Only a document that is not one JSON object is set aside; a bad value costs its key alone.
        if (size <= kMaxSettingsDocumentBytes && text.find('\0') == std::string::npos) {
            Json doc = Json::parse(text, nullptr, false);
            Check(!(doc.is_object() && s.loadedCorrupt()), "a document of one object was set aside whole");
        }
        (void)s.GetInt("t_Gold_count", 0);
        (void)s.GetFloat("qm_unlockPercentage", 0.0f);
        (void)s.GetString("t_skinName");
        // The level records as the game reads them: a ghost's text either is
        // refused or gives poses that are numbers and keep to the bit when
        // written again; a record's time and medals read within their ranges.
        for (const auto& [key, value] : s.values()) {
            if (key.rfind(LevelRecords::keyPrefix, 0) != 0) continue;
            if (const std::string* ghost = std::get_if<std::string>(&value)) {
                GhostTrack track;
                std::string error;
                if (!GhostTrack::Parse(*ghost, track, error)) {
                    Check(!error.empty(), "a ghost refused without a reason");
                    continue;
                }
                Check(!track.poses.empty() && track.StepOf(track.poses.size() - 1) == track.steps, "a ghost that does not end at its finish");
                const std::string again = GhostTrack::Encode(track.poses.data(), track.poses.size(), track.levelHash, track.seconds);
                GhostTrack back;
                Check(GhostTrack::Parse(again, back, error), "a ghost written again does not read: " + error);
                Check(back.poses.size() == track.poses.size() || back.stride > 1, "a ghost written again lost poses");
            }
            const std::string id = key.substr(LevelRecords::keyPrefix.size(), key.rfind('_') - LevelRecords::keyPrefix.size());
            const LevelRecord r = LevelRecords::Read(s, id);
            Check((r.medals & ~kAllMedals) == 0 && (!r.finished || r.bestSeconds > 0.0f), "a record out of its range");
        }
        s.SetInt("fuzz_int", 7);
        s.SetFloat("fuzz_float", 0.5f);
        s.SetString("fuzz_string", "x");
        Check(s.Flush(), "a write to memory failed");
    }
    // What the store writes always reads back, whole and with what was set.
    const std::string written = stored->data();
    int warnings = 0;
    SettingsStore again(std::make_unique<SharedStorage>(stored), [&](const std::string&) { ++warnings; });
    Check(!again.loadedCorrupt() && warnings == 0, "the store could not read what it wrote: " + written.substr(0, 200));
    Check(again.GetInt("fuzz_int", 0) == 7 && again.GetFloat("fuzz_float", 0) == 0.5f && again.GetString("fuzz_string") == "x",
          "values set did not read back");
    // And writing it again changes nothing.
    again.SetInt("fuzz_int", 8);
    again.SetInt("fuzz_int", 7);
    Check(again.Flush() && stored->data() == written, "a second save wrote a different document");
}

void FingerScriptInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    FingerScript script;
    std::string error;
    if (!script.Parse(text, "fuzz", error)) {
        Check(error.rfind("fuzz", 0) == 0, "a script error that does not name the script: " + error);
        Check(script.events().empty(), "a refused script kept events");
        return;
    }
    // Played frame by frame and recorded, the touches make a script that parses.
    HeadlessPlatform platform(540, 960);
    FingerRecorder recorder;
    constexpr std::int64_t kFramesPlayed = 3000;
    const std::int64_t last = std::min<std::int64_t>(script.lastFrame() + 2, kFramesPlayed);
    for (std::int64_t frame = 0; frame <= last; ++frame) {
        script.Apply(frame, platform);
        platform.PollEvents();
        recorder.Observe(frame, platform.fingers());
    }
    FingerScript replay;
    Check(replay.Parse(recorder.text(), "recorded", error), "a recorded script does not parse: " + error);
    script.Apply(script.lastFrame(), platform);
    Check(script.finished(), "events left after the last frame");
}

Entry FindEntry(const std::string& target) {
    if (target == "scene_load") return &SceneLoad;
    if (target == "scene_play") return &ScenePlay;
    if (target == "settings") return &Settings;
    if (target == "finger_script") return &FingerScriptInput;
    return nullptr;
}

}  // namespace wobble::fuzz
