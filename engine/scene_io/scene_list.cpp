/*
 * Turns the scene list's text into a SceneList, or into one LoadError that says what is wrong and
 * where. LoadSceneList reads and parses the text, then passes the document to ReadList, which
 * checks its shape strictly and reports a fault as a JSON pointer with a message. LoadSceneList
 * still holds the text, so it can turn that pointer into a line and column. Entries are appended
 * as they are checked, so the list counts only when the result is true.
 */
#include "engine/scene_io/scene_list.h"

#include <nlohmann/json.hpp>

#include "engine/core/data_path.h"
#include "engine/scene_io/json_fields.h"
#include "engine/scene_io/json_text.h"

namespace wobble {

namespace {
bool ReadList(const std::string& dataDir, nlohmann::json& doc, SceneList& out, LoadError& error);
}  // namespace

bool LoadSceneList(const std::string& dataDir, SceneList& out, LoadError& error) {
    const std::string file = dataDir + "/scenes.json";
    error = {file, "", ""};
    std::string text;
    if (!ReadDataFile(file, text, error.message)) {
        // Matches the exact reason ReadDataFile gives, so rewording it there would silently drop
        // this hint.
        if (error.message == "cannot be opened") error.message += " (is the data folder right?)";
        return false;
    }
    nlohmann::json doc;
    JsonTextError parseError;
    if (!ParseJsonText(text, doc, parseError)) {
        error.message = "is not valid JSON: " + parseError.message;
        error.line = parseError.line;
        error.column = parseError.column;
        return false;
    }
    if (ReadList(dataDir, doc, out, error)) return true;
    // An empty path means the fault is the document as a whole; line and column then stay 0 and
    // ToString leaves them out.
    if (!error.path.empty()) {
        TextPlace place = LocateJsonPointer(text, error.path);
        error.line = place.line;
        error.column = place.column;
    }
    return false;
}

namespace {

bool ReadList(const std::string& dataDir, nlohmann::json& doc, SceneList& out, LoadError& error) {
    if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array()) {
        error.message = "expected an object with a \"scenes\" array";
        return false;
    }
    // Unknown keys are refused rather than skipped, so a misspelt key is reported instead of being
    // silently ignored.
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (it.key() != "scenes") {
            error.path = JsonPath("", it.key());
            error.message = "unknown field " + Quoted(it.key());
            return false;
        }
    }
    const auto& arr = doc["scenes"];
    // Every scene is checked at launch: a list of thousands would stall it.
    constexpr std::size_t kMaxScenes = 1000;
    if (arr.size() > kMaxScenes) {
        error.path = "/scenes";
        error.message = "expected at most " + std::to_string(kMaxScenes) + " scenes, got " + std::to_string(arr.size());
        return false;
    }
    // Index 0 is the entry scene, so two entries are the least that gives a level to play; 2 to
    // 1000 entries pass.
    if (arr.size() < 2) {
        error.path = "/scenes";
        error.message = "expected the entry scene and at least one level";
        return false;
    }
    // The old list is dropped only here, after the checks on the whole document; a bad entry
    // further down leaves the ones before it in place.
    out.scenes.clear();
    for (std::size_t i = 0; i < arr.size(); ++i) {
        const auto& e = arr[i];
        std::string p = "/scenes/" + std::to_string(i);
        if (!e.is_object() || !e.contains("file") || !e["file"].is_string()) {
            error.path = p;
            error.message = "expected {\"name\": ..., \"file\": \"scenes/....json\"}";
            return false;
        }
        for (auto it = e.begin(); it != e.end(); ++it) {
            if (it.key() != "name" && it.key() != "file") {
                error.path = JsonPath(p, it.key());
                error.message = "unknown field " + Quoted(it.key());
                return false;
            }
        }
        SceneEntry entry;
        entry.file = e["file"].get<std::string>();
        if (!IsSafeDataPath(entry.file)) {
            error.path = p + "/file";
            error.message = "expected a relative path inside the data folder, got " + Quoted(entry.file);
            return false;
        }
        if (LeadsOutOf(dataDir, entry.file)) {
            error.path = p + "/file";
            error.message = Quoted(entry.file) + " leads out of the data folder (a link to a file outside it)";
            return false;
        }
        if (e.contains("name")) {
            if (!e["name"].is_string()) {
                error.path = p + "/name";
                error.message = "expected a string";
                return false;
            }
            entry.name = e["name"].get<std::string>();
        } else {
            // The name is optional: an entry with only a file is shown under that file's path.
            entry.name = entry.file;
        }
        out.scenes.push_back(entry);
    }
    return true;
}

}  // namespace

}  // namespace wobble
