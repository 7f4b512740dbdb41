/*
 * Replays recorded touches against the level they belong to and reports how it ended. The proof's
 * path gives the scene, a headless engine is built and booted on it, and the script then feeds the
 * platform one frame at a time until the game ends or the frames run out.
 */
#include "game/testtools/proof_replay.h"

#include <memory>

#include "engine/input/finger_script.h"
#include "engine/math/random.h"
#include "engine/platform/headless_platform.h"
#include "engine/runtime/engine.h"
#include "engine/runtime/world_state.h"
#include "engine/settings/settings_store.h"
#include "engine/settings/storage.h"
#include "game/core/game_manager.h"

namespace wobble {

namespace {

// The program's seed for the game's random numbers (app/game_start.cpp); the
// editor records its proofs from it too.
constexpr std::uint64_t kProgramSeed = 0x5eed;
constexpr float kFrame = 1.0f / 60.0f;

}  // namespace

// "scenes/proofs/level3.fingers" splits into "scenes/" and "level3", giving "scenes/level3.json".
// An empty result means the path is no proof, which includes a bare ".fingers" with no name.
std::string SceneOfProof(const std::string& proofFile) {
    const std::string marker = "proofs/";
    std::size_t at = proofFile.rfind(marker);
    if (at == std::string::npos) return {};
    std::string name = proofFile.substr(at + marker.size());
    const std::string tail = ".fingers";
    if (name.size() <= tail.size() || name.compare(name.size() - tail.size(), tail.size(), tail) != 0) return {};
    name.resize(name.size() - tail.size());
    return proofFile.substr(0, at) + name + ".json";
}

bool ReplayProof(const std::string& dataDir, const std::string& proofFile, ProofRun& out, std::string& error) {
    out = ProofRun{};
    out.scene = SceneOfProof(proofFile);
    if (out.scene.empty()) {
        error = proofFile + " is not a proof (proofs/<level>.fingers)";
        return false;
    }
    FingerScript script;
    if (!script.Load(dataDir + "/" + proofFile, error)) return false;
    const int width = script.screenWidth() > 0 ? script.screenWidth() : 540;
    const int height = script.screenHeight() > 0 ? script.screenHeight() : 960;
    auto platform = std::make_unique<HeadlessPlatform>(width, height);
    // The engine takes ownership of the platform below, so this plain pointer is kept for feeding
    // touches and is valid only while the engine lives.
    HeadlessPlatform* fingers = platform.get();
    Engine engine(std::move(platform), dataDir);
    LoadError le;
    if (!engine.LoadData(le)) {
        error = le.ToString();
        return false;
    }
    int index = -1;
    for (int i = 0; i < engine.sceneList().count(); ++i) {
        if (engine.sceneList().scenes[static_cast<std::size_t>(i)].file == out.scene) index = i;
    }
    if (index < 0) index = engine.AddSceneFile(out.scene, le);
    if (index < 0) {
        error = le.ToString();
        return false;
    }
    // Settings and seed go in before Boot, so start-up already runs with them.
    engine.AttachSettings(std::make_unique<SettingsStore>(std::make_unique<MemoryStorage>()));
    engine.world().random().Seed(kProgramSeed);
    if (!engine.Boot(index, error)) return false;
    // With the last touch at frame 300 the loop runs through frame 900; if the level is still
    // going, frames is 901, won and lost both stay false, and the call still returns true.
    const long long last = script.lastFrame() + 600;
    for (long long frame = 0; frame <= last; ++frame) {
        script.Apply(frame, *fingers);
        engine.RunFrame(kFrame);
        out.frames = frame + 1;
        GameManager* gm = GameManager::instance.get();
        if (gm != nullptr && gm->hasEnded()) {
            out.won = gm->isLevelSuccessful;
            out.lost = !gm->isLevelSuccessful;
            break;
        }
    }
    out.hash = WorldStateHash(engine);
    return true;
}

}  // namespace wobble
