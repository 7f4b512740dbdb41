// The house's floors: every source folder of engine/, game/ and app/ stands on
// a floor, an include never runs up a floor, and no includes close a loop
// between folders (two folders of one floor may stand one on the other, never
// each on the other, nor round a ring of three). The order is written for
// newcomers in the README ("The floors", under Developing); the table here
// is the same order.
// A folder missing from it fails the check, so a new folder is given its
// floor when it is made. There is no list of exceptions.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace wobble {
namespace {

// Lowest first. A folder's subfolders are its own (engine/render/gl is engine/render).
const std::vector<std::vector<std::string>> kFloors = {
    {"engine/math"},
    {"engine/core"},
    {"engine/physics", "engine/platform", "engine/settings", "engine/camera", "engine/audio", "engine/input"},
    {"engine/softbody", "engine/ui", "engine/render", "engine/tween", "engine/scene_io"},
    {"engine/runtime"},
    {"engine/editor"},
    {"game/base"},
    {"game/util"},
    {"game/core"},
    {"game/input", "game/render"},
    {"game/player"},
    {"game/level"},
    {"game/records"},
    {"game/ui"},
    {"game/testtools"},
    {"app"},
};

std::map<std::string, int> FloorTable(const std::vector<std::vector<std::string>>& floors) {
    std::map<std::string, int> out;
    for (std::size_t i = 0; i < floors.size(); ++i) {
        for (const std::string& f : floors[i]) out[f] = static_cast<int>(i);
    }
    return out;
}

struct Include {
    std::string file;    // where the include is written, from the source root
    int line = 0;
    std::string target;  // what it names
};

// "engine/render/gl/x.cpp" -> "engine/render"; "game/ui/x.h" -> "game/ui";
// anything under app/ -> "app"; a path outside the three -> "".
std::string FolderOf(const std::string& path) {
    if (path.rfind("app/", 0) == 0) return "app";
    if (path.rfind("engine/", 0) != 0 && path.rfind("game/", 0) != 0) return "";
    std::size_t first = path.find('/');
    std::size_t second = path.find('/', first + 1);
    if (second == std::string::npos) return path.substr(0, first);  // a file right under engine/ or game/
    return path.substr(0, second);
}

std::string Where(const Include& i) { return i.file + ":" + std::to_string(i.line) + " includes \"" + i.target + "\""; }

// Every way the includes break the floors, one line each.
std::vector<std::string> Check(const std::vector<Include>& includes, const std::map<std::string, int>& floors) {
    std::vector<std::string> problems;
    std::set<std::string> unplaced;
    auto floorOf = [&](const std::string& folder, const Include& at) {
        auto it = floors.find(folder);
        if (it != floors.end()) return it->second;
        if (unplaced.insert(folder).second) problems.push_back("the folder " + folder + " has no floor (" + Where(at) + ")");
        return -1;
    };
    // folder -> folder it stands on -> the first include that says so
    std::map<std::string, std::map<std::string, Include>> edges;
    for (const Include& inc : includes) {
        if (inc.target.find("..") != std::string::npos || inc.target.rfind("./", 0) == 0) {
            problems.push_back(Where(inc) + ": a relative include; name the file from the source root");
            continue;
        }
        const std::string from = FolderOf(inc.file);
        const std::string to = FolderOf(inc.target);
        if (to.empty()) continue;  // a library's or a system header
        const int fromFloor = floorOf(from, inc);
        const int toFloor = floorOf(to, inc);
        if (from == to || fromFloor < 0 || toFloor < 0) continue;
        if (toFloor > fromFloor) {
            problems.push_back(Where(inc) + ": runs up from " + from + " (floor " + std::to_string(fromFloor) + ") to " + to +
                               " (floor " + std::to_string(toFloor) + ")");
            continue;
        }
        edges[from].emplace(to, inc);
    }
    // Loops: a depth-first walk; a folder met again while still on the path closes one.
    std::map<std::string, int> state;  // 0 unseen, 1 on the path, 2 done
    std::vector<std::string> path;
    std::set<std::string> reported;
    std::function<void(const std::string&)> walk = [&](const std::string& f) {
        state[f] = 1;
        path.push_back(f);
        for (const auto& [to, inc] : edges[f]) {
            if (state[to] == 1) {
                auto start = std::find(path.begin(), path.end(), to);
                std::vector<std::string> ring(start, path.end());
                std::vector<std::string> key = ring;
                std::sort(key.begin(), key.end());
                std::string k;
                for (const std::string& s : key) k += s + " ";
                if (!reported.insert(k).second) continue;
                std::string msg = "a loop of folders:";
                for (std::size_t i = 0; i < ring.size(); ++i) {
                    const std::string& a = ring[i];
                    const std::string& b = i + 1 < ring.size() ? ring[i + 1] : ring[0];
                    msg += "\n    " + a + " -> " + b + " (" + Where(edges[a].at(b)) + ")";
                }
                problems.push_back(msg);
            } else if (state[to] == 0) {
                walk(to);
            }
        }
        path.pop_back();
        state[f] = 2;
    };
    for (const auto& [f, unused] : edges) {
        if (state[f] == 0) walk(f);
    }
    return problems;
}

const std::regex kIncludeLine(R"re(^\s*#\s*include\s*"([^"]+)")re");

// Every quoted include of the sources under engine/, game/ and app/, and for
// each source file one entry naming its own folder, so a folder whose files
// include nothing outside it still needs a floor.
std::vector<Include> Scan(const std::string& root) {
    std::vector<Include> out;
    for (const char* top : {"engine", "game", "app"}) {
        std::filesystem::path base = std::filesystem::path(root) / top;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(base)) {
            if (!entry.is_regular_file()) continue;
            const std::string ext = entry.path().extension().string();
            if (ext != ".h" && ext != ".cpp" && ext != ".inl") continue;
            const std::string file = std::filesystem::relative(entry.path(), root).generic_string();
            out.push_back({file, 0, file});
            std::ifstream in(entry.path());
            std::string line;
            int n = 0;
            std::smatch m;
            while (std::getline(in, line)) {
                ++n;
                if (std::regex_search(line, m, kIncludeLine)) out.push_back({file, n, m[1].str()});
            }
        }
    }
    return out;
}

std::string Listing(const std::vector<std::string>& problems) {
    std::string s;
    for (const std::string& p : problems) s += "  " + p + "\n";
    return s;
}

TEST(FloorsTest, EveryIncludeOfTheTreeKeepsToTheFloors) {
    const std::vector<Include> includes = Scan(WOBBLE_SOURCE_DIR);
    ASSERT_GT(includes.size(), 1000u) << "the scan found too little to be looking at the sources";
    const std::vector<std::string> problems = Check(includes, FloorTable(kFloors));
    EXPECT_TRUE(problems.empty()) << problems.size() << " problems:\n" << Listing(problems);
}

TEST(FloorsTest, EveryFolderOfTheTableStillHoldsSources) {
    // A floor for a folder that is gone is a stale map.
    std::set<std::string> present;
    for (const Include& i : Scan(WOBBLE_SOURCE_DIR)) present.insert(FolderOf(i.file));
    for (const auto& [folder, floor] : FloorTable(kFloors)) EXPECT_TRUE(present.count(folder)) << folder << " (floor " << floor << ")";
}

struct FloorCase {
    const char* name;
    std::vector<Include> includes;
    const char* problem;  // a piece of the one problem expected; null: none
};

TEST(FloorsTest, TheCheckFindsEachWayAnIncludeBreaksTheFloors) {
    const std::map<std::string, int> floors = FloorTable({{"engine/math"}, {"engine/core"}, {"engine/a", "engine/b", "engine/c"}, {"game/x"}, {"app"}});
    const std::vector<FloorCase> cases = {
        {"down a floor", {{"engine/core/w.h", 3, "engine/math/v.h"}}, nullptr},
        {"within its own folder", {{"engine/a/p.cpp", 1, "engine/a/q.h"}}, nullptr},
        {"a subfolder is its folder's", {{"engine/a/gl/p.cpp", 1, "engine/a/q.h"}, {"engine/a/q.h", 2, "engine/core/w.h"}}, nullptr},
        {"a library's header", {{"engine/core/w.h", 1, "nlohmann/json.hpp"}}, nullptr},
        {"sideways, one way", {{"engine/a/p.h", 1, "engine/b/q.h"}, {"engine/b/q.h", 1, "engine/c/r.h"}}, nullptr},
        {"up a floor", {{"engine/math/v.h", 7, "engine/core/w.h"}}, "engine/math/v.h:7 includes \"engine/core/w.h\": runs up"},
        {"the engine into the game", {{"engine/a/p.cpp", 2, "game/x/g.h"}}, "runs up from engine/a (floor 2) to game/x (floor 3)"},
        {"sideways both ways", {{"engine/a/p.h", 1, "engine/b/q.h"}, {"engine/b/q.cpp", 4, "engine/a/p.h"}}, "a loop of folders"},
        {"a ring of three",
         {{"engine/a/p.h", 1, "engine/b/q.h"}, {"engine/b/q.h", 1, "engine/c/r.h"}, {"engine/c/r.cpp", 9, "engine/a/p.h"}},
         "engine/c -> engine/a (engine/c/r.cpp:9"},
        {"a folder without a floor", {{"engine/new/n.h", 1, "engine/core/w.h"}}, "the folder engine/new has no floor"},
        {"a file right under engine/", {{"engine/loose.h", 1, "engine/core/w.h"}}, "the folder engine has no floor"},
        {"a relative include", {{"engine/core/w.h", 1, "../a/p.h"}}, "a relative include"},
    };
    for (const FloorCase& c : cases) {
        const std::vector<std::string> problems = Check(c.includes, floors);
        if (c.problem == nullptr) {
            EXPECT_TRUE(problems.empty()) << c.name << ":\n" << Listing(problems);
        } else {
            ASSERT_EQ(problems.size(), 1u) << c.name << ":\n" << Listing(problems);
            EXPECT_NE(problems[0].find(c.problem), std::string::npos) << c.name << ": " << problems[0];
        }
    }
}

}  // namespace
}  // namespace wobble
