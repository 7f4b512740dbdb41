/*
 * Turns a script into calls on a SceneEditor, one line at a time. The helpers at the top cut a
 * line into words and read numbers from them; RunEditScript then picks the branch for the command
 * word, and the branch reports through ok and why. After the branches a failure becomes the error
 * with its line number, and a success is counted. Lines run as they are read, so the ones before a
 * bad line have already been carried out when the script stops.
 */
#include "engine/editor/edit_script.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "engine/core/world.h"
#include "engine/editor/scene_editor.h"
#include "engine/scene_io/json_text.h"

namespace wobble {

namespace {

constexpr std::size_t kMaxScriptBytes = 1u << 20;

// Quotes a piece of the script for an error, cut after 40 bytes so that a long line can't flood
// the message.
std::string Shown(const std::string& s) {
    constexpr std::size_t kMax = 40;
    return "\"" + (s.size() > kMax ? s.substr(0, kMax) + "..." : s) + "\"";
}

// Dropping '\r' lets a script with CRLF line ends read the same, since getline leaves that
// character on the line.
std::string Trim(const std::string& s) {
    std::size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    std::size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// Splits off the first word; `rest` is what follows, trimmed.
std::string Word(const std::string& s, std::string& rest) {
    std::string t = Trim(s);
    std::size_t sp = t.find_first_of(" \t");
    if (sp == std::string::npos) {
        rest.clear();
        return t;
    }
    rest = Trim(t.substr(sp));
    return t.substr(0, sp);
}

// The character test comes first because strtod alone would also take leading spaces, hex, "inf"
// and "nan". The end check then refuses leftovers such as "1-2", and the size limit lets 1e6
// through but not 1e7. `out` is written only on success.
bool Number(const std::string& s, float& out) {
    if (s.empty() || s.size() > 40 || s.find_first_not_of("0123456789+-.eE") != std::string::npos) return false;
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(s.c_str(), &end);
    if (errno != 0 || end == nullptr || *end != '\0' || !std::isfinite(v) || std::fabs(v) > 1e6) return false;
    out = static_cast<float>(v);
    return true;
}

// Expects trimmed text: a string of blanks alone would give one empty word. Passing `rest` as both
// input and output works because Word copies its input before it writes the remainder.
std::vector<std::string> Words(const std::string& s) {
    std::vector<std::string> out;
    std::string rest = s;
    while (!rest.empty()) out.push_back(Word(rest, rest));
    return out;
}

// Reads w[from] to w[from + 2]. `out` stays as it was unless all three are numbers, and `why`
// names the first word that isn't one, or only the expected shape when the words run out.
bool Vec(const std::vector<std::string>& w, std::size_t from, Vec3& out, std::string& why) {
    float v[3];
    for (int i = 0; i < 3; ++i) {
        std::size_t k = from + static_cast<std::size_t>(i);
        if (k >= w.size() || !Number(w[k], v[i])) {
            why = "expected three numbers X Y Z" + (k < w.size() ? ", got " + Shown(w[k]) : std::string());
            return false;
        }
    }
    out = {v[0], v[1], v[2]};
    return true;
}

}  // namespace

bool RunEditScript(SceneEditor& ed, const std::string& text, const std::string& label, std::string& error, EditScriptRun* run) {
    // Counted locally and copied to `run` at the very end, so a script that fails leaves the
    // caller's counts untouched.
    EditScriptRun counts;
    if (text.size() > kMaxScriptBytes) {
        error = label + ": the script is larger than " + std::to_string(kMaxScriptBytes) + " bytes";
        return false;
    }
    if (text.find('\0') != std::string::npos) {
        error = label + ": the script is not text";
        return false;
    }
    std::istringstream in(text);
    std::string raw;
    int line = 0;
    while (std::getline(in, raw)) {
        ++line;
        std::string t = Trim(raw);
        // The test is on the trimmed line, so an indented '#' also starts a comment. Skipped lines
        // still count in `line`, which keeps error positions true to the text.
        if (t.empty() || t[0] == '#') continue;
        std::string rest;
        const std::string cmd = Word(t, rest);
        const std::vector<std::string> w = Words(rest);
        std::string why;
        auto fail = [&](const std::string& reason) {
            error = label + ":" + std::to_string(line) + ": " + cmd + ": " + reason;
            return false;
        };
        // Sets `why` only on a mismatch. In the && chains below, the first part that fails
        // therefore leaves its own reason, and the edit itself isn't reached.
        auto args = [&](std::size_t n, const char* shape) {
            if (w.size() == n) return true;
            why = std::string("expected \"") + shape + "\"";
            return false;
        };
        bool ok = true;
        if (cmd == "select") {
            if (rest.empty()) {
                ed.ClearSelection();
            } else {
                ok = ed.Select(rest, why);
            }
        } else if (cmd == "move") {
            Vec3 v;
            ok = args(3, "move X Y Z") && Vec(w, 0, v, why) && ed.MoveTo(v, why);
        } else if (cmd == "rotate") {
            float deg = 0;
            if (!args(1, "rotate DEG")) {
                ok = false;
            } else if (!Number(w[0], deg)) {
                ok = false;
                why = "expected a number of degrees, got " + Shown(w[0]);
            } else {
                ok = ed.Rotate(deg, why);
            }
        } else if (cmd == "scale") {
            Vec3 v;
            ok = args(3, "scale X Y Z") && Vec(w, 0, v, why) && ed.SetScale(v, why);
        } else if (cmd == "add") {
            Vec3 v;
            if (w.size() < 4) {
                ok = false;
                why = "expected \"add PREFAB X Y Z [NAME]\"";
            } else if (Vec(w, 1, v, why)) {
                // The name is the rest of the line after the position.
                std::string name, after = rest;
                // Drops the prefab and the three numbers, and keeps the spacing inside what is
                // left: "Key 1 2 0 Big  Key" gives the name "Big  Key", which joining the split
                // words would not.
                for (int i = 0; i < 4; ++i) Word(after, after);
                name = after;
                ok = ed.Add(w[0], v, name, why);
            } else {
                ok = false;
            }
        } else if (cmd == "duplicate") {
            ok = args(0, "duplicate") && ed.Duplicate(why);
        } else if (cmd == "delete") {
            ok = args(0, "delete") && ed.Delete(why);
        } else if (cmd == "rename") {
            ok = !rest.empty() ? ed.Rename(rest, why) : (why = "expected \"rename NAME\"", false);
        } else if (cmd == "reparent") {
            if (rest.empty()) {
                ok = false;
                why = "expected \"reparent NAME\" (or \"reparent -\" for the top of the scene)";
            } else if (rest == "-") {
                ok = ed.Reparent(nullptr, why);
            } else {
                // The parent is found by name without losing the selection.
                const std::vector<SelectionKey> keep = ed.selectionKeys();
                // Select is used as the name lookup here, so it changes the selection. The old
                // keys go back before Reparent, which must act on the objects selected earlier,
                // and also when the name isn't found.
                ok = ed.Select(rest, why);
                GameObject* parent = ok ? ed.primary() : nullptr;
                ed.SetSelectionKeys(keep);
                if (ok) ok = ed.Reparent(parent, why);
            }
        } else if (cmd == "set") {
            std::string json;
            // Only the first word is split off, so the JSON may hold spaces: "transform.rotation
            // [0, 0, 15]" leaves "[0, 0, 15]" whole.
            const std::string field = Word(rest, json);
            nlohmann::json value;
            JsonTextError je;
            if (field.empty() || json.empty()) {
                ok = false;
                why = "expected \"set COMPONENT.FIELD JSON\"";
            } else if (!ParseJsonText(json, value, je)) {
                ok = false;
                why = "the value is not JSON (" + je.message + " at column " + std::to_string(je.column) + ")";
            } else {
                ok = ed.SetField(field, value, why);
            }
        } else if (cmd == "undo") {
            ok = args(0, "undo") && ed.Undo(why);
        } else if (cmd == "redo") {
            ok = args(0, "redo") && ed.Redo(why);
        } else if (cmd == "save") {
            ok = w.size() <= 1 ? ed.Save(w.empty() ? std::string() : w[0], why) : (why = "expected \"save [FILE]\"", false);
            if (ok) ++counts.saves;
        } else {
            error = label + ":" + std::to_string(line) + ": unknown command " + Shown(cmd) +
                    "; expected select, move, rotate, scale, add, duplicate, delete, rename, reparent, set, undo, redo or save";
            return false;
        }
        if (!ok) return fail(why);
        ++counts.commands;
    }
    if (run != nullptr) *run = counts;
    return true;
}

}  // namespace wobble
