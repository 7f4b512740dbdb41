/*
 * Vets file paths in two stages: IsSafeDataPath judges the text alone, then the other two
 * functions resolve links on disk and compare the result with the resolved folder.
 * CheckSceneFilePath runs both stages itself, while LeadsOutOf does only the second.
 */
#include "engine/core/data_path.h"

#include <filesystem>

namespace wobble {

bool IsSafeDataPath(const std::string& path) {
    if (path.empty() || path.size() > 200 || path.front() == '/') return false;
    std::size_t start = 0;
    // The <= lets a trailing slash be seen: "a/" leaves start at 2, the path's size, and the empty
    // last segment is refused.
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        std::string seg = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (seg.empty() || seg == "." || seg == "..") return false;
        for (char c : seg) {
            bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                      c == '-' || c == '.';
            if (!ok) return false;
        }
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return true;
}

bool CheckSceneFilePath(const std::string& dataDir, const std::string& file, bool mayBeNew, std::string& why) {
    namespace fs = std::filesystem;
    // The length test runs first, so the compare offset cannot wrap below zero; a bare ".json" is
    // refused too.
    if (!IsSafeDataPath(file) || file.size() < 6 || file.compare(file.size() - 5, 5, ".json") != 0) {
        why = "is not a .json path inside the data folder (relative, no \"..\")";
        return false;
    }
    std::error_code ec;
    fs::path root = fs::canonical(dataDir, ec);
    if (ec) {
        why = "cannot be reached: the data folder " + dataDir + " is not there";
        return false;
    }
    const fs::path whole = fs::path(dataDir) / file;
    // symlink_status does not follow the link, so a dangling one counts as existing and fails
    // below instead of passing as a new name.
    const bool exists = fs::exists(fs::symlink_status(whole, ec));
    fs::path target;
    if (exists) {
        target = fs::canonical(whole, ec);
        if (ec) {
            why = "leads nowhere (a link to nothing?)";
            return false;
        }
    } else {
        if (!mayBeNew) {
            why = ": there is no such file in the data folder";
            return false;
        }
        // A new file has nothing to resolve yet, so its parent folder is resolved and the name
        // appended.
        fs::path folder = fs::canonical(whole.parent_path(), ec);
        if (ec || !fs::is_directory(folder, ec)) {
            why = "is in a folder that is not there (" + fs::path(file).parent_path().string() + "/)";
            return false;
        }
        target = folder / whole.filename();
    }
    // A link inside the folder may still point out of it.
    auto rel = target.lexically_relative(root);
    // For root /d, a target of /e/x becomes "../e/x" and is refused.
    if (rel.empty() || rel.is_absolute() || *rel.begin() == "..") {
        why = "leads out of the data folder";
        return false;
    }
    if (exists && !fs::is_regular_file(target, ec)) {
        why = "is not a file";
        return false;
    }
    return true;
}

bool LeadsOutOf(const std::string& folder, const std::string& relative) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path root = fs::canonical(folder, ec);
    // An unresolvable folder also answers false, so false does not mean the file exists.
    if (ec) return false;
    const fs::path target = fs::canonical(fs::path(folder) / relative, ec);
    if (ec) return false;
    const fs::path inside = target.lexically_relative(root);
    return inside.empty() || inside.is_absolute() || *inside.begin() == "..";
}

}  // namespace wobble
