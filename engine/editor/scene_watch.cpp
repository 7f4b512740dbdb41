/*
 * Notices when a scene's files change by comparing their contents with stamps taken earlier. Watch
 * and each detected change run Rebuild, which follows the names in the scene's text to prefabs and
 * materials and stamps every file found. Poll then compares, at a limited rate. files_ and stamps_
 * run in parallel by index, so they must be refilled together.
 */
#include "engine/editor/scene_watch.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/data_path.h"
#include "engine/core/fnv1a.h"

namespace wobble {

namespace {

bool ReadText(const std::string& path, std::string& out) {
    // Binary mode keeps the bytes as they are on disk. An empty file still reads as true, which
    // sets it apart from a missing one.
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

}  // namespace

// Object keys come out as well as values: {"prefab":"coin"} gives "prefab" and "coin".
std::vector<std::string> SceneWatch::StringLiterals(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '"') continue;
        std::string s;
        std::size_t j = i + 1;
        for (; j < text.size() && text[j] != '"'; ++j) {
            if (text[j] == '\\' && j + 1 < text.size()) {
                ++j;
                // Names never hold escapes worth decoding; keep the character.
            }
            s += text[j];
        }
        out.push_back(std::move(s));
        // Moves onto the closing quote, which the loop then steps over; otherwise it would be
        // taken for an opening one.
        i = j;
    }
    return out;
}

void SceneWatch::Watch(const std::string& dataDir, const std::string& sceneFile) {
    dataDir_ = dataDir;
    scene_ = sceneFile;
    Rebuild();
}

void SceneWatch::Rebuild() {
    files_.clear();
    std::vector<std::string> pending = {scene_};
    while (!pending.empty()) {
        std::string file = pending.back();
        pending.pop_back();
        // Prefabs that name each other would keep the loop going forever without this test.
        if (std::find(files_.begin(), files_.end(), file) != files_.end()) continue;
        // Listed before it is read, so an unreadable scene file stays watched and is noticed when
        // it returns.
        files_.push_back(file);
        std::string text;
        if (!ReadText(dataDir_ + "/" + file, text)) continue;
        for (const std::string& s : StringLiterals(text)) {
            for (const char* folder : {"prefabs/", "materials/"}) {
                // The text does not tell what a name refers to, so "coin" is tried as both
                // prefabs/coin.json and materials/coin.json.
                std::string candidate = std::string(folder) + s + ".json";
                if (!IsSafeDataPath(candidate)) continue;
                std::error_code ec;
                if (!std::filesystem::is_regular_file(dataDir_ + "/" + candidate, ec)) continue;
                // Materials name no files of their own; prefabs may.
                if (folder[0] == 'p') {
                    pending.push_back(candidate);
                } else if (std::find(files_.begin(), files_.end(), candidate) == files_.end()) {
                    files_.push_back(candidate);
                }
            }
        }
    }
    stamps_.clear();
    for (const std::string& f : files_) stamps_.push_back(StampOf(f));
}

SceneWatch::Stamp SceneWatch::StampOf(const std::string& relative) const {
    Stamp s;
    std::string text;
    // A missing file keeps size -1, which equals the stamp of its last absence, so it triggers no
    // reload on each poll.
    if (!ReadText(dataDir_ + "/" + relative, text)) return s;
    s.size = static_cast<std::int64_t>(text.size());
    s.hash = Fnv1a64(text);
    return s;
}

bool SceneWatch::Poll(double nowSeconds) {
    if (scene_.empty() || nowSeconds - lastPoll_ < kPollInterval) return false;
    lastPoll_ = nowSeconds;
    bool changed = false;
    for (std::size_t i = 0; i < files_.size() && !changed; ++i) {
        changed = !(StampOf(files_[i]) == stamps_[i]);
    }
    // Takes fresh stamps of all files, so the loop may stop at the first difference and one change
    // is reported once.
    if (changed) Rebuild();
    return changed;
}

}  // namespace wobble
