// The editor's commands as a script, through the same edit layer as the
// window: each command does what it says to the document, and the first bad
// or refused command stops the script with its file, line and reason.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/editor/edit_script.h"
#include "engine/editor/scene_editor.h"
#include "tests/engine/editor/edit_fixture.h"

namespace wobble {
namespace {

// Each test gets its own data folder, engine and editor, with scene 1 open. Scripts go in through
// Run; results are read back from the live world, the editor's text and the files on disk. Members
// are destroyed in reverse order, so the editor goes before the engine it refers to, and the
// engine before its folder.
class EditScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The scene, prefabs and materials must be on disk before the engine is made on the folder
        // and the editor opens scene 1 from it.
        testing::WriteEditScene(dir);
        t = testing::MakeEngine(dir.path());
        ed = std::make_unique<SceneEditor>(*t.engine, dir.path());
        std::string error;
        ASSERT_TRUE(ed->Open(1, error)) << error;
    }
    bool Run(const std::string& script) {
        // Clears the last message so that a failed expectation never prints a stale one.
        error.clear();
        return RunEditScript(*ed, script, "s.txt", error, &run);
    }
    GameObject* Find(const std::string& name) { return t.world().FindObject(name); }

    testing::TempDir dir;
    testing::TestEngine t;
    std::unique_ptr<SceneEditor> ed;
    std::string error;
    EditScriptRun run;
};

TEST_F(EditScriptTest, EveryCommandDoesWhatItSays) {
    // add and duplicate each leave the new object selected: duplicate copies Far Block without a
    // select, and rename then hits the copy, so both names are found afterwards.
    ASSERT_TRUE(Run("# a comment, then a blank line\n"
                    "\n"
                    "select Ground2\n"
                    "move 12 1.5 0\n"
                    "rotate 30\n"
                    "scale 2 1 1\n"
                    "add block 20 0 0 Far Block\n"
                    "duplicate\n"
                    "rename Copy\n"
                    "select Marker\n"
                    "set EditProbe.count 4\n"
                    "set active false\n"
                    "select Thing\n"
                    "set transform.rotation [0, 0, 45]\n"
                    "reparent Course\n"
                    "select Ground1\n"
                    "delete\n"
                    "save\n"))
        << error;
    // Selects and the save count as commands too: eleven edits, four selects and one save.
    EXPECT_EQ(run.commands, 16);
    EXPECT_EQ(run.saves, 1);
    // move sets a position and does not add to it: Ground2 starts at (9.5, 0.6, 0) and ends at
    // exactly (12, 1.5, 0).
    testing::ExpectNear(Find("Ground2")->transform().position(), {12, 1.5f, 0});
    EXPECT_NEAR(Find("Ground2")->transform().localEulerAngles().z, 30.0f, 1e-3f);
    testing::ExpectNear(Find("Ground2")->transform().localScale(), {2, 1, 1});
    ASSERT_NE(Find("Far Block"), nullptr);  // a name with a space: the rest of the line
    testing::ExpectNear(Find("Far Block")->transform().position(), {20, 0, 0});
    ASSERT_NE(Find("Copy"), nullptr);
    testing::ExpectNear(Find("Copy")->transform().position(), {20, 0, 0});
    EXPECT_EQ(Find("Marker")->GetComponent<EditProbe>()->count, 4);
    EXPECT_FALSE(Find("Marker")->activeSelf());
    EXPECT_EQ(Find("Thing")->transform().parent()->gameObject().name, "Course");
    EXPECT_NEAR(Find("Thing")->transform().localEulerAngles().z, 45.0f, 1e-3f);
    EXPECT_EQ(Find("Ground1"), nullptr);
    // Must be compared before the next script runs, since its undos change the editor's text but
    // not this file.
    EXPECT_EQ(dir.Read("scenes/s1.json"), ed->text());
    // Undo and redo walk the same steps; a save to another file leaves the scene's own.
    ASSERT_TRUE(Run("undo\nundo\nredo\nsave scenes/other.json\n")) << error;
    EXPECT_NE(Find("Ground1"), nullptr);     // the delete undone
    EXPECT_EQ(Find("Thing")->transform().parent()->gameObject().name, "Course");  // the reparent redone
    EXPECT_EQ(dir.Read("scenes/other.json"), ed->text());
    // The scene's file still holds the state with Ground1 deleted, while the text has it back.
    EXPECT_NE(dir.Read("scenes/s1.json"), ed->text());
    // Back to the start, byte for byte.
    std::string undoAll;
    // The loop only builds the script, so undoCount stays put until Run; it is ten because two
    // undos and one redo leave one of the eleven edits undone.
    for (std::size_t i = 0; i < ed->history().undoCount(); ++i) undoAll += "undo\n";
    ASSERT_EQ(ed->history().undoCount(), 10u);  // eleven edits, one of them undone
    ASSERT_TRUE(Run(undoAll)) << error;
    EXPECT_EQ(ed->text(), testing::kEditScene);
    EXPECT_FALSE(Run("undo\n"));
    EXPECT_EQ(error, "s.txt:1: undo: nothing to undo");
}

TEST_F(EditScriptTest, TheFirstBadCommandStopsWithItsLineAndReason) {
    struct Case {
        const char* script;
        const char* error;
    } cases[] = {
        {"select Ground1\nfly 1 2\n", "s.txt:2: unknown command \"fly\""},
        {"select Ground1\nmove 1 2\n", "s.txt:2: move: expected \"move X Y Z\""},
        {"select Ground1\nmove 1 two 3\n", "s.txt:2: move: expected three numbers X Y Z, got \"two\""},
        {"select Ground1\nmove 1 nan 3\n", "s.txt:2: move: expected three numbers"},
        {"select Ground1\nrotate ten\n", "s.txt:2: rotate: expected a number of degrees, got \"ten\""},
        {"select Nobody\n", "s.txt:1: select: no object is named \"Nobody\""},
        {"move 1 2 3\n", "s.txt:1: move: nothing is selected"},
        {"add rocket 0 0 0\n", "s.txt:1: add: there is no prefab \"rocket\""},
        {"add ../scenes/s1 0 0 0\n", "s.txt:1: add: there is no prefab"},
        {"select Thing\nset EditProbe.count {\n", "s.txt:2: set: the value is not JSON"},
        {"select Thing\nset EditProbe.flag 3\n", "s.txt:2: set: set EditProbe.flag would make a scene that does not load"},
        {"select Thing\nset EditProbe.count\n", "s.txt:2: set: expected \"set COMPONENT.FIELD JSON\""},
        {"select Course\nreparent Marker\n", "s.txt:2: reparent: an object cannot go inside itself"},
        {"save ../../etc/passwd.json\n", "s.txt:1: save: cannot save to ../../etc/passwd.json is not a .json path inside the data folder"},
        {"save scenes/missing/x.json\n", "s.txt:1: save: cannot save to scenes/missing/x.json is in a folder that is not there"},
        {"delete now\n", "s.txt:1: delete: expected \"delete\""},
    };
    // The cases share one editor, so each relies on the one before having left the document
    // untouched.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_FALSE(Run(c.script));
        // A prefix match: rfind may only match at position 0, so a case can give just the start of
        // a long message.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        EXPECT_EQ(ed->text(), testing::kEditScene) << "a refused command changes nothing";
        // A select that succeeded before the bad line stays in force. Without this, "move 1 2 3"
        // would find Ground1 still selected from an earlier case and would not be refused.
        ed->ClearSelection();
    }
    std::string bin("select Thing\n");
    // Appended separately because a string built from a literal would end at the zero byte. The
    // error has no line number, as the script is refused as a whole.
    bin += '\0';
    EXPECT_FALSE(Run(bin));
    EXPECT_EQ(error, "s.txt: the script is not text");
}

}  // namespace
}  // namespace wobble
