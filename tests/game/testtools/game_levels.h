// The game's own levels for the tests that play them: how many scenes the
// scene list holds (levels are 1 .. count - 1, scene 0 is the entry scene),
// the designers' clear times summed (to size a run through the whole game),
// and how low a loaded level's solid colliders reach, below which a jelly
// has fallen off the course.
#pragma once

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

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

// The levels whose scene file places the prefab `prefab` (by its name in the
// file), so a test about one element plays only the levels that have it.
inline std::vector<int> LevelsUsingPrefab(const std::string& prefab) {
    std::vector<int> levels;
    SceneList list;
    LoadError err;
    if (!LoadSceneList(GameDataDir(), list, err)) return levels;
    const std::string quoted = "\"" + prefab + "\"";
    for (int i = 1; i < list.count(); ++i) {
        std::ifstream in(GameDataDir() + "/" + list.scenes[i].file);
        std::stringstream text;
        text << in.rdbuf();
        if (text.str().find(quoted) != std::string::npos) levels.push_back(i);
    }
    return levels;
}

// The clear time a level's route gives (seconds), wherever its LevelRoute
// sits in the file: on an object or as a prefab's override. 0 when none.
inline double RouteClearTime(const nlohmann::json& j) {
    if (j.is_object()) {
        const auto route = j.find("LevelRoute");
        if (route != j.end() && route->is_object() && route->contains("clearTime") && (*route)["clearTime"].is_number()) {
            return (*route)["clearTime"].get<double>();
        }
        const auto type = j.find("type");
        if (type != j.end() && *type == "LevelRoute" && j.contains("clearTime") && j["clearTime"].is_number()) {
            return j["clearTime"].get<double>();
        }
    }
    if (j.is_object() || j.is_array()) {
        for (const auto& v : j) {
            if (double t = RouteClearTime(v); t > 0.0) return t;
        }
    }
    return 0.0;
}

// The clear times of every level of the scene list, summed: about how long
// the route bot takes to play the game through once.
inline double TotalClearTime() {
    SceneList list;
    LoadError err;
    if (!LoadSceneList(GameDataDir(), list, err)) return 0.0;
    double total = 0.0;
    for (int i = 1; i < list.count(); ++i) {
        std::ifstream in(GameDataDir() + "/" + list.scenes[static_cast<std::size_t>(i)].file);
        nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
        if (!j.is_discarded()) total += RouteClearTime(j);
    }
    return total;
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
