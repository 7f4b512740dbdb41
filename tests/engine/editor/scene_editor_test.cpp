// The edit layer on a small scene of its own: every edit changes only the
// text of what it changed (a prefab's value becomes an override), a refused
// edit leaves the text as it was, undo goes back to the byte through more than
// two hundred steps and survives a hot reload of an unchanged scene file, and
// a save writes the text as it is or, when it cannot, says why and leaves the
// old file whole.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/core/fields/component_registry.h"
#include "engine/editor/editor_session.h"
#include "engine/core/world.h"
#include "engine/editor/scene_editor.h"
#include "engine/render/mesh_renderer.h"
#include "engine/settings/storage.h"
#include "tests/engine/editor/edit_fixture.h"
#include "tests/support/test_support.h"

namespace wobble {
namespace {

using Json = nlohmann::json;
using testing::kEditScene;
// The text the document holds right after Open(1). Expected texts are made from it with With, and
// undoing everything has to end at it.
const std::string& kScene = kEditScene;

// The text with one piece replaced (the piece must be there once).
std::string With(const std::string& text, const std::string& from, const std::string& to) {
    std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    // A piece that stood there twice would make the expected text ambiguous: only the first would
    // be replaced, while the edit might have touched the other.
    EXPECT_EQ(text.find(from, at + 1), std::string::npos) << from << " is there twice";
    // EXPECT does not leave the function, and a function that returns a value cannot use ASSERT.
    // Without this return the arithmetic below would run on npos and build a nonsense text.
    if (at == std::string::npos) return text;
    return text.substr(0, at) + to + text.substr(at + from.size());
}

class SceneEditorTest : public ::testing::Test {
protected:
    // The files have to be on disk before the engine and the editor are made on the folder, and
    // the engine before the editor, which is given a reference to it. A failed ASSERT here makes
    // gtest skip the test body, so tests can count on an open scene.
    void SetUp() override {
        testing::WriteEditScene(dir);
        t = testing::MakeEngine(dir.path());
        ed = std::make_unique<SceneEditor>(*t.engine, dir.path());
        std::string error;
        ASSERT_TRUE(ed->Open(1, error)) << error;
    }
    // Takes the same spellings as the editor: a name, a path such as "Ground1/Block", or
    // "Block#2". A failed ASSERT leaves only this helper, so the calling test still runs on after
    // it.
    void Select(const std::string& name) {
        std::string error;
        ASSERT_TRUE(ed->Select(name, error)) << error;
    }
    // Undoes everything and expects the text it began with.
    void ExpectUndoneToTheStart() {
        // The ASSERT in the loop also ends it: an undo that fails without lowering the count would
        // otherwise loop forever.
        std::string error;
        while (ed->history().undoCount() > 0) ASSERT_TRUE(ed->Undo(error)) << error;
        EXPECT_EQ(ed->text(), kScene);
    }

    // Members are destroyed in reverse order: the editor goes first, then the engine it refers to,
    // then the folder both were given.
    testing::TempDir dir;
    testing::TestEngine t;
    std::unique_ptr<SceneEditor> ed;
};

// All cases run on one editor and one open scene, so each has to be undone to the starting text
// before the next; the expected text is then always kScene with one piece exchanged.
TEST_F(SceneEditorTest, EachEditChangesOnlyTheTextOfWhatItChanged) {
    struct Case {
        const char* what;
        // Each edit selects its object and then changes it, joined by && so that a failed
        // selection ends the case with its own error in `err` and no edit is tried.
        std::function<bool(SceneEditor&, std::string&)> edit;
        // The two arguments for With: `from` has to stand in kScene exactly once, which is why
        // some pieces run on into the following key or line.
        std::string from, to;
    };
    // Two results need arithmetic. "move by" adds to the written numbers: 0 + 0.25 and 0.55 - 0.05
    // give 0.25 and 0.5. The last case moves the block 1 up in the world, but its parent Ground1
    // is scaled by 12, so its local y changes by 1/12 = 0.08333; from -0.5 that gives the -0.41667
    // written, rounded to five decimals.
    const std::vector<Case> cases = {
        {"move", [](SceneEditor& e, std::string& err) { return e.Select("Ground1", err) && e.MoveTo({3, 0, 0}, err); },
         R"("position": [1.0, 0.0, 0])", R"("position": [3.0, 0.0, 0])"},
        {"move by", [](SceneEditor& e, std::string& err) { return e.Select("Thing", err) && e.MoveBy({0.25f, -0.05f, 0}, err); },
         R"("position": [0, 0.55, 0])", R"("position": [0.25, 0.5, 0])"},
        {"rotate", [](SceneEditor& e, std::string& err) { return e.Select("Ground1", err) && e.Rotate(15, err); },
         R"("position": [1.0, 0.0, 0], "scale")", R"("position": [1.0, 0.0, 0], "rotation": [0, 0, 15], "scale")"},
        {"scale", [](SceneEditor& e, std::string& err) { return e.Select("Ground1", err) && e.SetScale({6, 12, 4}, err); },
         R"("scale": [12.0, 12.0, 4])", R"("scale": [6.0, 12.0, 4])"},
        {"scale a piece that wrote none", [](SceneEditor& e, std::string& err) { return e.Select("Ground2", err) && e.ScaleBy({2, 1, 1}, err); },
         R"("position": [9.5, 0.6, 0]})", R"("position": [9.5, 0.6, 0], "scale": [2, 1, 1]})"},
        {"add beside the selection",
         [](SceneEditor& e, std::string& err) { return e.Select("Ground1", err) && e.Add("block", {5, 1, 0}, "", err); },
         "4]}},\n", "4]}},\n      {\"prefab\": \"block\", \"name\": \"Ground\", \"transform\": {\"position\": [5, 1, 0]}},\n"},
        {"add into a group",
         [](SceneEditor& e, std::string& err) { return e.Select("Course", err) && e.Add("thing", {2, 0, 0}, "Thing9", err); },
         R"("@marker"}]}
    ]},)",
         R"("@marker"}]},
      {"prefab": "thing", "name": "Thing9", "transform": {"position": [2, 0, 0]}}
    ]},)"},
        {"duplicate (its own id, its references to itself follow)",
         [](SceneEditor& e, std::string& err) { return e.Select("Marker", err) && e.Duplicate(err); },
         R"("@marker"}]}
)",
         R"("@marker"}]},
      {"name": "Marker2", "id": "marker2", "components": [{"type": "EditProbe", "speed": 2, "target": "@marker2"}]}
)"},
        {"delete", [](SceneEditor& e, std::string& err) { return e.Select("Ground2", err) && e.Delete(err); },
         R"(      {"prefab": "block", "name": "Ground2", "transform": {"position": [9.5, 0.6, 0]}, "overrides": [{"path": "Block", "components": {"MeshRenderer": {"material": "paint"}}}]},
)",
         ""},
        {"rename", [](SceneEditor& e, std::string& err) { return e.Select("Ground1", err) && e.Rename("Floor", err); },
         R"("name": "Ground1")", R"("name": "Floor")"},
        {"a field of the prefab's becomes an override",
         [](SceneEditor& e, std::string& err) { return e.Select("Thing", err) && e.SetField("EditProbe.speed", 5, err); },
         R"({"prefab": "thing", "name": "Thing", "transform": {"position": [0, 0.55, 0]}})",
         R"({"prefab": "thing", "name": "Thing", "transform": {"position": [0, 0.55, 0]}, "overrides": [{"components": {"EditProbe": {"speed": 5}}}]})"},
        {"a field inside a prefab: an override with its path",
         [](SceneEditor& e, std::string& err) { return e.Select("Ground1/Block", err) && e.SetField("MeshRenderer.material", "other", err); },
         R"("scale": [12.0, 12.0, 4]}})",
         R"("scale": [12.0, 12.0, 4]}, "overrides": [{"path": "Block", "components": {"MeshRenderer": {"material": "other"}}}]})"},
        {"an override already written changes in place",
         [](SceneEditor& e, std::string& err) { return e.Select("Ground2/Block", err) && e.SetField("MeshRenderer.material", "other", err); },
         R"({"material": "paint"})", R"({"material": "other"})"},
        {"a component written in the scene changes there",
         [](SceneEditor& e, std::string& err) { return e.Select("Marker", err) && e.SetField("EditProbe.flag", true, err); },
         R"("speed": 2, "target": "@marker"})", R"("speed": 2, "flag": true, "target": "@marker"})"},
        {"the object's own keys", [](SceneEditor& e, std::string& err) { return e.Select("Marker", err) && e.SetField("active", false, err); },
         R"({"name": "Marker", "id": "marker", )", R"({"name": "Marker", "id": "marker", "active": false, )"},
        {"a moved piece inside a prefab: an override of its transform",
         [](SceneEditor& e, std::string& err) { return e.Select("Ground1/Block", err) && e.MoveBy({0, 1, 0}, err); },
         R"("scale": [12.0, 12.0, 4]}})",
         R"("scale": [12.0, 12.0, 4]}, "overrides": [{"path": "Block", "transform": {"position": [0, -0.41667, 0]}}]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        ASSERT_TRUE(c.edit(*ed, error)) << error;
        EXPECT_EQ(ed->text(), With(kScene, c.from, c.to));
        EXPECT_TRUE(ed->dirty());
        // One edit is one undo step, also for a duplicate, which changes a name, an id and a
        // reference together. Selecting the object first adds no step.
        ASSERT_EQ(ed->history().undoCount(), 1u);
        ExpectUndoneToTheStart();
        // After the undo the undone steps can still be redone; clearing the history lets the next
        // case begin without them.
        ed->history().Clear();
    }
}

TEST_F(SceneEditorTest, ReparentKeepsWhereThePieceStandsAndEditsLandOnTheBuiltScene) {
    std::string error;
    // The course group moved first, so going under it changes the written position.
    Select("Course");
    // With the group at x = 10, a child that is to stay at world x = 0 needs a local x of -10.
    // That is the number looked for in the text below.
    ASSERT_TRUE(ed->MoveTo({10, 0, 0}, error)) << error;
    Select("Thing");
    // Kept as a value and not read through a held object, so it can be compared with whatever
    // object is the primary one after the edit.
    const Vec3 before = ed->primary()->transform().position();
    ASSERT_TRUE(ed->Reparent(t.world().FindObject("Course"), error)) << error;
    GameObject* thing = ed->primary();
    ASSERT_NE(thing, nullptr);
    EXPECT_EQ(thing->name, "Thing");
    ASSERT_NE(thing->transform().parent(), nullptr);
    EXPECT_EQ(thing->transform().parent()->gameObject().name, "Course");
    testing::ExpectNear(thing->transform().position(), before);
    EXPECT_NE(ed->text().find(R"({"prefab": "thing", "name": "Thing", "transform": {"position": [-10, 0.55, 0]}}
    ]}
  ])"),
              std::string::npos)
        << ed->text();
    // Into itself: refused, nothing changed.
    Select("Course");
    const std::string now = ed->text();
    // Thing hangs under Course by now, so putting Course under Thing would close a loop in the
    // tree.
    EXPECT_FALSE(ed->Reparent(thing, error));
    EXPECT_NE(error.find("inside itself"), std::string::npos) << error;
    EXPECT_EQ(ed->text(), now);
    // Back to the top.
    Select("Thing");
    // A null parent means the top level of the scene. The world position is kept in this direction
    // too, so the written x goes from -10 back to 0.
    ASSERT_TRUE(ed->Reparent(nullptr, error)) << error;
    testing::ExpectNear(ed->primary()->transform().position(), before);
    ExpectUndoneToTheStart();
    // The field edits reach the built objects.
    Select("Thing");
    ASSERT_TRUE(ed->SetField("EditProbe.count", 7, error)) << error;
    // Read from the built component and not from the text: an override has to reach the running
    // object as well as the document.
    EXPECT_EQ(ed->primary()->GetComponent<EditProbe>()->count, 7);
    EXPECT_FLOAT_EQ(ed->primary()->GetComponent<EditProbe>()->speed, 3.0f);  // the prefab's own
}

// Each case must fail, and its error must contain the words in `says`. The cases share one editor,
// so a selection made by one is still there in the next unless that case changes it.
TEST_F(SceneEditorTest, RefusedEditsSayWhyAndLeaveTheTextAsItWas) {
    struct Case {
        const char* what;
        std::function<bool(SceneEditor&, std::string&)> edit;
        const char* says;
    } cases[] = {
        {"a value of the wrong kind",
         [](SceneEditor& e, std::string& err) { return e.Select("Thing", err) && e.SetField("EditProbe.flag", 3, err); },
         "expected true or false"},
        {"no such component", [](SceneEditor& e, std::string& err) { return e.Select("Thing", err) && e.SetField("Hammer.speed", 3, err); },
         "Thing has no Hammer (it has EditProbe)"},
        {"no such field", [](SceneEditor& e, std::string& err) { return e.Select("Thing", err) && e.SetField("EditProbe.pace", 3, err); },
         "EditProbe has no field \"pace\""},
        {"no such prefab", [](SceneEditor& e, std::string& err) { return e.Add("rocket", {0, 0, 0}, "", err); }, "no prefab \"rocket\""},
        {"deleting a piece of a prefab", [](SceneEditor& e, std::string& err) { return e.Select("Ground1/Block", err) && e.Delete(err); },
         "Block is part of a prefab (select Ground1"},
        {"a name with a slash", [](SceneEditor& e, std::string& err) { return e.Select("Marker", err) && e.Rename("a/b", err); }, "'/'"},
        {"deleting what others name", [](SceneEditor& e, std::string& err) {
             // The marker names itself; a copy of the reference elsewhere dangles once it is gone.
             return e.Select("Thing", err) && e.SetField("EditProbe.target", "@marker", err) && e.Select("Marker", err) &&
                    e.Delete(err);
         },
         "no object has the id \"marker\""},
        {"nothing selected", [](SceneEditor& e, std::string& err) {
             // Needed because an earlier case may have left an object selected, and the move would
             // then succeed.
             e.ClearSelection();
             return e.MoveBy({1, 0, 0}, err);
         },
         "nothing is selected"},
        {"an ambiguous name", [](SceneEditor& e, std::string& err) { return e.Select("Block", err); }, "2 objects are named \"Block\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = ed->text();
        std::string error;
        EXPECT_FALSE(c.edit(*ed, error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        // This case makes an accepted edit first, pointing Thing at the marker, and only the
        // delete after it is refused. Its text therefore rightly differs from `before`, and the
        // undo below takes that first edit back.
        if (std::string(c.what) != "deleting what others name") {
            EXPECT_EQ(ed->text(), before);
        }
        ExpectUndoneToTheStart();
        ed->history().Clear();
    }
    // The n-th of a repeated name, and a path.
    Select("Block#2");
    // The number after "#" counts from 1 in scene order, so the second Block is the one inside
    // Ground2.
    EXPECT_EQ(ed->primary()->transform().parent()->gameObject().name, "Ground2");
    Select("Ground1/Block");
    EXPECT_EQ(ed->primary()->transform().parent()->gameObject().name, "Ground1");
}

TEST_F(SceneEditorTest, UndoAndRedoGoBackAndForthThroughMoreThanTwoHundredSteps) {
    Select("Thing");
    std::string error;
    // texts[i] is the document after i edits, with the untouched text at index 0, so undoing step
    // i + 1 has to give texts[i] again.
    std::vector<std::string> texts = {ed->text()};
    for (int i = 0; i < 250; ++i) {
        // Even steps move by 0.25 in x and odd steps by 0.25 in y. Neighbouring moves of the same
        // object are not merged into one step, as the count of 250 below shows.
        ASSERT_TRUE(ed->MoveBy({i % 2 == 0 ? 0.25f : 0.0f, i % 2 == 0 ? 0.0f : 0.25f, 0}, error)) << error;
        texts.push_back(ed->text());
    }
    EXPECT_EQ(ed->history().undoCount(), 250u);
    for (int i = 249; i >= 0; --i) {
        ASSERT_TRUE(ed->Undo(error)) << error;
        ASSERT_EQ(ed->text(), texts[static_cast<std::size_t>(i)]) << "after undoing step " << i + 1;
    }
    // With nothing left to undo the call returns false and leaves the text alone.
    EXPECT_FALSE(ed->Undo(error));
    EXPECT_EQ(ed->text(), kScene);
    for (int i = 1; i <= 250; ++i) ASSERT_TRUE(ed->Redo(error)) << error;
    EXPECT_EQ(ed->text(), texts.back());
    // 125 of the 250 steps went each way, so x is 0.25 * 125 = 31.25 and y is 0.55 + 31.25 = 31.8.
    // The position is read from the built object, so redo has to bring the scene along with the
    // text.
    testing::ExpectNear(ed->primary()->transform().position(), {0.25f * 125, 0.55f + 0.25f * 125, 0}, 1e-3f);
    // A new edit after an undo drops what could have been redone.
    ASSERT_TRUE(ed->Undo(error));
    ASSERT_TRUE(ed->Rotate(30, error));
    EXPECT_FALSE(ed->Redo(error));
    // The selection comes back with each step.
    Select("Marker");
    ASSERT_TRUE(ed->Delete(error));
    // The deleted object was the whole selection, so there is no primary object until the undo
    // below brings back both the object and its selection.
    EXPECT_EQ(ed->primary(), nullptr);
    ASSERT_TRUE(ed->Undo(error));
    ASSERT_NE(ed->primary(), nullptr);
    EXPECT_EQ(ed->primary()->name, "Marker");
}

TEST_F(SceneEditorTest, AnUntouchedSaveWritesTheFileByteForByte) {
    std::string error;
    // An empty file name saves to the scene's own file.
    ASSERT_TRUE(ed->Save("", error)) << error;
    EXPECT_EQ(dir.Read("scenes/s1.json"), kScene);
    Select("Thing");
    ASSERT_TRUE(ed->MoveTo({2, 0.55f, 0}, error)) << error;
    ASSERT_TRUE(ed->Save("", error)) << error;
    // The new x is written "2" and not "2.0", since the "0" it replaces has no decimal point. The
    // rest of the file stays as it was.
    EXPECT_EQ(dir.Read("scenes/s1.json"), With(kScene, "[0, 0.55, 0]", "[2, 0.55, 0]"));
    EXPECT_FALSE(ed->dirty());
    // A copy elsewhere under the data folder; the editor stays on its own file.
    ASSERT_TRUE(ed->Save("scenes/copy.json", error)) << error;
    EXPECT_EQ(dir.Read("scenes/copy.json"), ed->text());
    EXPECT_EQ(ed->file(), "scenes/s1.json");
}

// A storage that writes into /dev/full: every write fails as on a full disk.
class FullDisk : public Storage {
public:
    bool Read(std::string&) override { return false; }
    bool Write(const std::string& data) override {
        int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
        if (fd < 0) {
            error_ = "no /dev/full";
            return false;
        }
        // A write that takes only part of the data counts as failed too.
        bool ok = ::write(fd, data.data(), data.size()) == static_cast<ssize_t>(data.size());
        // The message is built before the descriptor is closed, since close may change errno. On a
        // full disk strerror gives the "No space left on device" that the test looks for in the
        // save's error.
        error_ = ok ? "" : std::string("writing failed: ") + std::strerror(errno);
        ::close(fd);
        return ok;
    }
    bool SetAside() override { return false; }
    std::string Describe() const override { return "/dev/full"; }
    std::string LastWriteError() const override { return error_; }

private:
    std::string error_;
};

TEST_F(SceneEditorTest, AFailedSaveSaysWhyAndLeavesTheOldFile) {
    std::string error;
    Select("Thing");
    // The edit comes first so that the document and the file differ. Without it the checks that
    // the file still equals kScene would also pass after a save that did write.
    ASSERT_TRUE(ed->MoveTo({2, 0.55f, 0}, error)) << error;
    struct Case {
        const char* file;
        const char* says;
    } badPaths[] = {
        {"../outside.json", "not a .json path inside the data folder"},
        {"/tmp/absolute.json", "not a .json path inside the data folder"},
        {"scenes/s1.txt", "not a .json path"},
        {"scenes/nowhere/s1.json", "in a folder that is not there"},
    };
    for (const Case& c : badPaths) {
        EXPECT_FALSE(ed->Save(c.file, error)) << c.file;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    EXPECT_EQ(dir.Read("scenes/s1.json"), kScene);
    // A full disk.
    ed->SetStorage([](const std::string&) { return std::make_unique<FullDisk>(); });
    // The save now goes through the storage made by the function set above, so the failure and its
    // reason come from FullDisk, while the scene file itself is read back from the folder.
    EXPECT_FALSE(ed->Save("", error));
    EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
    EXPECT_NE(error.find("the file on disk is as it was"), std::string::npos) << error;
    EXPECT_EQ(dir.Read("scenes/s1.json"), kScene);
    // A failed save must not count as saved: the edit exists only in memory and still has to be
    // offered for saving.
    EXPECT_TRUE(ed->dirty());
    // Takes the full disk away again; the saves further down need to reach the real file.
    ed->SetStorage(nullptr);
    // A read-only file.
    ASSERT_EQ(::chmod(dir.File("scenes/s1.json").c_str(), 0444), 0);
    // Renaming over a file needs write permission on its folder, not on the file, so a rename
    // alone would not stop at a read-only scene. The save has to look at the file's own
    // permission.
    EXPECT_FALSE(ed->Save("", error));
    EXPECT_NE(error.find("read-only"), std::string::npos) << error;
    EXPECT_EQ(dir.Read("scenes/s1.json"), kScene);
    ASSERT_EQ(::chmod(dir.File("scenes/s1.json").c_str(), 0644), 0);
    // A scene that no longer loads (its prefab broke on disk) is not written.
    dir.Write("prefabs/thing.json", R"({"name": "Thing", "components": [{"type": "EditProbe", "speed": "fast"}]})");
    // The engine may still hold the prefab it read earlier. Dropping that makes the save's trial
    // load read the broken file from disk.
    t.engine->ForgetCachedData();
    EXPECT_FALSE(ed->Save("", error));
    EXPECT_NE(error.find("would not load again"), std::string::npos) << error;
    EXPECT_EQ(dir.Read("scenes/s1.json"), kScene);
    // Mended: the save goes through, through a temporary file renamed over the old one.
    dir.Write("prefabs/thing.json", testing::kEditThing);
    // The mended prefab has to be read afresh as well, or the trial load could still meet the
    // broken one.
    t.engine->ForgetCachedData();
    ASSERT_TRUE(ed->Save("", error)) << error;
    EXPECT_EQ(dir.Read("scenes/s1.json"), ed->text());
    for (const auto& f : std::filesystem::directory_iterator(dir.File("scenes"))) {
        // Neither the last save nor the failed ones before it may leave a temporary file next to
        // the scene.
        EXPECT_EQ(f.path().filename().string().find(".tmp"), std::string::npos) << "left behind: " << f.path();
    }
}

// The inspector changes objects live; when it lets go, the session writes
// what it changed into the document, the prefab's values as overrides.
TEST(SceneEditorSessionTest, TheInspectorsLiveEditsAreWrittenWhenItLetsGo) {
    testing::TempDir dir;
    testing::WriteEditScene(dir);
    testing::TestEngine t = testing::MakeEngine(dir.path());
    EditorSession session(*t.engine, dir.path());
    std::string error;
    ASSERT_TRUE(session.Open(1, error)) << error;
    GameObject* thing = t.world().FindObject("Thing");
    EditProbe* probe = thing->GetComponent<EditProbe>();
    probe->speed = 0.1f;  // a float: written as the float's own digits
    // The live change above went straight to the component, so the document knows nothing of it
    // until the edit is noted by object, component and field, and then committed.
    session.NoteEdit(*thing, probe, "speed");
    thing->transform().SetLocalPosition({1.5f, 0.55f, 0});
    // A null component says that the path belongs to the object itself, here to its transform.
    session.NoteEdit(*thing, nullptr, "transform/position");
    ASSERT_TRUE(session.CommitNotedEdits(error)) << error;
    EXPECT_EQ(session.editor().text(),
              With(kScene, R"({"prefab": "thing", "name": "Thing", "transform": {"position": [0, 0.55, 0]}})",
                   R"({"prefab": "thing", "name": "Thing", "transform": {"position": [1.5, 0.55, 0]}, "overrides": [{"components": {"EditProbe": {"speed": 0.1}}}]})"));
    EXPECT_EQ(session.editor().history().undoCount(), 1u);  // one letting go, one step
    // A field that names other objects is left to the scene file.
    thing = t.world().FindObject("Marker");
    session.NoteEdit(*thing, thing->GetComponent<EditProbe>(), "target");
    // Setting the same field from the text "@marker" works through SetField, as the refused edits
    // show; it is the live value that is not written back.
    EXPECT_FALSE(session.CommitNotedEdits(error));
    EXPECT_NE(error.find("names other objects"), std::string::npos) << error;
}

TEST(SceneEditorSessionTest, UndoSurvivesAHotReloadOfAnUnchangedSceneFile) {
    testing::TempDir dir;
    testing::WriteEditScene(dir);
    testing::TestEngine t = testing::MakeEngine(dir.path());
    EditorSession session(*t.engine, dir.path());
    std::string error;
    ASSERT_TRUE(session.Open(1, error)) << error;
    // The reference is used across every reload below, so the session has to keep this same editor
    // and cannot make a new one for each reload.
    SceneEditor& ed = session.editor();
    ASSERT_TRUE(ed.Select("Thing", error)) << error;
    ASSERT_TRUE(ed.MoveTo({4, 0.55f, 0}, error)) << error;
    ASSERT_TRUE(ed.SetField("EditProbe.count", 9, error)) << error;
    const std::string edited = ed.text();
    double now = 0;
    // `now` is captured by reference, so time runs on from one call to the next. Files are polled
    // before each frame, and 40 frames are about 0.67 s, enough for the watch to look again and
    // the reload to happen.
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            now += 1.0 / 60.0;
            session.PollFiles(now);
            t.engine->RunFrame(session.NextFrameDelta(1.0f / 60.0f));
        }
    };
    frames(10);
    // A prefab changes; the scene file does not: the edits and their steps stay.
    dir.Write("prefabs/thing.json", R"({"name": "Thing", "components": [{"type": "EditProbe", "speed": 8, "count": 1}]})");
    frames(40);
    EXPECT_EQ(session.reloads(), 1);
    EXPECT_EQ(ed.text(), edited);
    EXPECT_EQ(ed.history().undoCount(), 2u);
    ASSERT_NE(ed.primary(), nullptr);
    // The edits wrote no override for speed, so the rebuilt object takes the prefab's new 8, while
    // count is overridden in the document and stays 9 against the prefab's 1.
    EXPECT_FLOAT_EQ(ed.primary()->GetComponent<EditProbe>()->speed, 8.0f);  // the new prefab's value
    EXPECT_EQ(ed.primary()->GetComponent<EditProbe>()->count, 9);           // the edit's
    // Saving rewrites the scene file; the reload that follows is of a file
    // the document already holds, so it keeps the steps too.
    ASSERT_TRUE(ed.Save("", error)) << error;
    frames(40);
    // The editor's own save is noticed as a change of the file and counts as a reload like any
    // other.
    EXPECT_EQ(session.reloads(), 2);
    EXPECT_EQ(ed.history().undoCount(), 2u);
    ASSERT_TRUE(ed.Undo(error)) << error;
    ASSERT_TRUE(ed.Undo(error)) << error;
    EXPECT_EQ(ed.text(), kScene);
    // The scene file written by someone else while the editor has no edits of
    // its own: the editor takes it up, and the old steps go with the old text.
    ASSERT_TRUE(ed.Save("", error)) << error;
    // Lets the watch take in the editor's own save first, so that the outside write below is seen
    // as a separate change, made when document and file agree.
    frames(40);
    const std::string outside = With(kScene, "\"name\": \"Thing\"", "\"name\": \"Thing\", \"active\": false");
    dir.Write("scenes/s1.json", outside);
    frames(40);
    EXPECT_EQ(ed.text(), outside);
    // The old steps were cut into the old text and would not fit the new one, so none may be left.
    EXPECT_EQ(ed.history().undoCount(), 0u);
    EXPECT_FALSE(t.world().FindObject("Thing")->activeSelf());
}

}  // namespace
}  // namespace wobble
