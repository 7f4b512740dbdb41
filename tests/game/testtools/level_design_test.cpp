// The game's levels as a whole, read from the loaded scenes: every level is
// named, closed by its bounds, has a route, a gate and a designer's time; the
// lengths make a game of short levels; all six themes are worn; and the
// pieces make a learning curve: each kind of piece is met first on a level of
// its own, then at least twice more later, the first jump pad, tube and
// sticky wall come with a hint, and the game has levels with two keys, three
// keys and none. The tutorial level has nothing that can hurt.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/transform.h"
#include "engine/scene_io/scene_list.h"
#include "game/level/finish_gate_manager.h"
#include "game/level/jumper_controller.h"
#include "game/level/level_bounds.h"
#include "game/level/level_hint.h"
#include "game/player/sticky_surface.h"
#include "game/player/player_controller.h"
#include "engine/physics/collider.h"
#include "game/core/theme_manager.h"
#include "game/testtools/level_census.h"
#include "game/level/level_route.h"
#include "tests/game/testtools/game_levels.h"
#include "tests/support/test_support.h"

namespace wobble {
namespace {

using testing::GameDataDir;

// The defaults are values the tests reject: a level that failed to load keeps no bounds, no gate,
// no route and a time of 0, so it can't pass as a finished level.
struct LevelFacts {
    int index = 0;
    std::string name;
    LevelCensus census;
    // Stays -1 when the scene has no theme manager, which matches none of the themes 0 to 5.
    int theme = -1;
    int bounds = 0, gates = 0, routes = 0;
    float clearTime = 0.0f;
    // Where each first-meeting piece stands, and where the hints stand.
    std::vector<float> jumpPads, tubes, stickyWalls, hints;
};

// Loaded on the first call and kept for the rest of the program, so the tests here share one pass
// over the levels. A level that fails to load is therefore reported in whichever test asks first.
const std::vector<LevelFacts>& AllLevels() {
    static const std::vector<LevelFacts> levels = [] {
        std::vector<LevelFacts> out;
        SceneList list;
        LoadError le;
        if (!LoadSceneList(GameDataDir(), list, le)) return out;
        // One engine loads the levels one after the other, as the game does.
        auto t = testing::MakeEngine(GameDataDir());
        // Entry i - 1 holds level i, so levels[0] is level 1, the tutorial.
        for (int i = 1; i < list.count(); ++i) {
            std::string err;
            LevelFacts f;
            f.index = i;
            f.name = list.scenes[static_cast<std::size_t>(i)].name;
            // Only the first level boots the engine; the later ones replace the scene in the
            // running world.
            if (!(i == 1 ? t.engine->Boot(i, err) : t.world().LoadSceneNow(i, err))) {
                ADD_FAILURE() << "level " << i << ": " << err;
                // Kept although it failed, so that the levels after it don't move up a place.
                out.push_back(f);
                continue;
            }
            // Two frames run first, so the facts are read from a level in play and not from one
            // just loaded.
            t.Frames(2);
            World& w = t.world();
            f.census = TakeCensus(w);
            if (ThemeManager* tm = ThemeManager::instance.get()) f.theme = static_cast<int>(tm->theme);
            f.bounds = static_cast<int>(w.FindComponents<LevelBounds>().size());
            f.gates = static_cast<int>(w.FindComponents<FinishGateManager>().size());
            for (LevelRoute* r : w.FindComponents<LevelRoute>()) {
                ++f.routes;
                // With several routes the last one's time would stay; the test that asks for
                // exactly one route rules that out.
                f.clearTime = r->clearTime;
            }
            for (JumperController* j : w.FindComponents<JumperController>()) f.jumpPads.push_back(j->transform().position().x);
            for (StickySurface* s : w.FindComponents<StickySurface>()) f.stickyWalls.push_back(s->transform().position().x);
            for (Collider* c : w.FindComponents<Collider>()) {
                // Tubes are known by the layer of their colliders, not by a component. A tube with
                // several colliders is entered several times, which does no harm: only the
                // smallest x and whether the list is empty are used.
                if (c->gameObject().layer == PlayerController::kTubeLayer) f.tubes.push_back(c->transform().position().x);
            }
            for (LevelHint* h : w.FindComponents<LevelHint>()) f.hints.push_back(h->transform().position().x);
            out.push_back(f);
        }
        return out;
    }();
    return levels;
}

TEST(LevelDesignTest, TwentyFourNamedLevelsEachClosedWithARouteAGateAndATime) {
    const auto& levels = AllLevels();
    // At least 24, so levels can be added without touching this test.
    ASSERT_GE(levels.size(), 24u);
    std::set<std::string> names;
    for (const LevelFacts& f : levels) {
        EXPECT_FALSE(f.name.empty()) << "level " << f.index;
        // Searching back from position 0 can only match at the very start: "Level 7" gives 0 and
        // fails, while "Last Level 7" gives npos and passes.
        EXPECT_EQ(f.name.rfind("Level ", 0), std::string::npos) << "level " << f.index << " has no name of its own";
        // insert reports false in second when the name is already in the set.
        EXPECT_TRUE(names.insert(f.name).second) << "two levels are called " << f.name;
        EXPECT_EQ(f.bounds, 1) << f.name;
        EXPECT_EQ(f.gates, 1) << f.name;
        EXPECT_EQ(f.routes, 1) << f.name;
        EXPECT_GT(f.clearTime, 0.0f) << f.name;
    }
}

TEST(LevelDesignTest, ShortLevelsMostlyHalfAMinuteToAMinuteAndTheTutorialUnderHalfOne) {
    const auto& levels = AllLevels();
    ASSERT_FALSE(levels.empty());
    EXPECT_LT(levels[0].clearTime, 30.0f) << "the tutorial";
    int inRange = 0;
    for (const LevelFacts& f : levels) {
        EXPECT_LE(f.clearTime, 90.0f) << f.name;
        if (f.clearTime >= 25.0f && f.clearTime <= 60.0f) ++inRange;
    }
    // Three quarters without a division: of 24 levels 18 must be in range, as 18 * 4 = 72 = 24 *
    // 3, and 17 give 68 and fail.
    EXPECT_GE(inRange * 4, static_cast<int>(levels.size()) * 3) << "most levels take 25 to 60 s";
}

TEST(LevelDesignTest, AllSixThemesAreWorn) {
    std::set<int> themes;
    for (const LevelFacts& f : AllLevels()) themes.insert(f.theme);
    // Checks 0 to 5 one by one rather than the set's size, as a -1 from a level without a theme
    // would count towards the size.
    for (int theme = 0; theme < 6; ++theme) EXPECT_TRUE(themes.count(theme)) << "no level wears theme " << theme;
}

// Each kind of piece, by its count in a census.
struct Kind {
    const char* name;
    // A plain function pointer, so the table's lambdas can't capture anything.
    int (*count)(const LevelCensus&);
};
// Most rows count pieces, but the key rows and the open gate answer 1 or 0 for the level as a
// whole. A level with three keys does not count as one with two. Levers and doors take the smaller
// count, so a lever without a door counts as none.
const Kind kKinds[] = {
    {"spike traps", [](const LevelCensus& c) { return c.spikes; }},
    {"rising spikes", [](const LevelCensus& c) { return c.risingSpikes; }},
    {"hammers", [](const LevelCensus& c) { return c.hammers; }},
    {"jump pads", [](const LevelCensus& c) { return c.jumpPads; }},
    {"sticky walls", [](const LevelCensus& c) { return c.stickyWalls; }},
    {"tubes", [](const LevelCensus& c) { return c.tubes; }},
    {"fans", [](const LevelCensus& c) { return c.fans; }},
    {"moving platforms", [](const LevelCensus& c) { return c.movingPlatforms; }},
    {"rotators", [](const LevelCensus& c) { return c.rotators; }},
    {"gas vents", [](const LevelCensus& c) { return c.gasVents; }},
    {"levers and doors", [](const LevelCensus& c) { return std::min(c.levers, c.doors); }},
    {"two keys", [](const LevelCensus& c) { return c.keys == 2 ? 1 : 0; }},
    {"three keys", [](const LevelCensus& c) { return c.keys == 3 ? 1 : 0; }},
    {"an open gate", [](const LevelCensus& c) { return c.keys == 0 ? 1 : 0; }},
};

// Needs the levels in playing order, as the first entry with a piece is taken as its first
// meeting. Levels are counted, not pieces: five hammers on one later level add one to the later
// count.
TEST(LevelDesignTest, EachPieceIsMetFirstOnALevelOfItsOwnAndTwiceMoreLater) {
    const auto& levels = AllLevels();
    std::map<int, std::vector<std::string>> firstOn;
    for (const Kind& k : kKinds) {
        int first = -1, later = 0;
        for (const LevelFacts& f : levels) {
            if (k.count(f.census) <= 0) continue;
            if (first < 0) {
                first = f.index;
            } else {
                ++later;
            }
        }
        // Level numbers start at 1, so -1 left over means the piece was never met.
        ASSERT_GT(first, 0) << "no level has " << k.name;
        EXPECT_GE(later, 2) << k.name << " first come on level " << first << " and are met again on only " << later
                            << " later levels";
        firstOn[first].push_back(k.name);
    }
    // A new piece at a time: no level brings two at once.
    for (const auto& [level, kinds] : firstOn) {
        // A list is only created by adding a piece to it, so front and back always exist. With
        // three or more pieces the message names just the first and the last.
        EXPECT_EQ(kinds.size(), 1u) << "level " << level << " brings " << kinds.size() << " new pieces at once, "
                                    << kinds.front() << " and " << kinds.back();
    }
}

TEST(LevelDesignTest, TheFirstJumpPadTubeAndStickyWallComeWithAHint) {
    struct Piece {
        const char* name;
        // A pointer to a member picks which list of positions to read, so one loop serves the
        // three pieces.
        std::vector<float> LevelFacts::*where;
    };
    for (const Piece& piece : {Piece{"jump pad", &LevelFacts::jumpPads}, Piece{"tube", &LevelFacts::tubes},
                               Piece{"sticky wall", &LevelFacts::stickyWalls}}) {
        const LevelFacts* first = nullptr;
        for (const LevelFacts& f : AllLevels()) {
            if (!(f.*piece.where).empty()) {
                // Safe to keep after the loop: it points into the static list, which isn't changed
                // once built.
                first = &f;
                break;
            }
        }
        ASSERT_NE(first, nullptr) << "no level has a " << piece.name;
        // The leftmost piece, whatever order the components were found in. The search above only
        // stops at a list that isn't empty, so there is a smallest element to read.
        const float at = *std::min_element((first->*piece.where).begin(), (first->*piece.where).end());
        bool near = false;
        // Only x counts, and the limit itself is out: for a pad at x 20, a hint at 17.5 is near
        // and one at 17 is not.
        for (float h : first->hints) near = near || std::fabs(h - at) < 3.0f;
        EXPECT_TRUE(near) << "the first " << piece.name << " (" << first->name << ", x " << at << ") has no hint by it";
    }
}

TEST(LevelDesignTest, TheTutorialHasOneKeyAndNothingThatHurts) {
    const auto& levels = AllLevels();
    ASSERT_FALSE(levels.empty());
    const LevelCensus& c = levels[0].census;
    EXPECT_TRUE(c.tutorial);
    EXPECT_EQ(c.keys, 1);
    // The counts can't cancel out, so a sum of 0 means none of the four kinds; the census is
    // printed to show which one is there.
    EXPECT_EQ(c.spikes + c.risingSpikes + c.hammers + c.gasVents, 0) << c.Describe();
}

}  // namespace
}  // namespace wobble
