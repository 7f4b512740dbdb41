#include "app/run_summary.h"

#include <cmath>
#include <cstdio>

#include "app/game_start.h"
#include "engine/runtime/engine.h"
#include "engine/runtime/world_state.h"
#include "game/player/drawn_size.h"
#include "game/player/player_controller.h"

namespace wobble {

namespace {

// Two decimals, without a "-0.00" for a value that rounds to nothing.
double Shown(float v) { return std::fabs(v) < 0.005f ? 0.0 : static_cast<double>(v); }

}  // namespace

std::string RunSummaryLine(Engine& engine, int frames) {
    int index = engine.world().activeSceneIndex();
    const SceneList& scenes = engine.sceneList();
    std::string name = index >= 0 && index < scenes.count() ? scenes.scenes[static_cast<std::size_t>(index)].name : "?";
    std::string line = "wobble: scene " + std::to_string(index) + " \"" + name + "\" level " + LevelState() + " after " +
                       std::to_string(frames) + " frames; ";
    // The hash first: drawing the skin for its size must not be what it hashes.
    const std::string hash = WorldStateHashText(WorldStateHash(engine));
    if (PlayerController* player = PlayerController::instance.get()) {
        Vec3 p = player->transform().position();
        Vec2 size = JellyDrawnSize(*player);
        char where[128];
        std::snprintf(where, sizeof where, "jelly at (%.2f, %.2f), size (%.2f, %.2f), health %d", Shown(p.x), Shown(p.y),
                      Shown(size.x), Shown(size.y), player->health);
        line += where;
    } else {
        line += "no jelly";
    }
    return line + "; hash " + hash;
}

}  // namespace wobble
