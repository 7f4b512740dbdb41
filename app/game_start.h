// Starting the game, the same for the desktop program and the web page: the
// level data read and the first scene checked, then the player's settings
// opened (only then, so a run refused for bad data never touches saved
// progress), the game's random numbers seeded, and the first scene loaded.
//
//   if (!LoadGameData(*engine, options.level, error)) return Fail(error);
//   if (!BootGame(*engine, options.level, openStorage, error)) return Fail(error);
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace wobble {

class Engine;
class Storage;

// Opens where the settings are kept; null with `error` set when it cannot.
using StorageOpener = std::function<std::unique_ptr<Storage>(std::string& error)>;

// Reads and checks the scene list and the scene `level` (-1: the entry
// scene), and that it is one of them; the other scenes are checked from the
// second frame on (Engine::LoadDataCheckingLater). False with `error` set to
// a message for the player.
bool LoadGameData(Engine& engine, int level, std::string& error);

// Opens the settings, seeds the random numbers and loads scene `start` (-1:
// the entry scene). False with `error` set; the settings are saved first.
bool BootGame(Engine& engine, int start, const StorageOpener& openStorage, std::string& error);

// Where the level stands: "none" (no level manager), "waiting", "running",
// "won" or "lost".
const char* LevelState();

}  // namespace wobble
