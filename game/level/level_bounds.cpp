#include "game/level/level_bounds.h"

#include <cmath>

#include "engine/core/world.h"
#include "engine/core/fields/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/debug_draw.h"
#include "engine/softbody/softbody_solver.h"
#include "game/core/game_manager.h"
#include "game/player/player_controller.h"

namespace wobble {

WOBBLE_COMPONENT(LevelBounds) {
    t.Field("center", &LevelBounds::center);
    t.Field("size", &LevelBounds::size);
    t.Field("stopDepth", &LevelBounds::stopDepth);
}

bool LevelBounds::Contains(const Vec3& world) const {
    Vec3 p = transform().InverseTransformPoint(world) - center;
    Vec3 half{std::fabs(size.x) * 0.5f, std::fabs(size.y) * 0.5f, std::fabs(size.z) * 0.5f};
    // Not "> half": a position that is not a number is outside too.
    bool across = std::fabs(p.x) <= half.x && std::fabs(p.z) <= half.z;
    return across && p.y >= -half.y;
}

void LevelBounds::OnPhysicsStep() {
    PlayerController* player = PlayerController::instance.get();
    if (player == nullptr) return;
    const Vec3 at = player->transform().position();
    if (!fellOut_) {
        GameManager* gm = GameManager::instance.get();
        if (gm == nullptr || !gm->isLevelActive || Contains(at)) return;
        // Off the course: the jelly takes no more steering, and the level is lost.
        fellOut_ = true;
        player->controlType = ControlType::None;
        gm->EndGame(false);
        return;
    }
    // Lost by a fall: once the jelly is far enough below, deep in the fog, it
    // stops falling and is put out of sight.
    SoftBodySolver* solver = player->solver();
    if (solver == nullptr || !solver->enabled) return;
    Vec3 p = transform().InverseTransformPoint(at) - center;
    if (p.y > -std::fabs(size.y) * 0.5f - std::fmax(0.0f, stopDepth)) return;
    solver->enabled = false;
    for (const Ref<GameObject>& stage : player->skins) {
        if (GameObject* o = stage.get()) o->SetActive(false);
    }
}

void LevelBounds::OnEditorDebugDraw() {
    DebugDraw* dd = world().Get<DebugDraw>();
    if (dd == nullptr) return;
    dd->SetColor({1, 0.3f, 0.1f, 1});
    dd->SetMatrix(transform().localToWorldMatrix());
    // Wire, not solid: the box holds the whole course, and a solid one would
    // hide the level behind it.
    dd->DrawWireCube(center, size);
}

}  // namespace wobble
