// Command-line options of the desktop program and their parsing. Parsing
// never exits: it returns an error text that main prints with the usage.
#pragma once

#include <string>
#include <vector>

namespace wobble {

struct Options {
    bool help = false;
    bool headless = false;
    int frames = -1;          // -1: run until the window closes (headless: 600)
    int level = -1;           // -1: start at the entry scene
    std::string dataFolder;   // level data (--data)
    std::string settingsDir;  // where settings.json lives (--data-dir)
    std::string replayFile;   // a finger script to play (--replay)
    bool autoplay = false;    // a bot plays each level along its route (--autoplay)
    bool window = false;      // insist on a window (--window); without it one opens when a display is there
    bool fullscreen = false;  // start full screen (--fullscreen)
    int fps = 0;              // at most this many frames a second (--fps); 0: as the game asks
    std::string screenshotFile;  // draw offscreen and write the last frame as PNG (--screenshot)
    std::string recordFile;      // write the window's fingers as a finger script (--record)
    bool editor = false;         // the level designer's window (--editor)
    std::string sceneFile;       // a scene file under the data folder instead of --level (--scene)
    std::string editScript;      // run the editor's commands of this file on the scene, headless (--edit)
    bool timings = false;        // print where the launch spent its time (--timings)
    int width = 540;             // the screen of a run without a window, in pixels (--size WxH)
    int height = 960;
    bool sizeGiven = false;
};

// argv without the program name. Returns false with error set on bad input.
bool ParseOptions(const std::vector<std::string>& args, Options& out, std::string& error);
std::string UsageText();

}  // namespace wobble
