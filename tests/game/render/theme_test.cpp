// Themes: each swapper dresses its object in the mesh authored for the
// level's theme once, at start; the editor's reset builds an empty table.
#include <gtest/gtest.h>

#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_filter.h"
#include "engine/scene_io/scene_loader.h"
#include "game/core/theme_manager.h"
#include "game/render/theme_mesh_swapper.h"
#include "tests/support/test_support.h"

namespace wobble {
namespace {

// Builds a small level with one theme manager and one swapper. The three meshes are separate
// handles, so comparing handles tells which one the filter ended up with.
class ThemeTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::WriteScenes(dir, {}, 2);
        t = testing::MakeEngine(dir.path());
        authored = mesh_builder::Box();
        a = mesh_builder::Sphere();
        b = mesh_builder::Cylinder();
    }
    // A manager with `theme` and one swapper with `styles`, built like a scene, then started.
    MeshFilter* Level(ThemeStyle theme, std::vector<ThemeMesh> styles) {
        // The table and theme are filled in while the world is being built, and no frame runs
        // here. The caller therefore gets the filter before the swapper has started and must step
        // a frame to see the swap.
        World& w = t.world();
        w.BeginBuild();
        w.CreateObject("Theme")->AddComponent<ThemeManager>()->theme = theme;
        GameObject* o = w.CreateObject("Rock");
        MeshFilter* f = o->AddComponent<MeshFilter>();
        f->mesh = authored;
        swapper = o->AddComponent<ThemeMeshSwapper>();
        swapper->styles = std::move(styles);
        w.EndBuild();
        return f;
    }
    testing::TempDir dir;
    testing::TestEngine t;
    MeshHandle authored, a, b;
    ThemeMeshSwapper* swapper = nullptr;
};

TEST_F(ThemeTest, SwapsAtStartToTheLastMatchingEntry) {
    // Entries 0 and 2 both match Orange. The result is b, not a, so a later duplicate overrides an
    // earlier one.
    MeshFilter* f = Level(ThemeStyle::Orange, {{ThemeStyle::Orange, a}, {ThemeStyle::Blue, authored}, {ThemeStyle::Orange, b}});
    EXPECT_EQ(f->mesh, authored);  // nothing before start
    t.Frames(1);
    EXPECT_EQ(f->mesh, b);
}

TEST_F(ThemeTest, NoMatchKeepsTheAuthoredMesh) {
    // Neither entry is Green, so the filter is not written at all.
    MeshFilter* f = Level(ThemeStyle::Green, {{ThemeStyle::Blue, a}, {ThemeStyle::Yellow2, b}});
    t.Frames(1);
    EXPECT_EQ(f->mesh, authored);
}

TEST_F(ThemeTest, AMatchWithoutAMeshLeavesNone) {
    // A matching entry is applied even when its mesh is null, which clears the filter. That
    // differs from having no match, where the authored mesh stays.
    MeshFilter* f = Level(ThemeStyle::Yellow, {{ThemeStyle::Yellow, nullptr}});
    t.Frames(1);
    EXPECT_EQ(f->mesh, nullptr);
}

TEST_F(ThemeTest, ThemeIsReadOnceAtStart) {
    MeshFilter* f = Level(ThemeStyle::Blue, {{ThemeStyle::Blue, a}, {ThemeStyle::Green, b}});
    t.Frames(1);
    EXPECT_EQ(f->mesh, a);
    // The table has a Green entry, so a swapper that read the theme again would change to b.
    ThemeManager::instance->theme = ThemeStyle::Green;
    t.Frames(2);
    EXPECT_EQ(f->mesh, a);
}

TEST_F(ThemeTest, ResetStylesBuildsSixEmptyEntriesInValueOrder) {
    Level(ThemeStyle::Blue, {{ThemeStyle::Orange, a}});
    swapper->OnEditorValidate();  // switch off: nothing happens
    ASSERT_EQ(swapper->styles.size(), 1u);
    // The flag works like a button: validation rebuilds the table and clears the flag, so the next
    // validation leaves the new table alone. The Orange entry set above is discarded.
    swapper->resetStyles = true;
    swapper->OnEditorValidate();
    EXPECT_FALSE(swapper->resetStyles);
    ASSERT_EQ(swapper->styles.size(), 6u);
    // The position in the table follows the enum's values, so Green sits at index 1, the number
    // the level data test below uses for it.
    const ThemeStyle order[] = {ThemeStyle::Blue, ThemeStyle::Green, ThemeStyle::Orange,
                                ThemeStyle::Yellow, ThemeStyle::Blue2, ThemeStyle::Yellow2};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(swapper->styles[i].style, order[i]);
        EXPECT_EQ(swapper->styles[i].mesh, nullptr);
    }
}

TEST_F(ThemeTest, LevelDataNamesThemesAndMeshesAndNeedsAManager) {
    SceneLoader loader(dir.path());
    LoadError err;
    World w;
    w.BeginBuild();
    // Covers both ways to write a style, by name and by number, and three ways to write a mesh: a
    // shape name, an object with parameters, and null.
    const char* ok = R"({"objects": [
        {"name": "Theme", "components": [{"type": "ThemeManager", "theme": "Yellow2"}]},
        {"name": "Rock", "components": [{"type": "MeshFilter", "mesh": "Box"},
          {"type": "ThemeMeshSwapper", "styles": [{"style": "Yellow2", "mesh": {"shape": "Torus", "radius": 0.4}},
                                                  {"style": 1, "mesh": null}]}]}]})";
    ASSERT_TRUE(loader.LoadText("ok.json", ok, w, err)) << err.ToString();
    auto* s = w.FindObject("Rock")->GetComponent<ThemeMeshSwapper>();
    ASSERT_EQ(s->styles.size(), 2u);
    EXPECT_EQ(s->styles[0].style, ThemeStyle::Yellow2);
    ASSERT_TRUE(s->styles[0].mesh);
    EXPECT_EQ(s->styles[1].style, ThemeStyle::Green);
    EXPECT_EQ(w.FindObject("Theme")->GetComponent<ThemeManager>()->theme, ThemeStyle::Yellow2);

    // A fresh world is needed, because the first one already holds a ThemeManager and would
    // satisfy the swapper.
    World w2;
    w2.BeginBuild();
    const char* noManager = R"({"objects": [{"name": "Rock", "components": [{"type": "ThemeMeshSwapper"}]}]})";
    EXPECT_FALSE(loader.LoadText("bad.json", noManager, w2, err));
    // The message has to name the component that is lacking, so a level's author knows what to
    // add.
    EXPECT_NE(err.message.find("ThemeManager"), std::string::npos) << err.message;

    const char* badTheme = R"({"objects": [{"name": "T", "components": [{"type": "ThemeManager", "theme": "Purple"}]}]})";
    EXPECT_FALSE(loader.LoadText("bad.json", badTheme, w2, err));
    // The error path leads to the exact field: object 0, its component 0, then the theme key.
    EXPECT_EQ(err.path, "/objects/0/components/0/theme");
}

}  // namespace
}  // namespace wobble
