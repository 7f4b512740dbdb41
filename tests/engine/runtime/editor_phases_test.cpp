// The authoring phases: in a normal run nothing calls them; in editor mode
// the world validates every component after a load and the debug draw phase
// runs every frame, each component starting from white and no matrix.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/debug_draw.h"
#include "engine/core/fields/component_registry.h"
#include "tests/support/test_support.h"

namespace wobble {

// Counts its authoring calls and draws one line in a colour of its own.
class EditorProbe : public Component {
public:
    int validates = 0;
    int draws = 0;
    bool sawEditorAtCreate = false;
    float hue = 0.0f;
    Rgba colorAtDraw;
    void OnCreate() override { sawEditorAtCreate = world().runningInEditor(); }
    void OnEditorValidate() override { ++validates; }
    void OnEditorDebugDraw() override {
        ++draws;
        DebugDraw* dd = world().Get<DebugDraw>();
        ASSERT_NE(dd, nullptr);
        colorAtDraw = dd->color();
        dd->SetColor({hue, 0, 0, 1});
        dd->SetMatrix(Mat4::TRS({100, 0, 0}, Quat::Identity(), {1, 1, 1}));
        dd->DrawLine({0, 0, 0}, {0, 1, 0});
    }
};

WOBBLE_COMPONENT(EditorProbe) { t.Field("hue", &EditorProbe::hue); }

namespace {

const char* kTwoProbes =
    R"([{"name": "A", "components": [{"type": "EditorProbe", "hue": 0.25}]},
        {"name": "B", "active": false, "components": [{"type": "EditorProbe", "hue": 0.5}]},
        {"name": "C", "components": [{"type": "EditorProbe", "hue": 0.75}]}])";

struct ProbeScene {
    testing::TempDir dir;
    testing::TestEngine t;
    explicit ProbeScene(bool editor) {
        testing::WriteScenes(dir, {{0, kTwoProbes}, {1, kTwoProbes}}, 2);
        t = testing::MakeEngine(dir.path());
        t.engine->SetEditorMode(editor);
        std::string error;
        EXPECT_TRUE(t.engine->Boot(0, error)) << error;
    }
    EditorProbe* Probe(const char* name) { return t.world().FindObject(name)->GetComponent<EditorProbe>(); }
};

TEST(EditorPhasesTest, ANormalRunNeverCallsTheAuthoringPhases) {
    ProbeScene s(false);
    s.t.Frames(5);
    s.t.world().LoadScene(1);
    s.t.Frames(5);
    for (const char* n : {"A", "B", "C"}) {
        EXPECT_EQ(s.Probe(n)->validates, 0);
        EXPECT_EQ(s.Probe(n)->draws, 0);
    }
    EXPECT_FALSE(s.Probe("A")->sawEditorAtCreate);
    EXPECT_FALSE(s.t.engine->debugDraw().enabled());
    EXPECT_EQ(s.t.world().Get<DebugDraw>(), nullptr);  // nothing to draw into at all
    EXPECT_TRUE(s.t.engine->debugDraw().lines().empty());
}

TEST(EditorPhasesTest, EditorModeValidatesAfterEveryLoadAndDrawsEveryFrame) {
    ProbeScene s(true);
    EXPECT_TRUE(s.Probe("A")->sawEditorAtCreate);
    // Validated once after the load, inactive objects included.
    for (const char* n : {"A", "B", "C"}) EXPECT_EQ(s.Probe(n)->validates, 1) << n;
    s.t.Frames(3);
    EXPECT_EQ(s.Probe("A")->draws, 3);
    EXPECT_EQ(s.Probe("B")->draws, 0);  // inactive: nothing to draw
    EXPECT_EQ(s.Probe("C")->draws, 3);
    // A's colour and matrix do not leak into C's drawing.
    EXPECT_EQ(s.Probe("C")->colorAtDraw, Rgba::White());
    const DebugDraw& dd = s.t.engine->debugDraw();
    ASSERT_EQ(dd.lines().size(), 2u);  // the last frame's only
    EXPECT_EQ(dd.lines()[0].color, Rgba(0.25f, 0, 0, 1));
    EXPECT_EQ(dd.lines()[1].color, Rgba(0.75f, 0, 0, 1));
    EXPECT_NEAR(dd.lines()[1].a.x, 100.0f, 1e-4f);
    // The editor's debug drawing is the world's, and goes when editor mode does.
    EXPECT_EQ(s.t.world().Get<DebugDraw>(), &s.t.engine->debugDraw());

    s.t.world().LoadScene(1);
    s.t.Frames(1);
    EXPECT_EQ(s.Probe("A")->validates, 1);  // a fresh object of the new scene, validated once
    EXPECT_EQ(s.Probe("A")->draws, 1);
    s.t.engine->SetEditorMode(false);
    EXPECT_EQ(s.t.world().Get<DebugDraw>(), nullptr);
}

TEST(EditorPhasesTest, FilterAndOverlayShapeTheEditorsDrawing) {
    ProbeScene s(true);
    int overlays = 0;
    s.t.engine->SetComponentGizmoFilter([](const Component& c) {
        return c.gameObject().name != "A";
    });
    s.t.engine->SetEditorOverlay([&](DebugDraw& dd) {
        ++overlays;
        EXPECT_EQ(dd.color(), Rgba::White());  // reset after the components
        dd.DrawLine({0, 0, 0}, {0, 0, 1});
    });
    s.t.Frames(2);
    EXPECT_EQ(s.Probe("A")->draws, 0);
    EXPECT_EQ(s.Probe("C")->draws, 2);
    EXPECT_EQ(overlays, 2);
    EXPECT_EQ(s.t.engine->debugDraw().lines().size(), 2u);
    EXPECT_NEAR(s.t.engine->debugDraw().lines()[1].a.x, 0.0f, 1e-6f);  // the matrix was reset too
}

}  // namespace
}  // namespace wobble
