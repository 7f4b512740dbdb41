// Shared test helpers: temporary folders, small data folders written from
// strings, and an Engine on the headless platform with settings in memory.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/math/vec3.h"
#include "engine/platform/headless_platform.h"
#include "engine/runtime/engine.h"
#include "engine/settings/storage.h"
#include "tests/support/spies.h"

namespace wobble::testing {

// A fresh folder under the system temp folder, removed when this goes away.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string File(const std::string& relative) const { return path_ + "/" + relative; }
    void Write(const std::string& relative, const std::string& text) const;
    std::string Read(const std::string& relative) const;
    bool Exists(const std::string& relative) const;

private:
    std::string path_;
};

// A storage that a test can look into after the store wrote to it.
struct SharedMemoryStorage : Storage {
    std::shared_ptr<MemoryStorage> inner = std::make_shared<MemoryStorage>();
    bool Read(std::string& out) override { return inner->Read(out); }
    bool Write(const std::string& data) override { return inner->Write(data); }
    bool SetAside() override { return inner->SetAside(); }
    std::string Describe() const override { return "memory"; }
};

struct TestEngine {
    std::unique_ptr<Engine> engine;
    SpyPlatform* platform = nullptr;
    std::shared_ptr<MemoryStorage> storage;

    World& world() { return engine->world(); }
    SettingsStore& settings() { return engine->settings(); }
    void Frames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) engine->RunFrame(dt);
    }
};

// An engine over dataDir on a SpyPlatform, with its settings in memory
// (optionally preset with a JSON document).
// Fails the current test when the data does not load.
TestEngine MakeEngine(const std::string& dataDir, const std::string& settingsJson = "", int width = 540,
                      int height = 960);

// Component-wise closeness of two vectors (each failing component reported).
void ExpectNear(const Vec3& got, const Vec3& want, float tolerance = 1e-4f);

// Runs the built program (WOBBLE_BINARY) with `args`; its exit status and
// everything it printed, standard output and error together. withoutDisplay
// hides the display from it (the offscreen paths must not need one).
struct ProgramRun {
    int status = -1;
    std::string output;
};
ProgramRun RunProgram(const std::string& args, bool withoutDisplay = false);

// A positive whole number from the environment (how long a soak runs, how
// many kills), or `fallback` when the variable is unset or not one.
long long EnvCount(const char* name, long long fallback);

// Writes data/scenes.json and one scene file per entry: scene i gets the given objects JSON array text.
void WriteScenes(const TempDir& dir, const std::map<int, std::string>& objectsByScene, int count);

}  // namespace wobble::testing
