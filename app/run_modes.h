// The desktop program's ways to play, one file each, chosen by main:
//   RunWindowed    app/run_window.cpp      in a window, with sound, until it closes
//   RunScreenshot  app/run_screenshot.cpp  headless frames, the last one drawn offscreen into a PNG
//   RunHeadless    app/run_headless.cpp    headless frames only
// The last two play the same frames, driven by a replay or the route bot.
// A build without SDL has app/run_window_none.cpp in place of the window's
// file, and one without GL app/run_screenshot_none.cpp: each says why it
// cannot. What every mode shares (the engine, the data, the settings, the
// end-of-run line) is in app/desktop_game.h.
#pragma once

#include <functional>
#include <string>

namespace wobble {

struct Options;
class Engine;
class FingerScript;
class HeadlessPlatform;
class LaunchTimings;

// True when this build can open a window and a display is there to show it.
bool DisplayAvailable();
// Where the window's platform keeps a user's files ("" when it has no say).
std::string WindowPrefPath();

// Each returns the program's exit status. `replay` is the loaded --replay
// script (empty without one).
int RunWindowed(const Options& options, LaunchTimings& timings);
int RunScreenshot(const Options& options, FingerScript& replay, LaunchTimings& timings);
int RunHeadless(const Options& options, FingerScript& replay, LaunchTimings& timings);

// The frames of a headless run (app/run_headless.cpp): the replay's fingers
// or the route bot's, 1/60 s each, until options.frames or a stop.
// `aroundLast` (if any) runs just before (true) and just after (false) the
// last frame. Returns the number of frames played.
int PlayHeadlessFrames(Engine& engine, HeadlessPlatform& platform, const Options& options, FingerScript& replay,
                       const std::function<void(bool before)>& aroundLast);

}  // namespace wobble
