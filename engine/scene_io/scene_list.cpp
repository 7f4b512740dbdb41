#include "engine/scene_io/scene_list.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace wobble {

bool LoadSceneList(const std::string& dataDir, SceneList& out, LoadError& error) {
    const std::string file = dataDir + "/scenes.json";
    error = {file, "", ""};
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error.message = "cannot be opened (is the data folder right?)";
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    nlohmann::json doc = nlohmann::json::parse(ss.str(), nullptr, false);
    if (doc.is_discarded()) {
        error.message = "is not valid JSON";
        return false;
    }
    if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array()) {
        error.message = "expected an object with a \"scenes\" array";
        return false;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (it.key() != "scenes") {
            error.path = "/" + it.key();
            error.message = "unknown field \"" + it.key() + "\"";
            return false;
        }
    }
    const auto& arr = doc["scenes"];
    if (arr.size() < 2) {
        error.path = "/scenes";
        error.message = "expected the entry scene and at least one level";
        return false;
    }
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
                error.path = p + "/" + it.key();
                error.message = "unknown field \"" + it.key() + "\"";
                return false;
            }
        }
        SceneEntry entry;
        entry.file = e["file"].get<std::string>();
        if (!IsSafeDataPath(entry.file)) {
            error.path = p + "/file";
            error.message = "expected a relative path inside the data folder, got \"" + entry.file + "\"";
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
            entry.name = entry.file;
        }
        out.scenes.push_back(entry);
    }
    return true;
}

}  // namespace wobble
