// `wobble --edit SCRIPT --scene FILE` as a script or CI runs it: a level
// built from nothing, saved, loaded again by the game; exit 2 with the
// script's file and line at a bad command, the scene file left as it was;
// the scene file under the same path rules as --scene.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/test_support.h"

namespace wobble {
namespace {

namespace fs = std::filesystem;

// Gives each test its own copy of the data folder in a temporary directory, so edits and saves
// land in the copy. Edit rewrites script.txt on every call, which is why the expected messages can
// name that file and a line.
class EditProgramTest : public ::testing::Test {
protected:
    void SetUp() override { fs::copy(std::string(WOBBLE_SOURCE_DIR) + "/data", data(), fs::copy_options::recursive); }
    std::string data() const { return dir.path() + "/data"; }
    testing::ProgramRun Edit(const std::string& script, const std::string& scene, const std::string& more = "") {
        dir.Write("script.txt", script);
        return testing::RunProgram("--data " + data() + " --edit " + dir.File("script.txt") + " --scene " + scene + " " + more,
                                   /*withoutDisplay=*/true);
    }
    testing::TempDir dir;
};

// Builds a level at a path that holds no scene yet, checks the saved text, plays it in a second
// process and edits it in a third. Statuses are asserted because each stage needs the file written
// before it.
TEST_F(EditProgramTest, ALevelBuiltFromNothingSavesAndPlays) {
    const std::string scene = "scenes/tests/built.json";
    testing::ProgramRun r = Edit("add level_managers 0 0 0\n"
                                 "add overlay 0 0 0\n"
                                 "add player 0 0.55 0\n"
                                 "add camera_rig 0 0 0\n"
                                 "add level_ground 4 0 0 Floor\n"
                                 "scale 20 12 4\n"
                                 "add level_bounds 4 -4 0 Bounds\n"
                                 "set LevelBounds.size [30, 40, 8]\n"
                                 "add element_finish_gate 10 0 0 Gate\n"
                                 "save\n",
                                 scene);
    ASSERT_EQ(r.status, 0) << r.output;
    // The count takes in the save itself: nine edits and one save make 10.
    EXPECT_NE(r.output.find("wobble --edit: " + scene + ": 10 commands, 1 saves"), std::string::npos) << r.output;
    ASSERT_TRUE(dir.Exists("data/" + scene));
    const std::string saved = dir.Read("data/" + scene);
    // The scale command had no select before it, so this also shows that add leaves the new object
    // selected. The rotation was never set and is left out of the line.
    EXPECT_NE(saved.find(R"({"prefab": "level_ground", "name": "Floor", "transform": {"position": [4, 0, 0], "scale": [20, 12, 4]}})"),
              std::string::npos)
        << saved;
    // The game plays it.
    testing::ProgramRun play = testing::RunProgram("--data " + data() + " --headless --frames 60 --scene " + scene, true);
    ASSERT_EQ(play.status, 0) << play.output;
    EXPECT_NE(play.output.find("level waiting after 60 frames"), std::string::npos) << play.output;
    // Edited again: only its own line changes.
    r = Edit("select Gate\nmove 12 0 0\nsave\n", scene);
    ASSERT_EQ(r.status, 0) << r.output;
    // The expected file is the first save with one number changed. A move sets an absolute
    // position, so x goes from 10 to 12, not 22. If the searched text were absent, find would
    // return npos and replace would throw.
    std::string moved = saved;
    const std::string from = R"("Gate", "transform": {"position": [10, 0, 0])";
    moved.replace(moved.find(from), from.size(), R"("Gate", "transform": {"position": [12, 0, 0])");
    EXPECT_EQ(dir.Read("data/" + scene), moved);
}

TEST_F(EditProgramTest, ABadCommandExitsWithTwoNamingTheLineAndTheSceneStays) {
    const std::string before = dir.Read("data/scenes/level3.json");
    struct Case {
        std::string script, says;
    } cases[] = {
        {"select Course/Key\nmove 24 4.6 0\nturn 5\nsave\n", "script.txt:3: unknown command \"turn\""},
        {"select Course/Key\nmove 24 4.6\nsave\n", "script.txt:2: move: expected \"move X Y Z\""},
        {"select Key\nset KeyController.flyToGate 7\nsave\n", "script.txt:2: set: set KeyController.flyToGate would make a scene that does not load"},
        {"select Course/FinishGate\ndelete\nsave\n", "script.txt:2: delete: delete would make a scene that does not load"},
        {"select Key\nsave /tmp/level.json\n", "script.txt:2: save: cannot save to /tmp/level.json is not a .json path"},
    };
    for (const Case& c : cases) {
        testing::ProgramRun r = Edit(c.script, "scenes/level3.json");
        EXPECT_EQ(r.status, 2) << c.script << r.output;
        EXPECT_NE(r.output.find("wobble --edit: " + dir.File("script.txt") + ":"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.script << r.output;
        // Compared inside the loop because the cases share one copy of the scene: a stray write is
        // pinned to the script that made it.
        EXPECT_EQ(dir.Read("data/scenes/level3.json"), before);
    }
    // The scene file under the rules of --scene; the script must be readable.
    struct Refusal {
        std::string args, says;
    } refusals[] = {
        {"--edit " + dir.File("script.txt") + " --scene ../outside.json", "is not a .json path inside the data folder"},
        {"--edit " + dir.File("script.txt") + " --scene scenes/nowhere/x.json", "is in a folder that is not there"},
        {"--edit " + dir.File("nope.txt") + " --scene scenes/level3.json", "nope.txt"},
        {"--edit " + dir.File("script.txt"), "--edit needs the scene to edit"},
        {"--edit " + dir.File("script.txt") + " --scene scenes/level3.json --editor", "cannot be combined"},
    };
    // These run without Edit because some leave out the scene or name a missing script. The
    // script.txt of the last case above still exists, so the other refusals come from their
    // remaining arguments.
    for (const Refusal& c : refusals) {
        testing::ProgramRun r = testing::RunProgram("--data " + data() + " " + c.args, true);
        EXPECT_EQ(r.status, 2) << c.args << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << r.output;
    }
    // An untouched save writes the file byte for byte.
    testing::ProgramRun same = Edit("save\n", "scenes/level3.json");
    ASSERT_EQ(same.status, 0) << same.output;
    EXPECT_EQ(dir.Read("data/scenes/level3.json"), before);
}

}  // namespace
}  // namespace wobble
