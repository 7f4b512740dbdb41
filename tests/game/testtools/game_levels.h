// The game's own levels for the tests that play them: how many scenes the
// scene list holds (levels are 1 .. count - 1, scene 0 is the entry scene),
// and how low a loaded level's solid colliders reach, below which a jelly
// has fallen off the course.
#pragma once

#include <cmath>
#include <string>

#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/scene_io/scene_list.h"

namespace wobble::testing {

inline const std::string& GameDataDir() {
    static const std::string dir = std::string(WOBBLE_SOURCE_DIR) + "/data";
    return dir;
}

inline int GameSceneCount() {
    SceneList list;
    LoadError err;
    return LoadSceneList(GameDataDir(), list, err) ? list.count() : 1;
}

// The lowest point of the live solid colliders (their shapes are cached after a physics step).
inline float CourseBottom(World& world) {
    PhysicsWorld* physics = world.Get<PhysicsWorld>();
    float bottom = 1e30f;
    if (physics == nullptr) return bottom;
    for (int i = 0; i < physics->ColliderSlotCount(); ++i) {
        const PhysicsWorld::ShapeEntry& e = physics->Shape(i);
        if (e.live && !e.isTrigger) bottom = std::fmin(bottom, e.bounds.min.y);
    }
    return bottom;
}

}  // namespace wobble::testing
