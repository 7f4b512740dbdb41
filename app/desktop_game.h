// What every way of playing the desktop program shares (app/run_modes.h):
// the engine over the level data and the scene named by --scene, the
// player's settings opened and the first scene booted; a stop asked for by
// a signal; and what a run says when it ends.
//
//   auto engine = std::make_unique<Engine>(std::move(platform), DataDir(options));
//   if (!StartGame(*engine, options, timings, error)) return Fail(error);
//   for (...; !StopRequested(); ...) engine->RunFrame(dt);
//   engine->Shutdown();
//   return EndRun(*engine, frames, options, timings);
#pragma once

#include <string>

namespace wobble {

struct Options;
class Engine;
class LaunchTimings;

// The level data folder: --data, or the game's own.
std::string DataDir(const Options& options);
// Where the settings live unless --data-dir says: the window platform's
// folder for the user, else XDG_DATA_HOME/wobble, ~/.local/share/wobble.
std::string DefaultSettingsDir();

// Checks the level data, opens --scene, opens the settings, and boots the
// first scene; from then on SIGINT, SIGTERM and SIGHUP ask the run to stop.
// False with the reason in `error`.
bool StartGame(Engine& engine, const Options& options, LaunchTimings& timings, std::string& error);
// A signal asked the run to stop: the frame under way ends, then the game
// leaves the way it always does, saving.
bool StopRequested();

// After the last frame and the engine's Shutdown: a warning when progress
// could not be saved, the summary line, the launch timings if asked for; then
// the level files still unchecked are checked. 0, or 2 when a level file was
// refused (at launch the starting scene alone is checked).
int EndRun(Engine& engine, int frames, const Options& options, LaunchTimings& timings);
// The program's message for a run that cannot go on; 2.
int Fail(const std::string& message);

}  // namespace wobble
