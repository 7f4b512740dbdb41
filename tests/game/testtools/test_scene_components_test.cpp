// The test-scene components, each in its own scene from data/scenes/tests/
// (loaded headless as --scene loads it), through its main path and the edges
// that matter: bounds that hold whatever the fingers do, the touch record's
// text, the gold loop, the sliding platform and the debug aids.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/math/random.h"
#include "engine/render/builtin_resources.h"
#include "engine/render/debug_draw.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_element.h"
#include "game/core/game_manager.h"
#include "game/input/input_manager.h"
#include "game/testtools/test_scene_components.h"
#include "game/ui/resource_controller.h"
#include "game/ui/resource_manager.h"
#include "tests/support/test_support.h"

namespace wobble {
namespace {

const std::string kData = std::string(WOBBLE_SOURCE_DIR) + "/data";

// Runs one scene from the tests folder in its own headless engine. A constructor cannot use the
// ASSERT macros, which return from the function, so a failed load is only recorded as a failure
// and the test carries on. That is why the tests check the objects they look up before using them.
struct TestScene {
    testing::TestEngine t;
    explicit TestScene(const std::string& name, bool editor = false, int width = 540, int height = 960) {
        t = testing::MakeEngine(kData, "", width, height);
        // Editor mode goes on before the scene is loaded, so the scene's components run under it
        // from their first frame.
        if (editor) t.engine->SetEditorMode(true);
        LoadError le;
        // The index returned here is the only handle on the scene, since these scenes are absent
        // from the scene list. A negative index means the file did not load, with the reason in
        // the LoadError.
        int index = t.engine->AddSceneFile("scenes/tests/" + name + ".json", le);
        EXPECT_GE(index, 0) << le.ToString();
        std::string error;
        EXPECT_TRUE(t.world().LoadSceneNow(index, error)) << error;
    }
    World& world() { return t.world(); }
    HeadlessPlatform& fingers() { return *t.platform; }
    GameObject* Find(const char* name) { return world().FindObject(name); }
    // Gives null both when no object has the name and when the object lacks the component, so a
    // caller has to check the result before using it.
    template <class T>
    T* Get(const char* name) {
        GameObject* o = Find(name);
        return o != nullptr ? o->GetComponent<T>() : nullptr;
    }
    void Frames(int n) { t.Frames(n); }
    // Taps the start screen as a player does and waits until the menu has
    // gone and the touch surface takes fingers.
    void StartLevel() {
        Seconds(1.2f);  // the screen uncovers and the menu comes in first
        // Finger 9 taps the middle of the default 540 by 960 screen. The tests drag with fingers 1
        // and 2, so this tap never shares an id with a drag.
        fingers().Press(9, {270, 480});
        Frames(2);
        fingers().Release(9);
        Seconds(1.5f);
        EXPECT_TRUE(GameManager::instance->isLevelActive);
    }
    // Turns seconds into whole frames at 60 a second, rounded to the nearest: 1.2 seconds becomes
    // 72 frames. Rounding keeps a product that lands just under a whole number from losing a
    // frame.
    void Seconds(float s) { t.Frames(static_cast<int>(std::lround(s * 60.0f))); }
};

TEST(TestScenesTest, NoneIsInTheSceneList) {
    std::ifstream in(kData + "/scenes.json");
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(ss.str().find("scenes/tests/"), std::string::npos);
    int scenes = 0;
    for (const auto& e : std::filesystem::directory_iterator(kData + "/scenes/tests")) {
        if (e.path().extension() != ".json") continue;  // the proofs/ of the scenes beside them
        SCOPED_TRACE(e.path().string());
        TestScene s(e.path().stem().string());
        s.Frames(30);
        ++scenes;
    }
    EXPECT_GE(scenes, 7);
}

TEST(JoystickExampleControllerTest, TheStickMovesThePuckCameraRelativeInsideItsSquare) {
    TestScene s("joystick_example");
    auto* puck = s.Get<JoystickExampleController>("Puck");
    ASSERT_NE(puck, nullptr);
    s.StartLevel();
    // Taken after the start tap, so the later comparisons measure only what the drag does.
    Vec3 start = puck->transform().position();
    // Drag right: the puck goes right (+x), not up or away.
    s.fingers().Press(1, {270, 300});
    // The press gets frames of its own before the move, so the game sees a finger go down at one
    // place and then travel, here 150 pixels to the right.
    s.Frames(2);
    s.fingers().Move(1, {420, 300});
    s.Seconds(0.5f);
    Vec3 p = puck->transform().position();
    // The position reached here is also the baseline for the next drag, whose gain along z is
    // measured from p and not from start.
    EXPECT_GT(p.x, start.x + 0.3f);
    EXPECT_NEAR(p.z, start.z, 0.05f);
    EXPECT_NEAR(p.y, start.y, 1e-5f);
    // Up the screen is away from the camera, along +z.
    s.fingers().Move(1, {270, 450});
    s.Seconds(0.5f);
    EXPECT_GT(puck->transform().position().z, p.z + 0.3f);
    // Held for long, it stops at the edge of the square.
    s.Seconds(4.0f);
    // The expected value is the bound itself, not something near it: after four and a half seconds
    // of pushing, the puck has to sit exactly on the edge.
    EXPECT_FLOAT_EQ(puck->transform().position().z, JoystickExampleController::kBound);
    s.fingers().Release(1);
    // Seeded random drags never take it outside the square.
    Random rng(7);
    for (int round = 0; round < 40; ++round) {
        // The press is always on the screen, but the drag adds up to 300 pixels either way, so the
        // finger may end outside it, for example at 40 - 300 = -260. The fixed seed repeats the
        // same forty drags on every run.
        Vec2 at{rng.Range(40.0f, 500.0f), rng.Range(40.0f, 900.0f)};
        s.fingers().Press(2, at);
        s.Frames(1);
        s.fingers().Move(2, at + Vec2{rng.Range(-300.0f, 300.0f), rng.Range(-300.0f, 300.0f)});
        s.Frames(static_cast<int>(rng.Range(5.0f, 60.0f)));
        s.fingers().Release(2);
        s.Frames(2);
        Vec3 q = puck->transform().position();
        // ASSERT ends the test at the first round that breaks the bound, before later drags can
        // move the puck back inside.
        ASSERT_LE(std::fabs(q.x), JoystickExampleController::kBound);
        ASSERT_LE(std::fabs(q.z), JoystickExampleController::kBound);
    }
}

// Feeds touch records straight to a component that belongs to no scene, so the mapping from delta
// to input is checked without frames or smoothing. A length of 0.05 must give 0.5, which is a
// factor of ten: 0.03 becomes 0.3 in x and 0.04 becomes 0.4 in z.
TEST(SimpleControllerTest, TouchDeltaIsClampedAndNormalised) {
    SimpleController c;
    TouchData d;
    d.absoluteDelta = {0.03f, 0.04f, 0.0f};  // length 0.05
    c.OnTouchContinue(d);
    EXPECT_NEAR(c.targetInput.Magnitude(), 0.5f, 1e-5f);
    EXPECT_NEAR(c.targetInput.x, 0.3f, 1e-5f);
    EXPECT_NEAR(c.targetInput.z, 0.4f, 1e-5f);  // screen y drives world z
    EXPECT_EQ(c.targetInput.y, 0.0f);
    // The direction (0.6, -0.8) has length 1, so len is the length of the delta. At 0.1 the factor
    // of ten just reaches full input, and the longer deltas must stay at 1 instead of growing to
    // 3.5 or 40.
    for (float len : {0.1f, 0.35f, 4.0f}) {
        d.absoluteDelta = Vec3{0.6f, -0.8f, 0.0f} * len;
        c.OnTouchContinue(d);
        EXPECT_NEAR(c.targetInput.Magnitude(), 1.0f, 1e-5f) << len;
    }
    c.OnTouchEnd(d);
    // Lifting the finger clears the target at once, even though the record passed in still holds
    // the last long delta.
    EXPECT_EQ(c.targetInput, Vec3());
}

TEST(SimpleControllerTest, DrivesWhileTheFingerIsDownThenStopsKeepingItsHeading) {
    TestScene s("simple_controller");
    auto* rover = s.Get<SimpleController>("Rover");
    ASSERT_NE(rover, nullptr);
    s.StartLevel();
    Transform& t = rover->transform();
    Vec3 start = t.position();
    // A finger dragged to the right of where it pressed: the rover turns right and drives.
    s.fingers().Press(1, {270, 480});
    s.Frames(2);
    s.fingers().Move(1, {400, 480});
    s.Seconds(1.5f);

    EXPECT_GT(t.position().x, start.x + 0.5f);
    // A dot product above 0.9 between unit vectors puts the heading within about 26 degrees of +x,
    // so the rover has really turned and is not just sliding sideways.
    EXPECT_GT(Vec3::Dot(t.forward(), {1, 0, 0}), 0.9f);
    s.fingers().Release(1);
    s.Seconds(2.0f);
    // The smoothed input lags behind the target, so the rover gets two seconds to run down before
    // its resting pose is taken.
    EXPECT_LT(rover->smoothInput.Magnitude(), 0.001f);
    Vec3 rest = t.position();
    Quat heading = t.rotation();
    s.Seconds(1.0f);
    // No tolerance is given for position or heading: once the input has died away, a further 60
    // frames must neither creep nor turn the rover.
    EXPECT_EQ(t.position(), rest);
    EXPECT_EQ(t.rotation(), heading);
    // However long it drives, it stays on its square.
    s.fingers().Press(2, {270, 480});
    s.Frames(2);
    s.fingers().Move(2, {270, 900});
    s.Seconds(6.0f);
    EXPECT_LE(std::fabs(t.position().x), SimpleController::kBound);
    // Only z has to reach the bound, because this drag goes straight up the screen. For x it is
    // enough to stay within it.
    EXPECT_FLOAT_EQ(t.position().z, SimpleController::kBound);
}

// Describe is static and works from its arguments alone, so no scene is needed. The sample values
// show both number formats: screen positions are rounded to whole pixels, 270.4 to 270 and 99.6 to
// 100, while the other vectors keep three decimals.
TEST(InputTestInfoCanvasTest, DescribesTheRecordInItsFormat) {
    TouchData d;
    d.initialPos = {0.5f, 0.25f, 0};
    d.currentPos = {12, 0.5f, 0};
    d.absoluteDelta = {11.5f, 0.25f, 0};
    d.frameDelta = {-0.25f, 0, 0};
    EXPECT_EQ(InputTestInfoCanvas::Describe(true, TouchState::Continue, {270.4f, 99.6f, 0}, d),
              "isLevelActive: True\n\n"
              "touchState:\n    Continue\n"
              "fingerScreenPos:\n    (270, 100, 0)\n"
              "initialPos:\n    (0.500, 0.250, 0.000)\n"
              "currentPos:\n    (12.000, 0.500, 0.000)\n"
              "absoluteDelta:\n    (11.500, 0.250, 0.000)\n"
              "frameDelta:\n    (-0.250, 0.000, 0.000)\n");
}

TEST(InputTestInfoCanvasTest, PrintsAtStartAndFollowsTheFinger) {
    TestScene s("input_test_info");
    auto* label = s.Get<Text>("InfoText");
    ASSERT_NE(label, nullptr);
    s.Frames(1);
    // Before any touch: the input manager's stored record.
    EXPECT_NE(label->text.find("isLevelActive: False\n\ntouchState:\n    None\n"), std::string::npos) << label->text;
    s.StartLevel();
    s.fingers().Press(1, {100, 200});
    s.Frames(2);
    s.fingers().Move(1, {154, 200});
    s.Frames(2);
    // The finger has been still for a frame by now, and the state must read Continue all the same.
    EXPECT_NE(label->text.find("touchState:\n    Continue"), std::string::npos) << label->text;
    EXPECT_NE(label->text.find("fingerScreenPos:\n    (154, 200, 0)"), std::string::npos) << label->text;
    s.fingers().Release(1);
    s.Frames(2);
    // The label still reads End two frames after the lift, so the state does not drop straight
    // back to None.
    EXPECT_NE(label->text.find("touchState:\n    End"), std::string::npos) << label->text;
}

// The read-out stays clear of the game's own labels on a phone and, in the
// editor's window, of the editor's side panels (330 wide, 8 from each edge),
// and its lines fit its box.
struct ReadOutScreen {
    int w, h;
    bool editor;
};
// Each parameter builds its own engine at that screen size, because the layout under test depends
// on the size and on the editor flag.
class InputTestInfoLayoutTest : public ::testing::TestWithParam<ReadOutScreen> {};

TEST_P(InputTestInfoLayoutTest, TheReadOutKeepsClearOfTheLabelsAndTheEditorPanels) {
    const ReadOutScreen screen = GetParam();
    TestScene s("input_test_info", screen.editor, screen.w, screen.h);
    s.Frames(2);
    struct Box {
        float x0, y0, x1, y1;
    };
    // Finds a UI element by path and gives its bounds on the screen. The part before the first
    // slash names a root object and the rest is looked up below it, so Overlay/InputInfo searches
    // for InputInfo under Overlay. A path without a slash means the root itself.
    auto boxOf = [&](const std::string& path) {
        std::size_t slash = path.find('/');
        GameObject* root = s.world().FindObject(path.substr(0, slash));
        Transform* tr = root == nullptr ? nullptr : slash == std::string::npos ? &root->transform() : root->transform().Find(path.substr(slash + 1));
        EXPECT_NE(tr, nullptr) << path;
        UiElement* e = tr != nullptr ? tr->gameObject().GetComponent<UiElement>() : nullptr;
        // Starts inside out, so the first corner replaces all four limits. Without an element the
        // box is returned in this state.
        Box b{1e9f, 1e9f, -1e9f, -1e9f};
        if (e == nullptr) return b;
        Vec3 c[4];
        e->GetScreenCorners(c);
        for (const Vec3& p : c) b = {std::fmin(b.x0, p.x), std::fmin(b.y0, p.y), std::fmax(b.x1, p.x), std::fmax(b.y1, p.y)};
        return b;
    };
    auto describe = [](const Box& b) {
        return "[" + std::to_string(b.x0) + ", " + std::to_string(b.y0) + " .. " + std::to_string(b.x1) + ", " + std::to_string(b.y1) + "]";
    };
    const Box info = boxOf("Overlay/InputInfo");
    EXPECT_GE(info.x0, 0.0f);
    EXPECT_LE(info.x1, static_cast<float>(screen.w));
    for (const char* other : {"Overlay/Counters", "Overlay/LevelLabel", "Overlay/MainMenuPanel/SettingsButton"}) {
        const Box o = boxOf(other);
        // Two boxes overlap only when their ranges cross on both axes. The comparisons are strict,
        // so boxes that merely share an edge count as clear of each other.
        const bool overlaps = info.x0 < o.x1 && o.x0 < info.x1 && info.y0 < o.y1 && o.y0 < info.y1;
        EXPECT_FALSE(overlaps) << "the read-out " << describe(info) << " overlaps " << other << " " << describe(o);
    }
    if (screen.editor) {
        // At 1280 pixels wide the read-out has to lie between 338 and 942.
        EXPECT_GE(info.x0, 8.0f + 330.0f) << "under the editor's left panels " << describe(info);
        EXPECT_LE(info.x1, static_cast<float>(screen.w) - 8.0f - 330.0f) << "under the inspector " << describe(info);
    }
    // Every line fits the box (a closing line break starts no line).
    Text* label = s.Get<Text>("InfoText");
    ASSERT_NE(label, nullptr);
    ASSERT_FALSE(label->text.empty());
    // Counts line breaks and adds one for a last line that has none: two breaks with one at the
    // end make two lines, and so does a single break with text after it. Calling back() needs a
    // text that is not empty, hence the assertion before it.
    const std::size_t lines = static_cast<std::size_t>(std::count(label->text.begin(), label->text.end(), '\n')) +
                              (label->text.back() == '\n' ? 0u : 1u);
    // Takes the font size as the height of one line.
    EXPECT_LE(static_cast<float>(lines) * label->fontSize, label->GetComponent<UiElement>()->size().y);
}

INSTANTIATE_TEST_SUITE_P(Screens, InputTestInfoLayoutTest,
                         ::testing::Values(ReadOutScreen{540, 960, false}, ReadOutScreen{1440, 3200, false},
                                           ReadOutScreen{439, 780, false}, ReadOutScreen{1280, 800, true}),
                         [](const ::testing::TestParamInfo<ReadOutScreen>& info) {
                             // Builds names such as 1280x800Editor. GoogleTest wants these unique
                             // and made of letters, digits and underscores.
                             return std::to_string(info.param.w) + "x" + std::to_string(info.param.h) +
                                    (info.param.editor ? "Editor" : "");
                         });

TEST(ResourceExampleControllerTest, PaysAndSpendsFiveGoldInALoop) {
    TestScene s("resource_example");
    auto* payer = s.Get<ResourceExampleController>("Payer");
    ASSERT_NE(payer, nullptr);
    // The payer's gold resource is read only after a first frame has run, and it must be the very
    // object the resource manager hands out.
    s.Frames(1);
    ASSERT_NE(payer->goldResource, nullptr);
    EXPECT_EQ(payer->goldResource, ResourceManager::instance->GetResource(ResourceType::Gold));
    ResourceController& gold = *payer->goldResource;
    const int base = gold.GetResource();
    // Within a cycle the five gold arrive (the icon flies first), then go again.
    int highest = base, lowest = base + 100;
    for (int cycle = 0; cycle < 3; ++cycle) {
        int peak = base;
        // Each window is 120 frames, two seconds, and has to contain a moment with the payment in
        // hand. The peak must equal the base plus one amount, so a payment that is missed and one
        // that piles up on the last both fail.
        for (int f = 0; f < 120; ++f) {
            s.Frames(1);
            peak = std::max(peak, gold.GetResource());
            lowest = std::min(lowest, gold.GetResource());
        }
        EXPECT_EQ(peak, base + ResourceExampleController::kAmount) << cycle;
        highest = std::max(highest, peak);
    }
    EXPECT_EQ(highest, base + ResourceExampleController::kAmount);
    EXPECT_EQ(lowest, base);  // never spends what it did not get
}

TEST(PlatformMovementTesterTest, SlidesTenUnitsAlongXAndBackEveryThreeSeconds) {
    TestScene s("platform_movement");
    GameObject* slider = s.Find("Slider");
    ASSERT_NE(slider, nullptr);
    s.Frames(1);
    Vec3 a = slider->transform().position();
    s.Seconds(1.5f);
    // Half of the three-second slide should cover half of the ten units, which holds for an easing
    // that is symmetric about its middle.
    EXPECT_NEAR(slider->transform().position().x, a.x + 5.0f, 0.3f);  // halfway, eased
    s.Seconds(1.5f);
    Vec3 b = slider->transform().position();
    EXPECT_NEAR(b.x, a.x + 10.0f, 0.05f);
    EXPECT_EQ(b.y, a.y);
    EXPECT_EQ(b.z, a.z);
    s.Seconds(3.0f);
    EXPECT_NEAR(slider->transform().position().x, a.x, 0.05f);
    // At rest at the ends: barely moving in the frames around a turn.
    s.Seconds(3.0f);
    // Nine seconds in, the slider is at its far end again. At a steady speed it would cover 10
    // units in 180 frames, about 0.056 a frame, so the 0.01 allowed over two frames holds only if
    // it slows down at the ends.
    float x0 = slider->transform().position().x;
    s.Frames(2);
    EXPECT_NEAR(slider->transform().position().x, x0, 0.01f);
}

TEST(GizmoTesterTest, DrawsHandlesCircleArcAndMarkersInTheEditor) {
    TestScene s("gizmo_tester", /*editor=*/true);
    auto* tester = s.Get<GizmoTester>("GizmoTester");
    ASSERT_NE(tester, nullptr);
    s.Frames(1);
    const DebugDraw& dd = s.t.engine->debugDraw();
    // Meshes by name: the gizmo cache may hold them from another engine's store.
    auto nameOf = [&](std::size_t i) { return dd.shapes()[i].mesh != nullptr ? dd.shapes()[i].mesh->name : std::string(); };
    const std::string arrow = "GizmoMesh/Arrow";
    const std::string marker = std::string("GizmoMesh/") + GizmoMeshName(tester->gizmoMesh);
    // The other overlays are the editor's, not the engine's: only the tester draws here.
    ASSERT_EQ(dd.shapes().size(), 5u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(nameOf(i), arrow);
    EXPECT_EQ(nameOf(3), marker);
    EXPECT_EQ(nameOf(4), marker);
    ASSERT_EQ(dd.lines().size(), static_cast<std::size_t>(tester->resolution + 16));
    for (const DebugLine& l : dd.lines()) EXPECT_EQ(l.color, Rgba(1, 0, 0, 1));
    const Vec3 centre = tester->transform().position();
    EXPECT_NEAR((dd.lines()[0].a - centre).Magnitude(), tester->radius, 1e-4f);
    const Vec3 from = tester->transform().GetChild(0)->position();
    const Vec3 to = tester->transform().GetChild(1)->position();
    EXPECT_NEAR((dd.lines()[static_cast<std::size_t>(tester->resolution)].a - from).Magnitude(), 0.0f, 1e-4f);
    EXPECT_NEAR((dd.lines().back().b - to).Magnitude(), 0.0f, 1e-4f);
}

TEST(GizmoTesterTest, WithFewerThanTwoChildrenOnlyHandlesAndCircle) {
    TestScene s("gizmo_tester", /*editor=*/true);
    auto* tester = s.Get<GizmoTester>("GizmoTester");
    ASSERT_NE(tester, nullptr);
    // The second child goes first, so the remaining one keeps index 0 for the later call. The
    // frame after each removal lets the tester draw again with the children that are left.
    s.world().Destroy(&tester->transform().GetChild(1)->gameObject());
    s.Frames(1);
    const DebugDraw& dd = s.t.engine->debugDraw();
    EXPECT_EQ(dd.shapes().size(), 3u);
    EXPECT_EQ(dd.lines().size(), static_cast<std::size_t>(tester->resolution));
    // With no children the drawing must be the same as with one: three handles and the circle,
    // without markers or arc.
    s.world().Destroy(&tester->transform().GetChild(0)->gameObject());
    s.Frames(1);
    EXPECT_EQ(dd.shapes().size(), 3u);
    EXPECT_EQ(dd.lines().size(), static_cast<std::size_t>(tester->resolution));
}

// Loads the same scene as the tests above without the editor flag, so the mode alone accounts for
// the empty lists.
TEST(GizmoTesterTest, DrawsNothingOutsideTheEditor) {
    TestScene s("gizmo_tester");
    s.Frames(3);
    EXPECT_TRUE(s.t.engine->debugDraw().lines().empty());
    EXPECT_TRUE(s.t.engine->debugDraw().shapes().empty());
}

}  // namespace
}  // namespace wobble
