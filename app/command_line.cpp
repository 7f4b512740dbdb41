/*
 * Turns the program's arguments into an Options and holds the help text that goes with them.
 * ParseOptions walks the arguments once, left to right, and stores what it reads straight into the
 * caller's Options, with ParseInt as the gate for numbers. After the walk it checks which options
 * may stand together, so their order on the line does not matter. The first problem found ends the
 * work with false and a single message.
 */
#include "app/command_line.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace wobble {

namespace {

// Reads the whole of text as a decimal number from minValue to INT_MAX. out is written on success
// alone, so a refusal leaves it as it was. With minValue 64, "1080" gives 1080, while "63" and
// "12a" are refused.
bool ParseInt(const std::string& text, int minValue, int& out) {
    // Digits only, with a minus at most: strtol alone would also take
    // leading blanks and a plus.
    if (text.empty() || text.find_first_not_of("-0123456789") != std::string::npos) return false;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old value is wiped
    // before the call.
    errno = 0;
    long v = std::strtol(text.c_str(), &end, 10);
    // The character test lets misplaced minus signs through; end catches them. For "1-2" it stops
    // at the minus, and for "-" it stays at the start, so *end is not the terminator. The INT_MAX
    // test counts where long is wider than int: 3000000000 fits 64 bits but not out.
    if (errno != 0 || end == nullptr || *end != '\0' || v < minValue || v > INT_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

// Written by hand beside the parser: a new option needs a line here and a branch in ParseOptions,
// and the 540x960 named under --size repeats the defaults of Options::width and height.
std::string UsageText() {
    return "usage: wobble [options]\n"
           "  --headless          run without a window (fixed 1/60 s frames)\n"
           "  --frames N          run N frames, then print where the game stands and exit\n"
           "  --level N           start at scene N of the scene list instead of the entry scene\n"
           "  --data DIR          the level data folder (default: the game's data/)\n"
           "  --data-dir DIR      where the settings file is kept (default: the user's data folder)\n"
           "  --replay FILE       play the finger script FILE (see engine/input/finger_script.h)\n"
           "  --autoplay          a bot plays each level along its route, headless\n"
           "  --window            play in a window (the default when a display is there)\n"
           "  --fullscreen        start the window full screen (F11 or Alt+Enter toggles)\n"
           "  --fps N             draw at most N frames a second\n"
           "  --screenshot FILE   draw offscreen (no display needed) and write the last frame to FILE (PNG)\n"
           "  --size WxH          the screen of a headless or screenshot run (default 540x960), e.g. 1080x1920\n"
           "  --record FILE       write the window's touches to FILE as a finger script for --replay\n"
           "  --editor            the level designer's window: palette, handles, undo, save, play, recorded\n"
           "                      proofs, checks, inspector and hot reload (with --screenshot: its view, offscreen;\n"
           "                      with --frames N too: after N frames of play)\n"
           "  --scene FILE        open FILE, a scene under the data folder (e.g. scenes/tests/gizmo_tester.json),\n"
           "                      instead of a scene of the list\n"
           "  --edit SCRIPT       run the editor's commands in SCRIPT on the scene of --scene (or --level),\n"
           "                      headless; exits 0 after the last, 2 at a bad one (see README, \"Making a level\")\n"
           "  --timings           print where the launch spent its time, step by step, up to the first frame\n"
           "  --help              show this text\n";
}

// out is filled in place and not reset first, so the caller passes a fresh Options; the checks
// after the loop read its defaults (-1, empty) as "not given". On false it may be partly filled.
// An option with a value given twice keeps the last one, and --help does not stop the walk, so a
// bad argument after it still fails.
bool ParseOptions(const std::vector<std::string>& args, Options& out, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) {
                error = "option " + a + " needs a value";
                return false;
            }
            // Moving i here makes the loop step over the value. a is a reference to the option's
            // own element, so it still names the option after the move.
            v = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            out.help = true;
        } else if (a == "--headless") {
            out.headless = true;
        } else if (a == "--frames") {
            if (!value(v)) return false;
            // The lowest number taken is 0, which keeps -1 free to mean that no frame count was
            // given; the --edit check below relies on that.
            if (!ParseInt(v, 0, out.frames)) {
                error = "--frames expects a whole number of frames, got \"" + v + "\"";
                return false;
            }
        } else if (a == "--level") {
            if (!value(v)) return false;
            if (!ParseInt(v, 0, out.level)) {
                error = "--level expects a scene index, got \"" + v + "\"";
                return false;
            }
        } else if (a == "--data") {
            if (!value(out.dataFolder)) return false;
            // An empty string stands for "not given" in Options, so an empty value is refused here
            // rather than passing for a missing option. The other folder and file options do the
            // same.
            if (out.dataFolder.empty()) {
                error = "--data expects a folder";
                return false;
            }
        } else if (a == "--data-dir") {
            if (!value(out.settingsDir)) return false;
            if (out.settingsDir.empty()) {
                error = "--data-dir expects a folder";
                return false;
            }
        } else if (a == "--replay") {
            if (!value(out.replayFile)) return false;
            if (out.replayFile.empty()) {
                error = "--replay expects a file name";
                return false;
            }
        } else if (a == "--autoplay") {
            out.autoplay = true;
        } else if (a == "--window") {
            out.window = true;
        } else if (a == "--fullscreen") {
            out.fullscreen = true;
        } else if (a == "--fps") {
            if (!value(v)) return false;
            // ParseInt has no upper limit but INT_MAX, so the cap of 1000 is tested on the number
            // already stored.
            if (!ParseInt(v, 1, out.fps) || out.fps > 1000) {
                error = "--fps expects frames per second from 1 to 1000, got \"" + v + "\"";
                return false;
            }
        } else if (a == "--size") {
            if (!value(v)) return false;
            const std::size_t x = v.find('x');
            // Splits at the first x: "1080x1920" gives "1080" and "1920". "1080x" leaves an empty
            // second half and "1x2x3" leaves "2x3" or fails on the first side, and ParseInt
            // refuses either. The upper limit is tested last, once both sides are stored.
            if (x == std::string::npos || !ParseInt(v.substr(0, x), 64, out.width) ||
                !ParseInt(v.substr(x + 1), 64, out.height) || out.width > 4096 || out.height > 4096) {
                error = "--size expects a screen size in pixels like 1080x1920, each side 64 to 4096, got \"" + v + "\"";
                return false;
            }
            // width and height have defaults, so they cannot show whether --size was given; this
            // flag can, for the check after the loop.
            out.sizeGiven = true;
        } else if (a == "--screenshot") {
            if (!value(out.screenshotFile)) return false;
            if (out.screenshotFile.empty()) {
                error = "--screenshot expects a file name";
                return false;
            }
        } else if (a == "--record") {
            if (!value(out.recordFile)) return false;
            if (out.recordFile.empty()) {
                error = "--record expects a file name";
                return false;
            }
        } else if (a == "--editor") {
            out.editor = true;
        } else if (a == "--timings") {
            out.timings = true;
        } else if (a == "--edit") {
            if (!value(out.editScript)) return false;
            if (out.editScript.empty()) {
                error = "--edit expects a script file";
                return false;
            }
        } else if (a == "--scene") {
            if (!value(out.sceneFile)) return false;
            if (out.sceneFile.empty()) {
                error = "--scene expects a scene file under the data folder";
                return false;
            }
        } else {
            error = "unknown option \"" + a + "\"";
            return false;
        }
    }
    if (out.window && (out.headless || !out.screenshotFile.empty())) {
        error = "--window cannot be combined with --headless or --screenshot";
        return false;
    }
    if (!out.sceneFile.empty() && out.level >= 0) {
        error = "--scene and --level both choose the scene; choose one";
        return false;
    }
    // --screenshot is left out of this list on purpose: together with --editor it asks for the
    // editor's view drawn offscreen.
    if (out.editor && (out.headless || out.autoplay || !out.replayFile.empty() || !out.recordFile.empty())) {
        error = "--editor is a window (or, with --screenshot, its view offscreen); it cannot be combined with "
                "--headless, --autoplay, --replay or --record";
        return false;
    }
    if (!out.editScript.empty()) {
        // An edit run has no entry scene to fall back on, so one of the two must be named; that
        // not both are was settled above.
        if (out.sceneFile.empty() && out.level < 0) {
            error = "--edit needs the scene to edit: --scene FILE (or --level N)";
            return false;
        }
        // --headless is not refused, since an edit run is headless already.
        if (out.editor || out.window || out.autoplay || !out.replayFile.empty() || !out.recordFile.empty() ||
            !out.screenshotFile.empty() || out.frames >= 0) {
            error = "--edit runs headless on its own; it cannot be combined with --editor, --window, --autoplay, "
                    "--replay, --record, --screenshot or --frames";
            return false;
        }
    }
    if (out.sizeGiven && (out.window || out.fullscreen || out.editor)) {
        error = "--size sets the screen of a headless or screenshot run; a window takes its size from the desktop";
        return false;
    }
    if (!out.recordFile.empty() && (out.headless || !out.screenshotFile.empty())) {
        error = "--record records a window's touches; it cannot be combined with --headless or --screenshot";
        return false;
    }
    return true;
}

}  // namespace wobble
