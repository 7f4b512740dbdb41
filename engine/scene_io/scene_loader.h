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

    // Checks a file by building it into a scratch world, without readying its
    // assets (sounds are not decoded, mesh shapes not built).
    bool Validate(const std::string& relativeFile, LoadError& error);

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
    bool checkOnly_ = false;  // inside Validate
    std::uint64_t lastFileHash_ = 0;
};

int LayerFromName(const std::string& name);

}  // namespace wobble
