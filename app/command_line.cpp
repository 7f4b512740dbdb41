#include "app/command_line.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace wobble {

namespace {

bool ParseInt(const std::string& text, int minValue, int& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || end == nullptr || *end != '\0' || v < minValue || v > INT_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

std::string UsageText() {
    return "usage: wobble [options]\n"
           "  --headless          run without a window (fixed 1/60 s frames)\n"
           "  --frames N          run N frames, then print where the game stands and exit\n"
           "  --level N           start at scene N of the scene list instead of the entry scene\n"
           "  --data DIR          the level data folder (default: the game's data/)\n"
           "  --data-dir DIR      where the settings file is kept (default: the user's data folder)\n"
           "  --replay FILE       play the finger script FILE (see engine/input/finger_script.h)\n"
           "  --help              show this text\n";
}

bool ParseOptions(const std::vector<std::string>& args, Options& out, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) {
                error = "option " + a + " needs a value";
                return false;
            }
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
        } else if (a == "--data-dir") {
            if (!value(out.settingsDir)) return false;
        } else if (a == "--replay") {
            if (!value(out.replayFile)) return false;
            if (out.replayFile.empty()) {
                error = "--replay expects a file name";
                return false;
            }
        } else {
            error = "unknown option \"" + a + "\"";
            return false;
        }
    }
    return true;
}

}  // namespace wobble
