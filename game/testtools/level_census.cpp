/*
 * Counts the pieces of a loaded level and puts the counts into words. TakeCensus takes most
 * numbers directly from how many components of a type the world holds; spikes, rotators and tubes
 * need filtering, by what lies above or below an object or by grouping colliders into one piece.
 * Describe works from the stored numbers alone, so it needs no world and can be called later.
 */
#include "game/testtools/level_census.h"

#include <set>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "game/level/base_trap.h"
#include "game/level/door_controller.h"
#include "game/level/fan_obstacle_controller.h"
#include "game/level/gas_controller.h"
#include "game/level/hammer_controller.h"
#include "game/level/jumper_controller.h"
#include "game/level/key_controller.h"
#include "game/level/level_hint.h"
#include "game/level/lever_controller.h"
#include "game/level/movable_platform.h"
#include "game/level/rotator.h"
#include "game/level/spike_mover.h"
#include "game/level/tutorial_manager.h"
#include "game/player/player_controller.h"
#include "game/player/sticky_surface.h"

namespace wobble {

namespace {

// Whether an ancestor of `obj` (or obj itself) carries a component of type T.
template <class T>
bool UnderA(const GameObject& obj) {
    // The climb starts at the object itself, so a component on obj counts as well as one on a
    // parent.
    for (const Transform* t = &obj.transform(); t != nullptr; t = t->parent()) {
        if (t->gameObject().GetComponent<T>() != nullptr) return true;
    }
    return false;
}

// The piece an object belongs to: its ancestor just below the scene's top object.
const GameObject* PieceOf(const GameObject& obj) {
    // For a mesh under a tube under the top object this stops at the tube. The top object and its
    // direct children give themselves.
    const Transform* t = &obj.transform();
    while (t->parent() != nullptr && t->parent()->parent() != nullptr) t = t->parent();
    return &t->gameObject();
}

// Zero counts add nothing, and the comma goes in only when text is already there, so callers
// needn't care which pieces are present.
void Add(std::string& out, int n, const char* one, const char* many) {
    if (n <= 0) return;
    if (!out.empty()) out += ", ";
    out += n == 1 ? std::string("1 ") + one : std::to_string(n) + " " + many;
}

}  // namespace

std::string LevelCensus::Describe() const {
    std::string s;
    // Add would skip a zero, so the missing keys are worded here. The text is thus never empty for
    // a census from TakeCensus, which the tutorial's leading comma relies on. No keys, one fan and
    // two doors give "no keys, 1 fan, 2 doors". Hints are counted but not printed.
    if (keys == 0) {
        s = "no keys";
    } else {
        Add(s, keys, "key", "keys");
    }
    Add(s, spikes, "spike trap", "spike traps");
    Add(s, risingSpikes, "rising spikes", "rising spikes");
    Add(s, hammers, "hammer", "hammers");
    Add(s, gasVents, "gas vent", "gas vents");
    Add(s, jumpPads, "jump pad", "jump pads");
    Add(s, stickyWalls, "sticky wall", "sticky walls");
    Add(s, tubes, "tube", "tubes");
    Add(s, fans, "fan", "fans");
    Add(s, movingPlatforms, "moving platform", "moving platforms");
    Add(s, rotators, "rotator", "rotators");
    Add(s, levers, "lever", "levers");
    Add(s, doors, "door", "doors");
    if (tutorial) s += ", tutorial";
    return s;
}

LevelCensus TakeCensus(World& world) {
    LevelCensus c;
    c.keys = static_cast<int>(world.FindComponents<KeyController>(true).size());
    c.risingSpikes = static_cast<int>(world.FindComponents<SpikeMover>(true).size());
    c.hammers = static_cast<int>(world.FindComponents<HammerController>(true).size());
    c.gasVents = static_cast<int>(world.FindComponents<GasController>(true).size());
    c.jumpPads = static_cast<int>(world.FindComponents<JumperController>(true).size());
    c.stickyWalls = static_cast<int>(world.FindComponents<StickySurface>(true).size());
    c.fans = static_cast<int>(world.FindComponents<FanObstacleController>(true).size());
    c.movingPlatforms = static_cast<int>(world.FindComponents<MovablePlatform>(true).size());
    c.levers = static_cast<int>(world.FindComponents<LeverController>(true).size());
    c.doors = static_cast<int>(world.FindComponents<DoorController>(true).size());
    c.tutorial = !world.FindComponents<TutorialManager>(true).empty();
    c.hints = static_cast<int>(world.FindComponents<LevelHint>(true).size());
    for (BaseTrap* trap : world.FindComponents<BaseTrap>(true)) {
        const GameObject& o = trap->gameObject();
        // Traps under a spike mover or gas controller belong to pieces counted above. A spike
        // mover with three traps below it adds one rising spike and no spike trap.
        if (!UnderA<SpikeMover>(o) && !UnderA<GasController>(o)) ++c.spikes;
    }
    // Fans spin their blades with a rotator of their own; a rotator element moves a solid bar.
    for (Rotator* r : world.FindComponents<Rotator>(true)) {
        const GameObject& o = r->gameObject();
        // The collider may sit on the rotator's object or below it; a rotator with none is left
        // out.
        if (!UnderA<FanObstacleController>(o) && o.GetComponentInChildren<Collider>(true) != nullptr) ++c.rotators;
    }
    // A set, because one tube may be built from several colliders: four of them under the same
    // piece still count as one tube.
    std::set<const GameObject*> tubes;
    for (Collider* col : world.FindComponents<Collider>(true)) {
        // Trigger colliders are passed over, so a piece with nothing but triggers on the tube
        // layer is not counted.
        if (!col->isTrigger && col->gameObject().layer == PlayerController::kTubeLayer) tubes.insert(PieceOf(col->gameObject()));
    }
    c.tubes = static_cast<int>(tubes.size());
    return c;
}

}  // namespace wobble
