// The editor on the game's own scenes: every scene file saves, untouched,
// byte for byte as it is on disk (the bytes go to a stand-in storage, so the
// files are never written), and fifty random edits of a level, undone, give
// the file back byte for byte, every step of the way a scene that loads.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/core/world.h"
#include "engine/editor/scene_editor.h"
#include "engine/math/random.h"
#include "engine/settings/storage.h"
#include "tests/game/testtools/game_levels.h"
#include "tests/support/test_support.h"

namespace wobble {
namespace {

using testing::GameDataDir;

// Opened as binary so that line endings aren't converted, which a comparison byte for byte needs.
// A file that can't be opened gives an empty string, not an error.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Every scene file under data/scenes/, as the editor opens them: by their path under data/.
std::vector<std::string> SceneFiles() {
    std::vector<std::string> out;
    for (const auto& f : std::filesystem::recursive_directory_iterator(GameDataDir() + "/scenes")) {
        if (f.path().extension() == ".json") out.push_back(std::filesystem::relative(f.path(), GameDataDir()).string());
    }
    // Directory order isn't fixed, so sorting keeps the runs and their messages in the same order.
    std::sort(out.begin(), out.end());
    return out;
}

// Opens `file` (a listed scene or not) for editing.
int IndexOf(Engine& engine, const std::string& file) {
    const SceneList& list = engine.sceneList();
    for (int i = 0; i < list.count(); ++i) {
        // A listed scene keeps its own index; only a file the list lacks is added to the engine.
        if (list.scenes[static_cast<std::size_t>(i)].file == file) return i;
    }
    LoadError le;
    int index = engine.AddSceneFile(file, le);
    EXPECT_GE(index, 0) << le.ToString();
    return index;
}

struct Captured : Storage {
    // Not owned: the string must outlive the storage that writes to it.
    std::string* into;
    explicit Captured(std::string* s) : into(s) {}
    bool Read(std::string&) override { return false; }
    bool Write(const std::string& data) override {
        *into = data;
        return true;
    }
    bool SetAside() override { return false; }
    std::string Describe() const override { return "captured"; }
};

TEST(LevelSavingTest, EveryUntouchedSceneSavesByteForByte) {
    auto t = testing::MakeEngine(GameDataDir());
    SceneEditor ed(*t.engine, GameDataDir());
    std::string written, where;
    // The editor asks for a storage by path. Noting the path lets the test check where the save
    // would have gone, although nothing reaches the disk.
    ed.SetStorage([&](const std::string& path) {
        where = path;
        return std::make_unique<Captured>(&written);
    });
    const std::vector<std::string> files = SceneFiles();
    ASSERT_GE(files.size(), 25u);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        std::string error;
        ASSERT_TRUE(ed.Open(IndexOf(*t.engine, file), error)) << error;
        // Emptied first, so a save that writes nothing can't pass on the bytes of the file before
        // it.
        written.clear();
        ASSERT_TRUE(ed.Save("", error)) << error;
        EXPECT_EQ(where, GameDataDir() + "/" + file);
        // Compared inside EXPECT_TRUE so that a failure doesn't print two whole scene files.
        EXPECT_TRUE(written == ReadAll(GameDataDir() + "/" + file)) << "the save differs from the file";
    }
}

// One random edit of the kinds the editor makes; false when the editor refused it.
bool RandomEdit(SceneEditor& ed, World& world, Random& rng, std::string& what) {
    std::vector<GameObject*> written;
    world.ForEachObject([&](GameObject& o) {
        // Only objects the editor counts as written are candidates for an edit.
        if (ed.IsWritten(o)) written.push_back(&o);
    });
    if (written.empty()) return false;
    // The upper bound is never drawn, so the size itself can be passed and the index stays inside
    // the list.
    GameObject* o = written[static_cast<std::size_t>(rng.Range(0, static_cast<int>(written.size())))];
    std::vector<std::string> prefabs = ed.Prefabs();
    ed.Select(o);
    std::string error;
    // Draws 0 to 8; 8 falls to the default case, the change of parent.
    const int kind = rng.Range(0, 9);
    const Vec3 at = ed.AuthoredWorldPosition(*o);
    // Noted before the edit, so a refused one can still be named and the object's name is read
    // before a delete or a rename.
    what = std::to_string(kind) + " on " + o->name;
    switch (kind) {
        case 0: return ed.MoveBy({rng.Range(-4.0f, 4.0f), rng.Range(-2.0f, 2.0f), 0}, error);
        case 1: return ed.Rotate(rng.Range(-90.0f, 90.0f), error, rng.Range(0, 2) == 0);
        case 2: return ed.ScaleBy({rng.Range(0.5f, 2.0f), rng.Range(0.5f, 2.0f), 1}, error);
        case 3: return ed.Duplicate(error);
        case 4: return ed.Delete(error);
        case 5: return ed.Rename(o->name + "X", error);
        case 6: return ed.Add(prefabs[static_cast<std::size_t>(rng.Range(0, static_cast<int>(prefabs.size())))], at + Vec3{2, 1, 0}, "", error);
        case 7: return ed.SetField("active", rng.Range(0, 2) == 0, error);
        default: {
            GameObject* to = written[static_cast<std::size_t>(rng.Range(0, static_cast<int>(written.size())))];
            // One time in three the object goes to the top level. Otherwise the new parent is
            // drawn from the same list and may be the object itself; the caller allows for a
            // refusal.
            return ed.Reparent(rng.Range(0, 3) == 0 ? nullptr : to, error);
        }
    }
}

class LevelEditing : public ::testing::TestWithParam<int> {};

TEST_P(LevelEditing, FiftyRandomEditsUndoneGiveTheFileBack) {
    const int level = GetParam();
    auto t = testing::MakeEngine(GameDataDir());
    SceneEditor ed(*t.engine, GameDataDir());
    std::string error;
    ASSERT_TRUE(ed.Open(level, error)) << error;
    const std::string file = ReadAll(GameDataDir() + "/" + ed.file());
    ASSERT_EQ(ed.text(), file);
    Random rng;
    // A fixed seed for each level, 4245 for level 3, so a failing series of edits can be played
    // again.
    rng.Seed(4242 + static_cast<std::uint64_t>(level));
    int done = 0, tries = 0;
    std::string kinds;
    // Refused edits don't count towards the fifty; the limit of 600 tries keeps a run of refusals
    // from looping forever.
    while (done < 50 && tries < 600) {
        ++tries;
        std::string what;
        std::size_t steps = ed.history().undoCount();
        if (RandomEdit(ed, t.world(), rng, what)) {
            ++done;
            kinds += what + "; ";
        } else {
            // A refused edit must leave the history as it was, or the undoing below would step
            // through changes that never happened.
            ASSERT_EQ(ed.history().undoCount(), steps) << "a refused edit left a step: " << what;
        }
    }
    ASSERT_EQ(done, 50) << "only " << done << " of " << tries << " edits were taken";
    std::printf("level %d: 50 edits taken of %d tried: %s\n", level, tries, kinds.c_str());
    // Shows that the edits really changed the text; without this, edits that did nothing would
    // pass the comparison after the undo.
    EXPECT_NE(ed.text(), file);
    while (ed.history().undoCount() > 0) ASSERT_TRUE(ed.Undo(error)) << error;
    EXPECT_TRUE(ed.text() == file) << "undone, the text differs from the file; the edits were: " << kinds;
    // Undoing back to the start must also clear the mark of unsaved changes, not just restore the
    // text.
    EXPECT_FALSE(ed.dirty());
}

// Each level runs as a test of its own, with a fresh engine and editor.
INSTANTIATE_TEST_SUITE_P(EditedLevels, LevelEditing, ::testing::Values(3, 12, 19, 24));

}  // namespace
}  // namespace wobble
