#include "app/scene_file.h"

#include <filesystem>

#include "engine/core/data_path.h"
#include "engine/runtime/engine.h"

namespace wobble {

int OpenSceneFile(Engine& engine, const std::string& dataDir, const std::string& file, std::string& error) {
    namespace fs = std::filesystem;
    if (!IsSafeDataPath(file) || file.size() < 6 || file.compare(file.size() - 5, 5, ".json") != 0) {
        error = "--scene " + file + " is not a .json path inside the data folder (relative, no \"..\")";
        return -1;
    }
    std::error_code ec;
    fs::path root = fs::canonical(dataDir, ec);
    fs::path target = ec ? fs::path() : fs::canonical(fs::path(dataDir) / file, ec);
    if (ec) {
        error = "--scene " + file + ": there is no such file in the data folder";
        return -1;
    }
    // A link inside the folder may still point out of it.
    if (LeadsOutOf(dataDir, file)) {
        error = "--scene " + file + " leads out of the data folder";
        return -1;
    }
    if (!fs::is_regular_file(target, ec)) {
        error = "--scene " + file + " is not a file";
        return -1;
    }
    LoadError loadError;
    int index = engine.AddSceneFile(file, loadError);
    if (index < 0) error = "scene refused: " + loadError.ToString();
    return index;
}

}  // namespace wobble
