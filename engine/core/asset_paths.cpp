/*
 * Holds one process-wide asset folder and resolves relative names against it. An unset root or a
 * refused path yields an empty name, which ReadAssetFile turns into false.
 */
#include "engine/core/asset_paths.h"

#include <fstream>
#include <sstream>

#include "engine/core/data_path.h"

namespace wobble {

namespace {
std::string& Root() {
    static std::string root;
    return root;
}
}  // namespace

void SetAssetRoot(const std::string& folder) { Root() = folder; }

const std::string& AssetRoot() { return Root(); }

std::string AssetFile(const std::string& relative) {
    if (Root().empty() || !IsSafeDataPath(relative)) return {};
    return Root() + "/" + relative;
}

// On failure `out` keeps its old contents; binary mode leaves line endings unconverted.
bool ReadAssetFile(const std::string& relative, std::string& out) {
    std::string file = AssetFile(relative);
    if (file.empty()) return false;
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

}  // namespace wobble
