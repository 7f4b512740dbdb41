#include "app/run_summary.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "app/game_start.h"
#include "engine/core/game_object.h"
#include "engine/render/mesh.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/runtime/engine.h"
#include "engine/runtime/world_state.h"
#include "engine/softbody/softbody_actor.h"
#include "engine/softbody/softbody_solver.h"
#include "game/player/player_controller.h"

namespace wobble {

namespace {

// Two decimals, without a "-0.00" for a value that rounds to nothing.
double Shown(float v) { return std::fabs(v) < 0.005f ? 0.0 : static_cast<double>(v); }

// The jelly's size as drawn: the world box of its skin (the appearance
// stage shown now), along x and y. Without a skin, its particles' box and a
// particle's diameter, the body's own surface.
Vec2 DrawnSize(PlayerController& player) {
    std::vector<SkinnedMeshRenderer*> skins = player.gameObject().GetComponentsInChildren<SkinnedMeshRenderer>(false);
    for (SkinnedMeshRenderer* skin : skins) {
        skin->UpdateSkin();
        if (const Mesh* m = skin->bound() ? skin->deformedMesh() : nullptr) {
            const Vec3 size = m->boundsMax() - m->boundsMin();
            return {size.x, size.y};
        }
    }
    const SoftBodyActor* body = player.softbody.get();
    if (body == nullptr || body->particleCount() == 0) return {};
    Vec3 lo = body->ParticlePosition(0), hi = lo;
    float diameter = 0.0f;
    for (int i = 0; i < body->particleCount(); ++i) {
        lo = Vec3::Min(lo, body->ParticlePosition(i));
        hi = Vec3::Max(hi, body->ParticlePosition(i));
        if (const SoftBodySolver* s = body->solver()) diameter = std::fmax(diameter, 2.0f * s->ParticleRadius(body->SolverIndex(i)));
    }
    return {hi.x - lo.x + diameter, hi.y - lo.y + diameter};
}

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
        Vec2 size = DrawnSize(*player);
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
