// The editor's checks of a level: the game's own levels have no findings,
// and each kind of fault a designer can leave is found and names its piece.
#include <gtest/gtest.h>

#include <functional>

#include <nlohmann/json.hpp>

#include "engine/editor/scene_editor.h"
#include "game/testtools/level_checks.h"
#include "tests/game/testtools/game_levels.h"
#include "tests/support/test_support.h"

namespace wobble {
namespace {

using testing::GameDataDir;

// Scene 0 is left out: the loop starts at 1, so a list of 25 scenes gives levels 1 to 24. One
// editor opens them in turn. A level that won't open ends the test, while findings are only added
// up, so a single run lists them for all the levels.
TEST(LevelChecksTest, TheGamesOwnLevelsHaveNoFindings) {
    auto t = testing::MakeEngine(GameDataDir());
    SceneEditor ed(*t.engine, GameDataDir());
    for (int level = 1; level < t.engine->sceneList().count(); ++level) {
        std::string error;
        ASSERT_TRUE(ed.Open(level, error)) << error;
        // The callback lets the check ask this editor for the written object behind an object of
        // the running world.
        for (const LevelFinding& f : CheckLevel(t.world(), [&](GameObject& o) { return ed.WrittenObject(&o); })) {
            ADD_FAILURE() << "level " << level << ": " << f.message;
        }
    }
}

// A level edited into each fault: the finding names the piece, and the
// object it carries is the piece the panel selects.
TEST(LevelChecksTest, EachFaultIsFoundAndSelectsItsPiece) {
    struct Case {
        int level;
        const char* what;
        // Steps are joined with &&, so a refused selection skips the change after it and leaves
        // its reason in the string for the test to print.
        std::function<bool(SceneEditor&, std::string&)> edit;
        // Matched as part of the message, so the route case can stop before the gate's own x.
        const char* finding;
        const char* selects;  // the piece a click on the finding selects ("" for none)
    };
    // Several cases open level 3 or 19 again, and nothing is saved between them. Each relies on
    // Open starting from the file: an edit left over from the case before would add a second
    // finding and fail the count.
    const std::vector<Case> cases = {
        {3, "a copy left on its original",
         [](SceneEditor& e, std::string& err) { return e.Select("Course/Ground7", err) && e.Duplicate(err); },
         "Ground21 runs into Ground7 (solids overlap)", "Ground21"},
        {19, "a door pushed into the ground",
         [](SceneEditor& e, std::string& err) { return e.Select("Course/Door", err) && e.MoveBy({0, -1, 0}, err); },
         "Door runs into Ground3 (solids overlap)", "Door"},
        {3, "a key off the course",
         [](SceneEditor& e, std::string& err) { return e.Select("Course/Key", err) && e.MoveTo({300, 4, 0}, err); },
         "Key lies outside the level's bounds", "Key"},
        {3, "a key whose gate is switched off",
         [](SceneEditor& e, std::string& err) { return e.Select("Course/FinishGate", err) && e.SetField("active", false, err); },
         "Key: a key with no finish gate to open", "Key"},
        {19, "a lever whose door is switched off",
         [](SceneEditor& e, std::string& err) { return e.Select("Course/Door", err) && e.SetField("active", false, err); },
         "Lever: a lever with no door to open", "Lever"},
        {19, "a door without a lever",
         [](SceneEditor& e, std::string& err) { return e.Select("Course/Lever", err) && e.Delete(err); },
         "Door: a door that no lever opens", "Door"},
        {3, "a route that stops short of the gate",
         [](SceneEditor& e, std::string& err) {
             // The whole route is replaced by a single walk to x 40, which the expected finding
             // reports as x 40.5.
             return e.Select("Route", err) &&
                    e.SetField("LevelRoute.steps", nlohmann::json::parse(R"([{"action": "walk", "target": [40, 0, 0]}])"), err);
         },
         "the route stops at x 40.5, short of the gate at x", "FinishGate"},
        {3, "no bounds", [](SceneEditor& e, std::string& err) { return e.Select("Course/Bounds", err) && e.Delete(err); },
         "the level has no bounds", ""},
    };
    auto t = testing::MakeEngine(GameDataDir());
    SceneEditor ed(*t.engine, GameDataDir());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        ASSERT_TRUE(ed.Open(c.level, error)) << error;
        ASSERT_TRUE(c.edit(ed, error)) << error;
        std::vector<LevelFinding> found = CheckLevel(t.world(), [&](GameObject& o) { return ed.WrittenObject(&o); });
        // Points into the vector above, so that vector must stay unchanged until the last use of
        // this pointer.
        const LevelFinding* hit = nullptr;
        std::string all;
        for (const LevelFinding& f : found) {
            all += "\n  " + f.message;
            if (f.message.find(c.finding) != std::string::npos) hit = &f;
        }
        ASSERT_NE(hit, nullptr) << "found:" << all;
        // Exactly one: a fault must not set off a second check as well.
        EXPECT_EQ(found.size(), 1u) << "found:" << all;
        // Made a string first, since comparing two char pointers would compare addresses and not
        // text.
        if (std::string(c.selects).empty()) {
            EXPECT_EQ(hit->object, nullptr);
        } else {
            ASSERT_NE(hit->object, nullptr);
            // Goes through the editor as a click would. The name is then read from what the editor
            // made primary, not from the finding's own object.
            ed.Select(hit->object);
            ASSERT_NE(ed.primary(), nullptr);
            EXPECT_EQ(ed.primary()->name, c.selects);
        }
    }
}

}  // namespace
}  // namespace wobble
