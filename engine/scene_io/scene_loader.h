// Builds scene objects from level JSON. A scene file is
//   { "name": "...", "objects": [ <object>, ... ] }
// and an object is
//   { "name", "id", "active", "layer", "transform": {"position", "rotation", "scale"},
//     "components": [ {"type": "X", <fields>} ], "children": [ <object> ] }
// or a prefab instance { "prefab": "name", <object keys to change>,
//   "overrides": [ {"path": "Child/Path", "active", "layer", "transform",
//                   "components": {"Type": {<fields>}}} ] }.
// Loading is strict and all-or-nothing: on any error nothing stays in the World.
#pragma once

#include <map>
#include <string>

#include "engine/scene_io/json_fields.h"
#include "engine/scene_io/load_context.h"
#include "engine/scene_io/scene_list.h"

namespace wobble {

class World;

class SceneLoader {
public:
    explicit SceneLoader(std::string dataDir) : dataDir_(std::move(dataDir)) {}

    // Builds the scene file into world. Objects are created inside a build
    // batch the caller opened; on failure every object made here is removed.
    bool LoadFile(const std::string& relativeFile, World& world, LoadError& error);
    bool LoadText(const std::string& fileLabel, const std::string& text, World& world, LoadError& error);

    // Checks a file by building it into a scratch world.
    bool Validate(const std::string& relativeFile, LoadError& error);

    const std::string& dataDir() const { return dataDir_; }

private:
    bool ReadJsonFile(const std::string& relativeFile, Json& out, LoadError& error);
    bool ExpandPrefab(Json& object, LoadContext& ctx, const std::string& path, int depth);
    GameObject* BuildObject(const Json& j, Transform* parent, LoadContext& ctx, const std::string& path, int depth);
    bool ApplyTransform(const Json& j, Transform& t, LoadContext& ctx, const std::string& path);

    std::string dataDir_;
    std::map<std::string, Json> prefabCache_;
};

int LayerFromName(const std::string& name);

}  // namespace wobble
