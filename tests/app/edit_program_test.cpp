// `wobble --edit SCRIPT --scene FILE` as a script or CI runs it: a level
// built from nothing, saved, loaded again by the game; exit 2 with the
// script's file and line at a bad command, the scene file left as it was;
// the scene file under the same path rules as --scene. record-proof plays
// the level through the editor's own recording and saves the proof that the
// tests replay.
#include <gtest/gtest.h>

#include <filesystem>

#include "game/testtools/proof_replay.h"
#include "tests/support/test_support.h"

namespace wobble {
namespace {

namespace fs = std::filesystem;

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
    EXPECT_NE(r.output.find("wobble --edit: " + scene + ": 10 commands, 1 saves"), std::string::npos) << r.output;
    ASSERT_TRUE(dir.Exists("data/" + scene));
    const std::string saved = dir.Read("data/" + scene);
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

// The route bot wins level 1 in a recording, and its fingers are the proof;
// a finger script played the same way records exactly itself; a play that
// does not win, an unsaved edit or a script that does not load saves nothing.
TEST_F(EditProgramTest, RecordProofSavesTheFingersThatWonTheLevel) {
    const std::string scene = "scenes/level1.json", proof = "scenes/proofs/level1.fingers";
    fs::remove_all(data() + "/scenes/proofs");
    testing::ProgramRun r = Edit("record-proof bot\n", scene);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("proof saved to " + proof), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("1 commands, 0 saves, 1 proofs"), std::string::npos) << r.output;
    ASSERT_TRUE(dir.Exists("data/" + proof));
    const std::string recorded = dir.Read("data/" + proof);
    ProofRun run;
    std::string error;
    ASSERT_TRUE(ReplayProof(data(), proof, run, error)) << error;
    EXPECT_TRUE(run.won) << run.frames << " frames";

    // Played again from a copy of that script: the same fingers, the same proof.
    dir.Write("hand.fingers", recorded);
    fs::remove(data() + "/" + proof);
    r = Edit("record-proof " + dir.File("hand.fingers") + "\n", scene);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(dir.Read("data/" + proof), recorded);

    struct Case {
        std::string script, says;
    } cases[] = {
        // Tapped to start and never steered: the level is not won.
        {"record-proof " + dir.File("idle.fingers") + "\n", "script.txt:1: record-proof: the level was not won in 150 s"},
        {"select Key\nmove 14 1 0\nrecord-proof bot\n", "script.txt:3: record-proof: save the scene first"},
        {"record-proof " + dir.File("bad.fingers") + "\n", "bad.fingers:1:"},
        {"record-proof " + dir.File("missing.fingers") + "\n", "missing.fingers"},
        {"record-proof\n", "script.txt:1: record-proof: expected \"record-proof FINGERS\""},
    };
    dir.Write("idle.fingers", "1s tap 0 50% 40%\n");
    dir.Write("bad.fingers", "soon press 0 1 2\n");
    fs::remove(data() + "/" + proof);
    for (const Case& c : cases) {
        r = Edit(c.script, scene);
        EXPECT_EQ(r.status, 2) << c.script << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.script << r.output;
        EXPECT_FALSE(dir.Exists("data/" + proof)) << c.script;
    }
}

}  // namespace
}  // namespace wobble
