/*
 * Turns a text timeline of finger actions into frame-stamped events, plays them into a headless
 * platform, and writes live finger states back out as the same text. Parse reads line by line,
 * expands taps and drags into single presses, moves and releases, sorts by frame, then rehearses
 * the whole timeline so that an impossible order is refused before anything is played. Load is
 * Parse fed from a file. Apply walks the sorted events with a cursor that only moves forward, so
 * it expects frame numbers that do not go back. The recorder writes absolute pixels, in lines that
 * Parse can read.
 */
#include "engine/input/finger_script.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "engine/core/file_read.h"
#include "engine/platform/headless_platform.h"

namespace wobble {

namespace {

constexpr std::int64_t kMaxFrame = 100000000;  // about 19 days at 60 frames a second
constexpr float kMaxPixels = 100000.0f;
constexpr std::int64_t kMaxDragFrames = 100000;

// The carriage return counts as a separator because getline strips only the newline: without that,
// the last token of each line in a CRLF file would end in an invisible character and fail to
// parse.
std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        if (i >= line.size()) break;
        std::size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
        out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

// A plain decimal number ("12", "-0.5", "1e3"); strtod alone would also take
// hex, "inf" and "nan".
// A token as messages show it: quoted, cut short when it is long, and with
// every byte that is not plain visible text written as \xNN, so that nothing
// in it (a byte-order mark, a control character) is invisible.
std::string Shown(const std::string& token) {
    constexpr std::size_t kMax = 40;
    std::string out = "\"";
    for (std::size_t i = 0; i < token.size() && i < kMax; ++i) {
        // Unsigned matters here: where char is signed, a byte above 0x7F would be negative and c
        // >> 4 would index outside kHex. Byte 0xEF gives digits 14 and 15, shown as \xEF.
        const unsigned char c = static_cast<unsigned char>(token[i]);
        if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            static const char kHex[] = "0123456789ABCDEF";
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out + (token.size() > kMax ? "...\"" : "\"");
}

// Writes out only on success, so a failed call leaves the caller's value as it was. The character
// filter also keeps out blanks, which strtod would skip at the front.
bool ParseNumber(const std::string& s, double& out) {
    if (s.empty() || s.size() > 40) return false;
    if (s.find_first_not_of("0123456789+-.eE") != std::string::npos) return false;
    char* end = nullptr;
    // strtod sets errno on a range error but never clears it, so a stale value from an earlier
    // call would reject a good number.
    errno = 0;
    double v = std::strtod(s.c_str(), &end);
    // The end check catches tokens that pass the character filter but are not one number: "1-2"
    // stops at the second sign and "1e" stops at the e.
    if (errno != 0 || end == nullptr || *end != '\0' || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// Carries the label, frame rate and current line, so the helpers can report a fault without being
// handed the place. Each helper returns false through Fail, which lets callers chain them with ||
// and stop at the first fault, keeping its message.
struct Parser {
    std::string label;
    float fps = 60.0f;
    int line = 0;
    std::string error;

    bool Fail(const std::string& what) {
        error = label + ":" + std::to_string(line) + ": " + what;
        return false;
    }

    // Turns a token into a frame number. Seconds are rounded to the nearest frame: at 60 frames a
    // second "1.5s" becomes 90, and "0.01s" is 0.6 and becomes 1. A lone "s" leaves an empty
    // number and is refused.
    bool Time(const std::string& s, std::int64_t& frame) {
        bool seconds = !s.empty() && s.back() == 's';
        double v;
        if (!ParseNumber(seconds ? s.substr(0, s.size() - 1) : s, v)) {
            return Fail("expected a time (a frame number, or seconds like \"1.5s\"), got " + Shown(s));
        }
        if (v < 0.0) return Fail("a time cannot be negative, got " + Shown(s));
        if (!seconds && v != std::floor(v)) return Fail("a frame number is whole; write seconds with \"s\", got " + Shown(s));
        double f = seconds ? std::round(v * static_cast<double>(fps)) : v;
        // Checked while still a double, since converting a value too large for int64 would be
        // undefined.
        if (f > static_cast<double>(kMaxFrame)) return Fail("the time " + Shown(s) + " is too far away");
        frame = static_cast<std::int64_t>(f);
        return true;
    }

    // The range check also guards the rehearsal in Parse, which indexes an array of kMaxFinger + 1
    // entries by this id.
    bool FingerId(const std::string& s, int& id) {
        double v;
        if (!ParseNumber(s, v) || v != std::floor(v) || v < 0 || v > FingerScript::kMaxFinger) {
            return Fail("expected a finger number from 0 to " + std::to_string(FingerScript::kMaxFinger) + ", got " + Shown(s));
        }
        id = static_cast<int>(v);
        return true;
    }

    // A percentage is stored as a fraction, "50%" as 0.5, and stays one until Apply multiplies it
    // by the screen size. Pixels are stored as given and may be negative, so a finger can lie off
    // the screen.
    bool Coordinate(const std::string& s, float& out, bool& percent) {
        percent = !s.empty() && s.back() == '%';
        double v;
        if (!ParseNumber(percent ? s.substr(0, s.size() - 1) : s, v)) {
            return Fail("expected a position in pixels or a percentage like \"50%\", got " + Shown(s));
        }
        if (percent && (v < 0.0 || v > 100.0)) return Fail("a percentage of the screen lies in 0..100, got " + Shown(s));
        if (!percent && std::fabs(v) > static_cast<double>(kMaxPixels)) return Fail("the position " + Shown(s) + " is far off the screen");
        out = static_cast<float>(percent ? v / 100.0 : v);
        return true;
    }
};

}  // namespace

// Clears the old script first and fills the members only at the very end, so a failed parse leaves
// an empty script with a zero screen size, not half of the new one.
bool FingerScript::Parse(const std::string& text, const std::string& label, std::string& error, float framesPerSecond) {
    events_.clear();
    cursor_ = 0;
    screenWidth_ = screenHeight_ = 0;
    int screenLine = 0, width = 0, height = 0;
    Parser p;
    p.label = label;
    // A rate that is zero, negative or not finite falls back to 60, so seconds can always be
    // turned into frames.
    p.fps = framesPerSecond > 0.0f && std::isfinite(framesPerSecond) ? framesPerSecond : 60.0f;
    if (text.size() > kMaxBytes) {
        error = label + ": the script is larger than " + std::to_string(kMaxBytes) + " bytes";
        return false;
    }
    if (text.find('\0') != std::string::npos) {
        error = label + ": the script is not text";
        return false;
    }
    std::vector<FingerEvent> events;
    // Editors may open a UTF-8 file with a byte-order mark: it is no part of
    // the first line.
    const bool marked = text.compare(0, 3, "\xEF\xBB\xBF") == 0;
    std::istringstream in(marked ? text.substr(3) : text);
    std::string raw;
    bool ok = true;
    while (ok && std::getline(in, raw)) {
        ++p.line;
        std::size_t hash = raw.find('#');
        std::vector<std::string> tok = Split(hash == std::string::npos ? raw : raw.substr(0, hash));
        if (tok.empty()) continue;
        if (tok[0] == "screen") {
            double w = 0, h = 0;
            if (tok.size() != 3 || !ParseNumber(tok[1], w) || !ParseNumber(tok[2], h) || w != std::floor(w) ||
                h != std::floor(h) || w < 64 || h < 64 || w > 8192 || h > 8192) {
                ok = p.Fail("expected \"screen <width> <height>\", whole pixels from 64 to 8192");
                break;
            }
            if (screenLine != 0) {
                ok = p.Fail("the screen is given twice (first on line " + std::to_string(screenLine) + ")");
                break;
            }
            screenLine = p.line;
            width = static_cast<int>(w);
            height = static_cast<int>(h);
            continue;
        }
        if (tok.size() < 3) {
            ok = p.Fail("expected \"<time> <press|move|release|tap|drag> <finger> ...\"");
            break;
        }
        FingerEvent e;
        e.line = p.line;
        if (!p.Time(tok[0], e.frame) || !p.FingerId(tok[2], e.finger)) {
            ok = false;
            break;
        }
        const std::string& action = tok[1];
        // Checks the token count before the caller reads tok[3] and beyond: the || after it stops
        // on false, so a short line is never indexed past its end.
        auto need = [&](std::size_t n, const char* shape) {
            if (tok.size() == n) return true;
            return p.Fail(std::string("expected \"") + shape + "\"");
        };
        if (action == "press" || action == "move" || action == "tap") {
            if (!need(5, (action + " <finger> <x> <y>").c_str()) || !p.Coordinate(tok[3], e.x, e.xPercent) ||
                !p.Coordinate(tok[4], e.y, e.yPercent)) {
                ok = false;
                break;
            }
            if (action == "move") {
                e.kind = FingerEvent::Kind::Move;
                events.push_back(e);
            } else {
                e.kind = FingerEvent::Kind::Press;
                events.push_back(e);
                if (action == "tap") {
                    FingerEvent r = e;
                    r.kind = FingerEvent::Kind::Release;
                    // The release comes one frame after the press, so a tap at frame 10 is down at
                    // 10 and up at 11.
                    r.frame = e.frame + 1;
                    events.push_back(r);
                }
            }
        } else if (action == "release") {
            if (!need(3, "release <finger>")) {
                ok = false;
                break;
            }
            e.kind = FingerEvent::Kind::Release;
            events.push_back(e);
        } else if (action == "drag") {
            FingerEvent to = e;
            double frames = 0;
            if (!need(8, "drag <finger> <x0> <y0> <x1> <y1> <frames>") || !p.Coordinate(tok[3], e.x, e.xPercent) ||
                !p.Coordinate(tok[4], e.y, e.yPercent) || !p.Coordinate(tok[5], to.x, to.xPercent) ||
                !p.Coordinate(tok[6], to.y, to.yPercent)) {
                ok = false;
                break;
            }
            if (!ParseNumber(tok[7], frames) || frames != std::floor(frames) || frames < 1 ||
                frames > static_cast<double>(kMaxDragFrames)) {
                ok = p.Fail("expected the drag's length in frames, 1 to " + std::to_string(kMaxDragFrames) + ", got " + Shown(tok[7]));
                break;
            }
            // The steps between the ends are plain interpolation of the stored numbers, which
            // means nothing between a fraction such as 0.5 and a pixel such as 300.
            if (e.xPercent != to.xPercent || e.yPercent != to.yPercent) {
                ok = p.Fail("a drag's two ends use the same units (both pixels or both percentages)");
                break;
            }
            auto n = static_cast<std::int64_t>(frames);
            e.kind = FingerEvent::Kind::Press;
            events.push_back(e);
            // Step 0 is the press itself. A drag from x 0 to 100 over 4 frames, starting at frame
            // 10, presses at 10, moves to 25, 50, 75 and 100 at frames 11 to 14, and releases at
            // 15.
            for (std::int64_t k = 1; k <= n && ok; ++k) {
                FingerEvent m = e;
                m.kind = FingerEvent::Kind::Move;
                m.frame = e.frame + k;
                float u = static_cast<float>(k) / static_cast<float>(n);
                m.x = e.x + (to.x - e.x) * u;
                m.y = e.y + (to.y - e.y) * u;
                events.push_back(m);
                // Tested inside the loop because one line can add up to kMaxDragFrames moves;
                // waiting for the check after the line would build them all first.
                if (events.size() > kMaxEvents) ok = p.Fail("the script holds more than " + std::to_string(kMaxEvents) + " events");
            }
            FingerEvent r = e;
            r.kind = FingerEvent::Kind::Release;
            r.frame = e.frame + n + 1;
            events.push_back(r);
        } else {
            ok = p.Fail("unknown action " + Shown(action) + "; expected press, move, release, tap or drag");
        }
        if (ok && events.size() > kMaxEvents) ok = p.Fail("the script holds more than " + std::to_string(kMaxEvents) + " events");
    }
    if (ok) {
        // Stable, so events of one frame keep their order in the script. A tap at frame 10
        // releases at 11, and a press of the same finger at 11 works if its line comes after the
        // tap's; written before it, the press would find the finger still down.
        std::stable_sort(events.begin(), events.end(), [](const FingerEvent& a, const FingerEvent& b) { return a.frame < b.frame; });
        // Play the timeline once: a finger goes down before it moves or lifts.
        int downSince[kMaxFinger + 1];
        // Each entry holds the line of the press that put the finger down, or 0 when it is up.
        // Lines count from 1, so 0 is free to mean that.
        std::fill(std::begin(downSince), std::end(downSince), 0);
        for (const FingerEvent& e : events) {
            // Fail reports p.line, which still stands at the last line read; it is set back to the
            // line the event came from. A finger still down at the end of the script is accepted.
            p.line = e.line;
            int& since = downSince[e.finger];
            if (e.kind == FingerEvent::Kind::Press) {
                if (since != 0) {
                    ok = p.Fail("finger " + std::to_string(e.finger) + " is pressed while already down (since line " +
                                std::to_string(since) + ")");
                    break;
                }
                since = e.line;
            } else if (since == 0) {
                ok = p.Fail("finger " + std::to_string(e.finger) + (e.kind == FingerEvent::Kind::Move ? " moves" : " is released") +
                            " while it is not down");
                break;
            } else if (e.kind == FingerEvent::Kind::Release) {
                since = 0;
            }
        }
    }
    if (!ok) {
        error = p.error;
        return false;
    }
    events_ = std::move(events);
    screenWidth_ = width;
    screenHeight_ = height;
    return true;
}

bool FingerScript::Load(const std::string& path, std::string& error, float framesPerSecond) {
    std::string text, why;
    if (!ReadFileAtMost(path, kMaxBytes, text, why)) {
        error = path + ": " + (why == "cannot be opened" ? "is not a readable file" : "the script " + why);
        events_.clear();
        return false;
    }
    return Parse(text, path, error, framesPerSecond);
}

// Plays every event due up to and including this frame, so frames that were skipped are caught up
// in order within one call. Fractions use the platform's size at this moment: 0.5 on a screen 1280
// wide gives 640.
void FingerScript::Apply(std::int64_t frame, HeadlessPlatform& platform) {
    const float w = static_cast<float>(platform.screenWidth());
    const float h = static_cast<float>(platform.screenHeight());
    while (cursor_ < events_.size() && events_[cursor_].frame <= frame) {
        const FingerEvent& e = events_[cursor_++];
        Vec2 pos{e.xPercent ? e.x * w : e.x, e.yPercent ? e.y * h : e.y};
        switch (e.kind) {
            case FingerEvent::Kind::Press: platform.Press(e.finger, pos); break;
            case FingerEvent::Kind::Move: platform.Move(e.finger, pos); break;
            case FingerEvent::Kind::Release: platform.Release(e.finger); break;
        }
    }
}

// Parse refuses a second screen line, and sizes outside 64 to 8192, so a recording that is to be
// replayed should note its screen once.
void FingerRecorder::NoteScreen(int width, int height) {
    text_ += "screen " + std::to_string(width) + " " + std::to_string(height) + "\n";
}

// Compares each finger with its last written position in down_ and writes only what changed; a
// finger held still adds no lines. One that is already down when first seen gets a press there,
// since Parse refuses a move without one.
void FingerRecorder::Observe(std::int64_t frame, const std::vector<Finger>& fingers) {
    char line[128];
    auto emit = [&](const char* action, int id, float x, float y, bool withPos) {
        if (withPos) {
            // Nine digits give every float back exactly: a replay touches
            // where the recorded fingers were, not a tenth of a pixel off.
            std::snprintf(line, sizeof(line), "%lld %s %d %.9g %.9g\n", static_cast<long long>(frame), action, id,
                          static_cast<double>(x), static_cast<double>(y));
        } else {
            std::snprintf(line, sizeof(line), "%lld %s %d\n", static_cast<long long>(frame), action, id);
        }
        text_ += line;
    };
    for (const Finger& f : fingers) {
        // Ids outside this range are left out because FingerId would reject the line on replay.
        if (f.id < 0 || f.id > FingerScript::kMaxFinger) continue;
        auto it = std::find_if(down_.begin(), down_.end(), [&](const Seen& s) { return s.id == f.id; });
        // A finger flagged as begun but already in down_ gets no second press, which the rehearsal
        // in Parse would refuse.
        if (f.began || it == down_.end()) {
            if (it == down_.end()) {
                emit("press", f.id, f.position.x, f.position.y, true);
                down_.push_back({f.id, f.position.x, f.position.y});
                // push_back may move the storage and leave the old iterator invalid; the erase
                // below needs one that points at the new entry.
                it = down_.end() - 1;
            }
        } else if (it->x != f.position.x || it->y != f.position.y) {
            emit("move", f.id, f.position.x, f.position.y, true);
            it->x = f.position.x;
            it->y = f.position.y;
        }
        // Comes after the press or move, so a finger that begins and ends in one frame is written
        // as a press and a release, and a last change of position is kept before the lift.
        if (f.ended) {
            emit("release", f.id, 0, 0, false);
            down_.erase(it);
        }
    }
}

}  // namespace wobble
