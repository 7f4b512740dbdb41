// SceneWatch: the files a scene is built from (the scene file, every prefab
// it instantiates, those prefabs' prefabs, and every material file they
// name), and whether any of them changed on disk since the last look. The
// editor polls it a few times a second and reloads the scene on a change.
// Files are found by the names the scene's text mentions, so a name that only
// looks like a prefab or material makes a harmless extra watch.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wobble {

class SceneWatch {
public:
    // Seconds between two looks at the files (a change shows within twice this).
    static constexpr double kPollInterval = 0.2;

    // Watches `sceneFile` (relative to dataDir) and what it uses, as they are now.
    void Watch(const std::string& dataDir, const std::string& sceneFile);
    // True once when a watched file has changed (written, created, removed)
    // since the last look; the watch list is then rebuilt, since the change may
    // have added or dropped prefabs. Looks at most every kPollInterval seconds.
    bool Poll(double nowSeconds);
    // Data-relative paths of the watched files, the scene file first.
    const std::vector<std::string>& files() const { return files_; }

    // The string values of a JSON text (unescaped), in order.
    static std::vector<std::string> StringLiterals(const std::string& text);

private:
    // What a file held at a look. Its content decides, not its modification
    // time: a file system stamps writes with a coarse clock, so a rewrite of
    // the same size a moment later (one digit changed) can keep the time, and
    // the same bytes saved again are no change worth a reload.
    struct Stamp {
        std::int64_t size = -1;  // -1 when missing
        std::uint64_t hash = 0;  // of the content
        bool operator==(const Stamp& o) const { return size == o.size && hash == o.hash; }
    };
    void Rebuild();
    Stamp StampOf(const std::string& relative) const;

    std::string dataDir_;
    std::string scene_;
    std::vector<std::string> files_;
    std::vector<Stamp> stamps_;
    double lastPoll_ = -1e9;
};

}  // namespace wobble
