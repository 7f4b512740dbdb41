// Builds scene objects from level JSON. A scene file is
//   { "name": "...", "objects": [ <object>, ... ] }
// and an object is
//   { "name", "id", "active", "layer", "transform": {"position", "rotation", "scale"},
//     "components": [ {"type": "X", <fields>} ], "children": [ <object> ] }
// or a prefab instance { "prefab": "name", <object keys to change>,
//   "overrides": [ {"path": "Child/Path", "active", "layer", "transform",
//                   "components": {"Type": {<fields>}}} ] }.
// Loading is strict and all-or-nothing: on any error nothing stays in the
// World, and the error names the file the fault is written in, its JSON path
// there and its line. Files are read through json_text.h (size, depth and
// duplicate-key limits); a scene holds at most kMaxObjects objects.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/quat.h"
#include "engine/math/vec3.h"
#include "engine/scene_io/json_fields.h"
#include "engine/scene_io/load_context.h"
#include "engine/scene_io/scene_list.h"

namespace wobble {

class World;
class GameObject;

// Where a built object is written: the file and the JSON pointer of its
// object there. A prefab instance's root is written in the scene (the
// instance's place); the objects inside it are written in the prefab's file.
// The local pose is the one the data gives, before any component moved it.
struct BuiltObject {
    GameObject* object = nullptr;
    std::string file;
    std::string path;
    Vec3 position{};
    Quat rotation{};
    Vec3 scale{1, 1, 1};
};

class SceneLoader {
public:
    explicit SceneLoader(std::string dataDir) : dataDir_(std::move(dataDir)) {}

    // Builds the scene file into world. Objects are created inside a build
    // batch the caller opened; on failure every object made here is removed.
    bool LoadFile(const std::string& relativeFile, World& world, LoadError& error);
    bool LoadText(const std::string& fileLabel, const std::string& text, World& world, LoadError& error);

    // Checks a file (or a text that would be that file) by building it into a
    // scratch world, without readying its assets (sounds are not decoded, mesh
    // shapes not built).
    bool Validate(const std::string& relativeFile, LoadError& error);
    bool ValidateText(const std::string& fileLabel, const std::string& text, LoadError& error);

    // While set, every successful load appends where each object it built is
    // written, in build order (the editor maps objects back to their text).
    void SetBuildRecord(std::vector<BuiltObject>* record) { record_ = record; }

    const std::string& dataDir() const { return dataDir_; }
    // FNV-1a of the bytes of the file the latest LoadFile read (0 before any).
    std::uint64_t lastFileHash() const { return lastFileHash_; }

    // Objects in one scene, prefabs expanded: more is a prefab that holds itself over and over.
    static constexpr std::size_t kMaxObjects = 20000;

    // A prefab file, read and parsed once for every instance.
    struct CachedFile {
        std::shared_ptr<const std::string> text;
        Json json;
    };

private:
    bool Load(const std::string& fileLabel, std::shared_ptr<const std::string> text, World& world, LoadError& error);

    std::string dataDir_;
    std::map<std::string, CachedFile> prefabCache_;
    std::vector<BuiltObject>* record_ = nullptr;
    bool checkOnly_ = false;  // inside Validate
    std::uint64_t lastFileHash_ = 0;
};

int LayerFromName(const std::string& name);
// The name level files use for a layer, or "" for a layer without one.
std::string LayerName(int layer);

}  // namespace wobble
