// The pointer in the editor's view, through the same edit layer as every
// other edit: a click selects the piece under it (again: into it), modifiers
// add and take away, a box selects what it covers; dragging a handle or a
// piece shows the change and makes one edit, snapped unless alt is held;
// arrows nudge; a piece from the palette follows the pointer and is one edit
// with its drop. The handles are drawn into the debug drawing.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/world.h"
#include "engine/editor/scene_editor.h"
#include "engine/editor/view_tools.h"
#include "engine/render/debug_draw.h"
#include "tests/engine/editor/edit_fixture.h"

namespace wobble {
namespace {

class ViewToolsTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::WriteEditScene(dir);
        t = testing::MakeEngine(dir.path());
        ed = std::make_unique<SceneEditor>(*t.engine, dir.path());
        std::string error;
        ASSERT_TRUE(ed->Open(1, error)) << error;
        tools = std::make_unique<ViewTools>(*ed, t.world());
        // Side on, as the game looks at a level.
        view.position = {4, 1, -15};
        view.width = 1280;
        view.height = 800;
    }
    Vec2 PixelOf(const Vec3& world) const {
        Vec3 s = view.ToScreen(world);
        return {s.x, s.y};
    }
    // A press, moves towards `to` over a few frames, and a release.
    void Drag(Vec2 from, Vec2 to, bool alt = false, bool shift = false) {
        PointerInput p;
        p.alt = alt;
        p.shift = shift;
        p.pixel = from;
        tools->Pointer(p, view);
        p.down = true;
        tools->Pointer(p, view);
        for (int i = 1; i <= 4; ++i) {
            p.pixel = {from.x + (to.x - from.x) * i / 4.0f, from.y + (to.y - from.y) * i / 4.0f};
            tools->Pointer(p, view);
        }
        p.down = false;
        tools->Pointer(p, view);
    }
    void Click(Vec2 at, bool shift = false) { Drag(at, at, false, shift); }
    std::string SelectedNames() const {
        std::string out;
        for (GameObject* o : ed->selection()) out += (out.empty() ? "" : " ") + o->name;
        return out;
    }
    GameObject* Find(const std::string& name) { return t.world().FindObject(name); }

    testing::TempDir dir;
    testing::TestEngine t;
    std::unique_ptr<SceneEditor> ed;
    std::unique_ptr<ViewTools> tools;
    EditorView view;
};

TEST_F(ViewToolsTest, AClickSelectsThePieceUnderItAndASecondClickGoesIntoIt) {
    const Vec2 ground1 = PixelOf({2, -1, -2});   // on the front of Ground1's block
    const Vec2 ground2 = PixelOf({9.5f, 0.6f, -0.5f});
    const Vec2 sky = PixelOf({3, 6, 0});
    ASSERT_EQ(tools->Pick(ground1, view), &Find("Ground1")->transform().Find("Block")->gameObject());
    EXPECT_EQ(tools->Pick(sky, view), nullptr);
    Click(ground1);
    EXPECT_EQ(SelectedNames(), "Ground1");  // the piece, not the block inside it
    Click(ground1);
    EXPECT_EQ(SelectedNames(), "Block");
    EXPECT_EQ(ed->primary()->transform().parent()->gameObject().name, "Ground1");
    Click(ground2);
    EXPECT_EQ(SelectedNames(), "Ground2");
    Click(ground1, /*shift=*/true);
    EXPECT_EQ(SelectedNames(), "Ground2 Ground1");
    Click(ground2, /*shift=*/true);
    EXPECT_EQ(SelectedNames(), "Ground1");
    Click(sky);
    EXPECT_EQ(SelectedNames(), "");
    EXPECT_EQ(ed->history().undoCount(), 0u);  // selecting is no edit
}

TEST_F(ViewToolsTest, ABoxSelectsThePiecesItCovers) {
    Drag(PixelOf({-8, 5, 0}), PixelOf({12, -3, 0}));
    EXPECT_EQ(SelectedNames(), "Ground1 Ground2");  // not the group, the marker or the thing: nothing to see there
    Drag(PixelOf({8, 3, 0}), PixelOf({12, -3, 0}));
    EXPECT_EQ(SelectedNames(), "Ground2");
    Drag(PixelOf({-8, 5, 0}), PixelOf({6, -3, 0}), false, /*shift=*/true);
    EXPECT_EQ(SelectedNames(), "Ground2 Ground1");
}

TEST_F(ViewToolsTest, TheMoveHandleSnapsUnlessAltIsHeldAndIsOneEdit) {
    Click(PixelOf({9.5f, 0.6f, -0.5f}));
    ASSERT_EQ(SelectedNames(), "Ground2");
    const Vec2 arrow = tools->HandlePixel(ViewTools::Part::X, view);
    // Along x by some 1.1 units: snapped to 1.0 (9.5 + 1.1 = 10.6 -> 10.5).
    const float perUnit = PixelOf({10.5f, 0.6f, 0}).x - PixelOf({9.5f, 0.6f, 0}).x;
    Drag({arrow.x - 10, arrow.y}, {arrow.x - 10 + 1.1f * perUnit, arrow.y + 40});
    EXPECT_EQ(ed->history().undoCount(), 1u);
    testing::ExpectNear(Find("Ground2")->transform().position(), {10.5f, 0.6f, 0});  // y held by the x arrow
    EXPECT_NE(ed->text().find(R"("name": "Ground2", "transform": {"position": [10.5, 0.6, 0]})"), std::string::npos);
    // The y arrow with alt: exactly where the pointer went.
    const Vec2 up = tools->HandlePixel(ViewTools::Part::Y, view);
    const float perUnitY = PixelOf({10.5f, 1.6f, 0}).y - PixelOf({10.5f, 0.6f, 0}).y;
    Drag({up.x, up.y - 10}, {up.x, up.y - 10 + 0.3f * perUnitY}, /*alt=*/true);
    EXPECT_NEAR(Find("Ground2")->transform().position().y, 0.9f, 0.02f);
    EXPECT_GT(std::fabs(std::fmod(Find("Ground2")->transform().position().y, 0.25f)), 0.01f);
    // The centre square moves in both directions, snapped.
    const Vec2 centre = tools->HandlePixel(ViewTools::Part::Both, view);
    Drag(centre, {centre.x - 2.0f * perUnit, centre.y + 0.62f * perUnitY});
    testing::ExpectNear(Find("Ground2")->transform().position(), {8.5f, 1.5f, 0}, 1e-4f);
    EXPECT_EQ(ed->history().undoCount(), 3u);
    std::string error;
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(ed->Undo(error)) << error;
    EXPECT_EQ(ed->text(), testing::kEditScene);
}

TEST_F(ViewToolsTest, DraggingASelectedPieceMovesTheWholeSelection) {
    Click(PixelOf({9.5f, 0.6f, -0.5f}));
    Click(PixelOf({2, -1, -2}), /*shift=*/true);
    ASSERT_EQ(SelectedNames(), "Ground2 Ground1");
    const float perUnit = PixelOf({10.5f, 0, 0}).x - PixelOf({9.5f, 0, 0}).x;
    const Vec2 on = PixelOf({9.1f, 0.2f, -0.5f});  // on the piece, clear of its handles
    Drag(on, {on.x + 3.0f * perUnit, on.y});
    EXPECT_EQ(ed->history().undoCount(), 1u);
    testing::ExpectNear(Find("Ground2")->transform().position(), {12.5f, 0.5f, 0}, 1e-4f);  // the pivot snapped to the grid
    testing::ExpectNear(Find("Ground1")->transform().position(), {4.0f, -0.1f, 0}, 1e-4f);  // the same move
    EXPECT_EQ(SelectedNames(), "Ground2 Ground1");
}

TEST_F(ViewToolsTest, TheRingTurnsAboutTheViewAxisInFifteenDegreeSteps) {
    tools->SetMode(HandleMode::Rotate);
    Click(PixelOf({9.5f, 0.6f, -0.5f}));
    Vec3 pivotWorld;
    Vec2 pivot;
    ASSERT_TRUE(tools->Pivot(view, pivotWorld, pivot));
    const Vec2 ring = tools->HandlePixel(ViewTools::Part::Ring, view);
    const float r = ring.x - pivot.x;
    // A quarter turn against the clock on the screen, a little short: snapped to 90.
    const float a = 86.0f * 3.14159265f / 180.0f;
    Drag(ring, {pivot.x + r * std::cos(a), pivot.y + r * std::sin(a)});
    EXPECT_NE(ed->text().find(R"("position": [9.5, 0.6, 0], "rotation": [0, 0, 90]})"), std::string::npos) << ed->text();
    // Its right side now points up the screen, where the pointer went.
    const Vec3 right = Find("Ground2")->transform().right();
    EXPECT_NEAR(right.y, 1.0f, 1e-4f);
    // With alt the turn is what the pointer made.
    Drag(ring, {pivot.x + r * std::cos(0.2f), pivot.y + r * std::sin(0.2f)}, /*alt=*/true);
    const Vec3 e = Find("Ground2")->transform().localEulerAngles();
    EXPECT_NEAR(e.z, 90.0f + 0.2f * 180.0f / 3.14159265f, 0.5f);
    EXPECT_GT(std::fabs(std::fmod(e.z, 15.0f)), 0.1f);
}

TEST_F(ViewToolsTest, TheScaleHandlesStretchAlongEachAxisOrBoth) {
    tools->SetMode(HandleMode::Scale);
    Click(PixelOf({9.5f, 0.6f, -0.5f}));
    Vec3 pivotWorld;
    Vec2 pivot;
    ASSERT_TRUE(tools->Pivot(view, pivotWorld, pivot));
    const Vec2 x = tools->HandlePixel(ViewTools::Part::X, view);
    Drag(x, {pivot.x + (x.x - pivot.x) * 2.1f, x.y});
    testing::ExpectNear(Find("Ground2")->transform().localScale(), {2, 1, 1});
    EXPECT_NE(ed->text().find(R"("position": [9.5, 0.6, 0], "scale": [2, 1, 1]})"), std::string::npos) << ed->text();
    const Vec2 both = tools->HandlePixel(ViewTools::Part::Both, view);
    // The centre: from a point beside it, half as far again.
    const Vec2 from{both.x + 10, both.y};
    Drag(from, {both.x + 15, both.y});
    testing::ExpectNear(Find("Ground2")->transform().localScale(), {3, 1.5f, 1});
    EXPECT_EQ(ed->history().undoCount(), 2u);
}

TEST_F(ViewToolsTest, ArrowsNudgeBySnapStepsOrFinely) {
    Click(PixelOf({9.5f, 0.6f, -0.5f}));
    std::string error;
    ASSERT_TRUE(tools->Nudge(1, 0, false, error)) << error;
    ASSERT_TRUE(tools->Nudge(0, -1, false, error)) << error;
    ASSERT_TRUE(tools->Nudge(-1, 0, true, error)) << error;
    testing::ExpectNear(Find("Ground2")->transform().position(), {9.74f, 0.35f, 0}, 1e-4f);
    EXPECT_EQ(ed->history().undoCount(), 3u);
    ed->ClearSelection();
    EXPECT_FALSE(tools->Nudge(1, 0, false, error));
    EXPECT_EQ(error, "nothing is selected");
}

TEST_F(ViewToolsTest, APieceFromThePaletteFollowsThePointerAndIsOneEditWithItsDrop) {
    std::string error;
    const Vec2 in = PixelOf({3.1f, 2.9f, 0});
    ASSERT_TRUE(tools->BeginPlacement("block", in, view, false, error)) << error;
    GameObject* placed = ed->primary();
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->name, "Ground");
    testing::ExpectNear(placed->transform().position(), {3, 3, 0});
    tools->MovePlacement(PixelOf({5.4f, 1.1f, 0}), view, false);
    testing::ExpectNear(placed->transform().position(), {5.5f, 1.0f, 0});  // shown where it goes, snapped
    ASSERT_TRUE(tools->EndPlacement(true, error)) << error;
    EXPECT_EQ(ed->history().undoCount(), 1u);
    EXPECT_NE(ed->text().find(R"({"prefab": "block", "name": "Ground", "transform": {"position": [5.5, 1, 0]}})"), std::string::npos)
        << ed->text();
    ASSERT_TRUE(ed->Undo(error)) << error;
    EXPECT_EQ(ed->text(), testing::kEditScene);
    // Taken back (dropped on a panel): nothing is left of it, not even a step to redo.
    ASSERT_TRUE(tools->BeginPlacement("block", in, view, false, error)) << error;
    ASSERT_TRUE(tools->EndPlacement(false, error)) << error;
    EXPECT_EQ(ed->text(), testing::kEditScene);
    EXPECT_EQ(ed->history().undoCount(), 0u);
    EXPECT_EQ(ed->history().redoCount(), 0u);
}

TEST_F(ViewToolsTest, TheHandlesAreDrawnInFrontOfTheLevel) {
    DebugDraw dd;
    dd.Reserve();
    Click(PixelOf({9.5f, 0.6f, -0.5f}));
    for (HandleMode mode : {HandleMode::Move, HandleMode::Rotate, HandleMode::Scale}) {
        tools->SetMode(mode);
        dd.BeginFrame();
        tools->Draw(dd, view);
        int selected = 0, red = 0, green = 0, blue = 0, nearer = 0;
        for (const DebugLine& l : dd.lines()) {
            if (l.color == ViewTools::kSelected) ++selected;
            if (l.color.r > 0.9f && l.color.g < 0.5f) ++red;
            if (l.color.g > 0.9f && l.color.r < 0.5f) ++green;
            if (l.color.b > 0.9f && l.color.r < 0.5f) ++blue;
            if (l.color != ViewTools::kSelected && view.ToScreen(l.a).z < 3.0f) ++nearer;
        }
        EXPECT_EQ(selected, 12) << "the block's box";
        if (mode != HandleMode::Rotate) {
            EXPECT_GT(red, 0);
            EXPECT_GT(green, 0);
        } else {
            EXPECT_GT(blue, 20);
        }
        EXPECT_EQ(nearer, static_cast<int>(dd.lines().size()) - selected);  // every handle line in front of the level
    }
}

}  // namespace
}  // namespace wobble
