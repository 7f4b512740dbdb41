// The ordered scene list (data/scenes.json): index 0 is the entry scene, the
// rest are levels in play order. Each entry names its file under the data folder.
#pragma once

#include <string>
#include <vector>

#include "engine/core/data_path.h"
#include "engine/scene_io/load_context.h"

namespace wobble {

struct SceneEntry {
    std::string name;
    std::string file;  // relative to the data folder, e.g. scenes/level1.json
};

struct SceneList {
    std::vector<SceneEntry> scenes;
    int count() const { return static_cast<int>(scenes.size()); }
};

// Reads dataDir/scenes.json. On failure returns false with the error.
bool LoadSceneList(const std::string& dataDir, SceneList& out, LoadError& error);

}  // namespace wobble
