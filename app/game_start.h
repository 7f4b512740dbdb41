// Starting the game, the same for the desktop program and the web page: the
// level data checked, then the player's settings opened (only then, so a run
// refused for bad data never touches saved progress), the game's random
// numbers seeded, and the first scene loaded.
//
//   std::string error;
//   if (!StartGame(*engine, options.level, openStorage, error)) return Fail(error);
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace wobble {

class Engine;
class Storage;

// Opens where the settings are kept; null with `error` set when it cannot.
using StorageOpener = std::function<std::unique_ptr<Storage>(std::string& error)>;

// `level` -1 starts at the entry scene. False with `error` set to a message for
// the player; on failure after the settings opened, they are saved first.
bool StartGame(Engine& engine, int level, const StorageOpener& openStorage, std::string& error);

// Where the level stands: "none" (no level manager), "waiting", "running",
// "won" or "lost".
const char* LevelState();

}  // namespace wobble
