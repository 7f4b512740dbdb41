/*
 * Checks a scene's path against the data folder before the engine is given it, then appends the
 * scene from its file or, for an editor's new scene, from generated text.
 */
#include "app/scene_file.h"

#include "engine/core/data_path.h"
#include "engine/runtime/engine.h"

namespace wobble {

int OpenSceneFile(Engine& engine, const std::string& dataDir, const std::string& file, std::string& error) {
    std::string why;
    if (!CheckSceneFilePath(dataDir, file, false, why)) {
        // A reason that opens with a colon attaches straight to the file name; others get a space
        // first.
        error = "--scene " + file + (why[0] == ':' ? "" : " ") + why;
        return -1;
    }
    LoadError loadError;
    int index = engine.AddSceneFile(file, loadError);
    if (index < 0) error = "scene refused: " + loadError.ToString();
    return index;
}

int OpenSceneFileToEdit(Engine& engine, const std::string& dataDir, const std::string& file, std::string& newText,
                        std::string& error) {
    // Still empty on return when the file passed the first check, so filled text marks a new
    // scene.
    newText.clear();
    std::string why;
    if (CheckSceneFilePath(dataDir, file, false, why)) return OpenSceneFile(engine, dataDir, file, error);
    if (!CheckSceneFilePath(dataDir, file, true, why)) {
        error = "--scene " + file + (why[0] == ':' ? "" : " ") + why;
        return -1;
    }
    // With no slash, rfind gives npos and adding 1 wraps to 0, keeping the whole name;
    // "tests/ramp.json" becomes "ramp.json", then "ramp".
    std::string name = file.substr(file.rfind('/') + 1);
    name.resize(name.size() - 5);
    newText = "{\n  \"name\": \"" + name + "\",\n  \"objects\": []\n}\n";
    LoadError loadError;
    int index = engine.AddSceneText(file, newText, loadError);
    if (index < 0) error = "scene refused: " + loadError.ToString();
    return index;
}

}  // namespace wobble
