// LoadedScene: which scene the world holds now, as the engine loaded it: its
// index in the scene list, its file under the data folder and a hash of that
// file's bytes, which the game's records of a level are checked against (a
// ghost recorded on an older version of the level is dropped). A service of
// the world: world.Get<LoadedScene>(); absent in worlds built in code.
#pragma once

#include <cstdint>
#include <string>

namespace wobble {

struct LoadedScene {
    int index = -1;
    std::string file;            // e.g. scenes/level7.json
    std::uint64_t fileHash = 0;  // FNV-1a of the file as read
};

}  // namespace wobble
