// The overlay: anchored layout on any screen, the press dispatcher (topmost
// target, panel groups, the fader), buttons and their tap bindings, labels
// with inline sprites, and picture names from level data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/fields/component_registry.h"
#include "engine/core/world.h"
#include "engine/platform/headless_platform.h"
#include "engine/scene_io/scene_loader.h"
#include "engine/ui/button.h"
#include "engine/ui/event_dispatcher.h"
#include "engine/ui/image.h"
#include "engine/ui/overlay_scaler.h"
#include "engine/ui/panel_group.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_element.h"
#include "engine/ui/ui_system.h"
#include "tests/support/spies.h"

namespace wobble {

// A tap target that level data can bind to.
class TapProbe : public Component {
public:
    int pokes = 0;
    void Poke() { ++pokes; }
};
// Registers the type by name for level data and exposes Poke as an operation, so that a binding
// can name it as text. The tap binding tests further down rely on both.
WOBBLE_COMPONENT(TapProbe) { t.Operation("Poke", &TapProbe::Poke); }

namespace {

// Writes what it hears into a shared log.
class PressLog : public Component, public PointerDownReceiver, public PointerUpReceiver {
public:
    // Must be set before the first press, since the handlers use it without a check; Target does
    // so. Elements share one log, so the order of events between them can be compared too.
    std::vector<std::string>* log = nullptr;
    void OnPointerDown(const PointerEvent& e) override { log->push_back("down " + gameObject().name + " " + std::to_string(e.fingerId)); }
    void OnPointerUp(const PointerEvent& e) override { log->push_back("up " + gameObject().name + " " + std::to_string(e.fingerId)); }
};

// Runs the overlay against a headless 540 x 960 screen. Tests build a tree between BeginBuild and
// EndBuild, then feed fingers to the platform and step frames, and compare the log. The world is
// declared after the platform and the UI system it is given pointers to, so it is destroyed before
// them.
class UiTest : public ::testing::Test {
protected:
    UiTest() {
        world.Provide<Platform>(&platform);
        world.Provide<UiSystem>(&ui);
    }

    // Anchors are fractions of the parent's box, and size is added to the span between them: with
    // equal anchors it is the plain size, with anchors 0 to 1 it is the difference from the
    // parent's size.
    GameObject* El(const std::string& name, GameObject* parent, Vec2 aMin, Vec2 aMax, Vec2 pos, Vec2 size,
                   Vec2 pivot = {0.5f, 0.5f}) {
        GameObject* o = world.CreateObject(name, parent ? &parent->transform() : nullptr);
        auto* e = o->AddComponent<UiElement>();
        e->anchorMin = aMin;
        e->anchorMax = aMax;
        e->anchoredPosition = pos;
        e->sizeDelta = size;
        e->pivot = pivot;
        return o;
    }
    // An element with a press-target image and a log of its presses.
    GameObject* Target(const std::string& name, GameObject* parent, Vec2 centre, Vec2 size) {
        // Both anchors sit at the parent's bottom-left corner, so centre is measured from there,
        // and not from the parent's middle.
        GameObject* o = El(name, parent, {0, 0}, {0, 0}, centre, size);
        o->AddComponent<Image>();
        o->AddComponent<PressLog>()->log = &log;
        return o;
    }
    // Stretched over the whole screen with its pivot at the bottom left, so that child positions
    // given from that corner read as screen coordinates.
    GameObject* Root() { return El("Root", nullptr, {0, 0}, {1, 1}, {0, 0}, {0, 0}, {0, 0}); }
    void Dispatcher() { world.CreateObject("Dispatcher")->AddComponent<EventDispatcher>(); }
    // Polling comes first so that presses, moves and releases made since the last frame are there
    // for Dispatch to hand out. Dispatch also lays the overlay out again when the screen size has
    // changed.
    void Frame() {
        platform.PollEvents();
        ui.Dispatch(world, platform);
    }
    // Press and release fall in separate frames, as with a slow finger; the case of both in one
    // frame has its own test.
    void Tap(int finger, Vec2 at) {
        platform.Press(finger, at);
        Frame();
        platform.Release(finger);
        Frame();
    }
    static Vec2 XY(const Vec3& v) { return {v.x, v.y}; }

    HeadlessPlatform platform{540, 960};
    UiSystem ui;
    World world;
    std::vector<std::string> log;
};

TEST_F(UiTest, AnchoredElementsHoldTheirPlaceOnAnotherPortraitScreen) {
    world.BeginBuild();
    GameObject* root = Root();
    GameObject* corner = El("Corner", root, {1, 1}, {1, 1}, {-20, -30}, {100, 50}, {1, 1});
    GameObject* inCorner = El("InCorner", corner, {0, 0}, {0, 0}, {10, 10}, {20, 20}, {0, 0});
    GameObject* centre = El("Centre", root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 40}, {80, 80});
    GameObject* bar = El("Bar", root, {0, 0}, {1, 0}, {0, 20}, {-40, 80}, {0.5f, 0});
    world.EndBuild();

    // EndBuild has already laid the tree out, with no frame run. Corner: (540, 960) + (-20, -30) =
    // (520, 930), the place of its top-right pivot. Its box therefore starts at (420, 880), and
    // InCorner stands 10 further in each way, at (430, 890).
    EXPECT_EQ(XY(corner->transform().position()), (Vec2{520, 930}));
    EXPECT_EQ(XY(inCorner->transform().position()), (Vec2{430, 890}));
    EXPECT_EQ(XY(centre->transform().position()), (Vec2{270, 520}));
    EXPECT_EQ(XY(bar->transform().position()), (Vec2{270, 20}));
    // The bar spans the width, 540, and its size of -40 takes 20 off either end: 500.
    EXPECT_EQ(bar->GetComponent<UiElement>()->size(), (Vec2{500, 80}));
    EXPECT_EQ(root->GetComponent<UiElement>()->size(), (Vec2{540, 960}));

    // A taller, wider phone: the frame loop lays the overlay out again.
    platform.SetScreenSize(720, 1280);
    Frame();
    EXPECT_EQ(XY(corner->transform().position()), (Vec2{700, 1250}));
    EXPECT_EQ(XY(inCorner->transform().position()), (Vec2{610, 1210}));
    EXPECT_EQ(XY(centre->transform().position()), (Vec2{360, 680}));
    EXPECT_EQ(XY(bar->transform().position()), (Vec2{360, 20}));
    EXPECT_EQ(bar->GetComponent<UiElement>()->size(), (Vec2{680, 80}));
}

TEST_F(UiTest, AScaledOverlayFitsItsReferenceLayoutInsideAnyScreen) {
    struct Case {
        // The scale is the smaller of w / 540 and h / 960, so the reference layout fits both ways.
        // For 600 x 900 that is min(1.111, 0.9375) = 0.9375, and the spare width shows as 600 /
        // 0.9375 = 640 overlay pixels.
        int w, h;
        float scale;
        Vec2 span;  // the top element's size in overlay pixels
    } cases[] = {
        {540, 960, 1.0f, {540, 960}},
        {1080, 1920, 2.0f, {540, 960}},
        {1080, 2340, 2.0f, {540, 1170}},  // a taller phone: spare height
        {1536, 2048, 2048.0f / 960.0f, {720, 960}},  // a tablet: spare width
        {600, 900, 0.9375f, {640, 960}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        World w;
        HeadlessPlatform p(c.w, c.h);
        w.Provide<Platform>(&p);
        w.BeginBuild();
        GameObject* root = w.CreateObject("Root");
        // Used with its default settings, which the table takes to be a 540 x 960 reference.
        root->AddComponent<OverlayScaler>();
        auto* re = root->AddComponent<UiElement>();
        re->anchorMin = {0, 0};
        re->anchorMax = {1, 1};
        re->sizeDelta = {0, 0};
        re->pivot = {0, 0};
        GameObject* corner = w.CreateObject("Corner", &root->transform());
        auto* ce = corner->AddComponent<UiElement>();
        ce->anchorMin = ce->anchorMax = ce->pivot = {1, 1};
        ce->anchoredPosition = {-20, -30};
        ce->sizeDelta = {100, 50};
        Image* img = corner->AddComponent<Image>();
        w.EndBuild();
        EXPECT_NEAR(re->size().x, c.span.x, 1e-2f);
        EXPECT_NEAR(re->size().y, c.span.y, 1e-2f);
        EXPECT_NEAR(root->transform().localScale().x, c.scale, 1e-5f);
        // Screen corners are in real pixels, whereas size() is in overlay pixels. Corner 2 is the
        // top right: on 1080 x 1920 the offset of 20 becomes 40, so its x is 1040.
        Vec3 k[4];
        ce->GetScreenCorners(k);
        EXPECT_NEAR(k[2].x, static_cast<float>(c.w) - 20.0f * c.scale, 1e-2f);
        EXPECT_NEAR(k[2].y, static_cast<float>(c.h) - 30.0f * c.scale, 1e-2f);
        EXPECT_NEAR(k[2].x - k[0].x, 100.0f * c.scale, 1e-2f);
        UiSystem sys;
        // A point just inside the scaled corner hits and one just outside its left edge misses, so
        // press tests use the same scale as the layout. The root has no graphic and cannot be hit
        // itself.
        EXPECT_EQ(sys.PressTargetAt(w, {k[2].x - 1.0f, k[2].y - 1.0f}), img);
        EXPECT_EQ(sys.PressTargetAt(w, {k[0].x - 1.0f, k[0].y}), nullptr);
    }
}

TEST_F(UiTest, AnElementMovedByCodeKeepsItsOffsetFromItsAnchorAcrossAResize) {
    world.BeginBuild();
    GameObject* root = Root();
    GameObject* corner = El("Corner", root, {1, 1}, {1, 1}, {-20, -30}, {100, 50}, {1, 1});
    world.EndBuild();
    UiElement* e = corner->GetComponent<UiElement>();
    EXPECT_EQ(e->CurrentAnchoredPosition(), (Vec2{-20, -30}));
    // Moving the transform directly changes the offset that layout will keep: (400, 900) - (540,
    // 960) = (-140, -60). After the resize that gives (720 - 140, 1280 - 60) = (580, 1220), not
    // the place first set.
    corner->transform().SetPosition({400, 900, 0});
    EXPECT_EQ(e->CurrentAnchoredPosition(), (Vec2{-140, -60}));
    ui.Layout(world, {720, 1280});
    EXPECT_EQ(XY(corner->transform().position()), (Vec2{580, 1220}));
    EXPECT_EQ(e->CurrentAnchoredPosition(), (Vec2{-140, -60}));
    // Takes effect at once, with no layout call: a zero offset puts the top-right pivot on the
    // screen's corner.
    e->SetAnchoredPosition({0, 0});
    EXPECT_EQ(XY(corner->transform().position()), (Vec2{720, 1280}));
}

TEST_F(UiTest, ElementsAreLaidOutBeforeTheCreateStepsOfTheirComponents) {
    // A component created after the overlay's root already sees its own
    // element in place, so it may move it at create without being undone.
    struct MoveAtCreate : Component {
        // Records the position before moving, so the test can tell apart a layout that came too
        // late (seen is wrong) from one that ran again afterwards (the move is lost).
        Vec3 seen{};
        void OnCreate() override {
            seen = transform().position();
            transform().SetPosition({5, 5, 0});
        }
    };
    world.BeginBuild();
    GameObject* root = Root();
    GameObject* a = El("A", root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 10});
    auto* probe = a->AddComponent<MoveAtCreate>();
    world.EndBuild();
    EXPECT_EQ(XY(probe->seen), (Vec2{270, 480}));
    EXPECT_EQ(XY(a->transform().position()), (Vec2{5, 5}));
}

TEST_F(UiTest, APressGoesToTheTopmostTargetInDrawingOrder) {
    world.BeginBuild();
    Dispatcher();
    GameObject* root = Root();
    // Back covers 100 to 300 both ways and Front 150 to 350. The child, centred on (150, 150),
    // covers 130 to 170 and so lies over both. Later siblings draw over earlier ones, and children
    // over their parents.
    Target("Back", root, {200, 200}, {200, 200});
    GameObject* front = Target("Front", root, {250, 250}, {200, 200});
    Target("Child", front, {0, 0}, {40, 40});  // centred on its parent's bottom-left corner
    world.EndBuild();

    Tap(1, {260, 260});  // overlap of Back and Front
    Tap(1, {120, 120});  // Back alone
    Tap(1, {150, 150});  // the child's square, over both
    Tap(1, {500, 500});  // nothing
    std::vector<std::string> expected = {"down Front 1", "up Front 1", "down Back 1", "up Back 1", "down Child 1", "up Child 1"};
    EXPECT_EQ(log, expected);
}

TEST_F(UiTest, PanelGroupsThatRefusePressesAndNonTargetsLetPressesThrough) {
    world.BeginBuild();
    Dispatcher();
    GameObject* root = Root();
    Target("Below", root, {270, 480}, {300, 300});
    // Has no image, so it is never a target itself; it matters through the group it carries.
    GameObject* panel = El("Panel", root, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    PanelGroup* group = panel->AddComponent<PanelGroup>();
    GameObject* inPanel = Target("InPanel", panel, {270, 480}, {100, 100});
    GameObject* decoration = Target("Decoration", root, {270, 480}, {50, 50});
    decoration->GetComponent<Image>()->pressTarget = false;
    world.EndBuild();

    // InPanel hears this tap although Decoration lies on top, because a graphic that is no press
    // target is passed over.
    Tap(0, {270, 480});
    // Refusing presses takes the panel's whole content out of the search, so the second tap
    // reaches Below. The third shows that opacity plays no part in it: at alpha 0 the panel
    // catches presses again.
    group->receivesPresses = false;
    group->alpha = 0.0f;
    Tap(0, {270, 480});
    group->receivesPresses = true;  // transparent, yet pressable
    Tap(0, {270, 480});
    // An inactive element is not hit either, and the press falls through to Below.
    inPanel->SetActive(false);
    Tap(0, {270, 480});
    std::vector<std::string> expected = {"down InPanel 0", "up InPanel 0", "down Below 0", "up Below 0",
                                         "down InPanel 0", "up InPanel 0", "down Below 0", "up Below 0"};
    EXPECT_EQ(log, expected);
}

TEST_F(UiTest, AFaderThatIsAPressTargetSwallowsEveryPressBelowIt) {
    world.BeginBuild();
    Dispatcher();
    GameObject* root = Root();
    Target("Button", root, {270, 480}, {200, 100});
    // Carries no PressLog, so a press it catches leaves no trace in the log. That is why the count
    // staying at 2 shows the button below heard nothing.
    GameObject* fader = El("Fader", root, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    Image* img = fader->AddComponent<Image>();
    img->color = {0, 0, 0, 0};
    img->pressTarget = false;
    world.EndBuild();
    Tap(0, {270, 480});
    EXPECT_EQ(log.size(), 2u);
    img->pressTarget = true;  // invisible still, but covering
    Tap(0, {270, 480});
    Tap(0, {10, 10});
    EXPECT_EQ(log.size(), 2u);
    EXPECT_EQ(ui.PressTargetAt(world, {270, 480}), img);
}

TEST_F(UiTest, TurnedAndShrunkenElementsAreHitWhereTheyAreDrawn) {
    world.BeginBuild();
    GameObject* root = Root();
    GameObject* diamond = Target("Diamond", root, {270, 480}, {100, 100});
    // Turned by 45 degrees, the square reaches 50 x 1.414, about 70.7, along each axis. A point 65
    // to the side is therefore inside, though outside the unturned square, while (45, 45) is
    // outside, since 45 + 45 = 90 is more than 70.7.
    diamond->transform().SetLocalRotation(Quat::Euler(0, 0, 45));
    GameObject* dot = Target("Dot", root, {100, 100}, {100, 100});
    world.EndBuild();
    Graphic* d = diamond->GetComponent<Image>();
    EXPECT_EQ(ui.PressTargetAt(world, {270, 480}), d);
    EXPECT_EQ(ui.PressTargetAt(world, {270 + 65, 480}), d);        // a tip of the diamond
    EXPECT_EQ(ui.PressTargetAt(world, {270 + 45, 480 + 45}), nullptr);  // the square's corner, off the diamond
    EXPECT_EQ(ui.PressTargetAt(world, {100, 100}), dot->GetComponent<Image>());
    // Scaled to nothing, the element has no area left to hit. No frame runs in between, so the hit
    // test reads the transform as it stands now.
    dot->transform().SetLocalScale({0, 0, 0});
    EXPECT_EQ(ui.PressTargetAt(world, {100, 100}), nullptr);
}

TEST_F(UiTest, APressBubblesToTheNearestReceiverAndItsReleaseGoesWhereThePressWent) {
    world.BeginBuild();
    Dispatcher();
    GameObject* root = Root();
    GameObject* holder = Target("Holder", root, {270, 480}, {300, 300});
    GameObject* icon = El("Icon", holder, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {60, 60});
    // The icon is the topmost target under the finger, but with no receiver on it the press climbs
    // to its parent, Holder.
    icon->AddComponent<Image>();  // no receiver of its own
    Target("Other", root, {100, 900}, {100, 100});
    world.EndBuild();
    platform.Press(3, {270, 480});
    Frame();
    // The release is still sent to Holder, which took the press. Other, now under the finger,
    // hears neither half.
    platform.Move(3, {100, 900});  // slides over another element
    Frame();
    platform.Release(3);
    Frame();
    std::vector<std::string> expected = {"down Holder 3", "up Holder 3"};
    EXPECT_EQ(log, expected);
}

TEST_F(UiTest, EachFingerHasItsOwnPressAndAQuickTapInOneFrameIsAPressThenARelease) {
    world.BeginBuild();
    Dispatcher();
    GameObject* root = Root();
    Target("Left", root, {100, 480}, {100, 100});
    Target("Right", root, {440, 480}, {100, 100});
    world.EndBuild();
    platform.Press(1, {100, 480});
    Frame();
    platform.Press(2, {440, 480});
    Frame();
    platform.Release(1);
    Frame();
    // Three events wait for a single frame: finger 2 lifts, then finger 4 goes down and up. They
    // must arrive in that order, and the quick tap must not be lost just because the finger is
    // already up when the frame runs.
    platform.Release(2);
    platform.Press(4, {100, 480});
    platform.Release(4);
    Frame();
    std::vector<std::string> expected = {"down Left 1", "down Right 2", "up Left 1", "up Right 2", "down Left 4", "up Left 4"};
    EXPECT_EQ(log, expected);
}

TEST_F(UiTest, WithoutAnEventDispatcherTheOverlayIgnoresFingers) {
    world.BeginBuild();
    GameObject* root = Root();
    Target("A", root, {270, 480}, {100, 100});
    world.EndBuild();
    Tap(0, {270, 480});
    EXPECT_TRUE(log.empty());
    // A second build on the live world adds the dispatcher, and the same tap now gives its two
    // entries, which shows that its absence was what silenced the first.
    world.BeginBuild();
    Dispatcher();
    world.EndBuild();
    Tap(0, {270, 480});
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(UiTest, AButtonTapsOnReleaseOverItOnlyWhileInteractable) {
    world.BeginBuild();
    Dispatcher();
    GameObject* root = Root();
    // Lies under the button with a log of its own, so the empty log at the end shows that none of
    // the taps leaked through.
    Target("Below", root, {270, 480}, {300, 300});
    GameObject* b = El("Button", root, {0, 0}, {0, 0}, {270, 480}, {200, 100});
    b->AddComponent<Image>();
    Button* button = b->AddComponent<Button>();
    world.EndBuild();
    testing::TapSpy taps(*button);
    Tap(0, {270, 480});
    EXPECT_EQ(taps.count, 1);
    // Sliding off before lifting cancels the tap.
    platform.Press(0, {270, 480});
    Frame();
    // The button reaches up to y = 530, so 700 is off it.
    platform.Move(0, {270, 700});
    Frame();
    platform.Release(0);
    Frame();
    EXPECT_EQ(taps.count, 1);
    // Not interactable: the press is caught but does nothing, and nothing below hears it.
    button->interactable = false;
    Tap(0, {270, 480});
    EXPECT_EQ(taps.count, 1);
    EXPECT_TRUE(log.empty());
}

// Loads bindings through the real scene loader from JSON text, so that parsing, lookup of the
// target and the call itself are tested together.
class TapBindingTest : public ::testing::Test {
protected:
    // Takes the JSON array of objects and wraps it into a scene. EndBuild runs even when loading
    // fails, so that the build that was begun is always closed.
    bool Load(const std::string& objects, LoadError& err) {
        World* w = &world;
        w->BeginBuild();
        bool ok = loader.LoadText("taps.json", "{\"objects\": " + objects + "}", *w, err);
        w->EndBuild();
        return ok;
    }
    World world;
    SceneLoader loader{"."};
};

TEST_F(TapBindingTest, ATapCallsTheOperationNamedInTheLevelData) {
    LoadError err;
    ASSERT_TRUE(Load(R"([
        {"name": "Target", "id": "t", "components": [{"type": "TapProbe"}]},
        {"name": "Button", "components": [{"type": "UiElement"}, {"type": "Image"},
            {"type": "Button", "onTap": [{"target": "@t", "operation": "Poke"}, {"target": "@t", "operation": "Poke"}]}]}
    ])", err)) << err.ToString();
    Button* b = world.FindObject("Button")->GetComponent<Button>();
    TapProbe* probe = world.FindObject("Target")->GetComponent<TapProbe>();
    // "@t" refers to the object's id, not its name. The two equal bindings are both kept, and one
    // tap runs each, hence two pokes.
    ASSERT_EQ(b->onTap.size(), 2u);
    b->Tap();
    EXPECT_EQ(probe->pokes, 2);
    // A binding whose target is gone does nothing.
    world.Destroy(&probe->gameObject());
    // Destroy takes effect here. From now on probe points at a component that is gone, so the test
    // must not read it again; getting through the next tap without a crash is the whole check.
    world.ProcessDestroys();
    b->Tap();
}

TEST_F(TapBindingTest, AnUnknownBindingIsALoadErrorNamingThePlace) {
    struct Case {
        const char* binding;
        // Where the error must point. Object 1 is the button's object and component 0 its Button,
        // so the path ends at the faulty key inside onTap, or at the entry itself when that is no
        // object.
        const char* path;
        // A piece the message must contain, so that the wording may change around it. For an
        // unknown operation that is one the target does have, TapProbe.Poke.
        const char* words;
    } cases[] = {
        {R"({"target": "@t", "operation": "Explode"})", "/objects/1/components/0/onTap/0/operation", "TapProbe.Poke"},
        {R"({"target": "@nobody", "operation": "Poke"})", "/objects/1/components/0/onTap/0/target", "nobody"},
        {R"({"target": "t", "operation": "Poke"})", "/objects/1/components/0/onTap/0/target", "@id"},
        {R"({"target": "@t"})", "/objects/1/components/0/onTap/0/operation", "operation"},
        {R"({"target": "@t", "operation": "Poke", "when": "now"})", "/objects/1/components/0/onTap/0/when", "unknown"},
        {R"("Poke")", "/objects/1/components/0/onTap/0", "binding"},
    };
    for (const Case& c : cases) {
        World w;
        LoadError err;
        w.BeginBuild();
        bool ok = loader.LoadText("taps.json",
                                  std::string(R"({"objects": [{"name": "Target", "id": "t", "components": [{"type": "TapProbe"}]},
                                      {"name": "B", "components": [{"type": "Button", "onTap": [)") +
                                      c.binding + "]}]}]}",
                                  w, err);
        w.EndBuild();
        EXPECT_FALSE(ok) << c.binding;
        EXPECT_EQ(err.file, "taps.json");
        EXPECT_EQ(err.path, c.path) << c.binding << ": " << err.ToString();
        EXPECT_NE(err.message.find(c.words), std::string::npos) << err.ToString();
        // A failed load leaves nothing behind, not even Target, which was valid and came first.
        EXPECT_EQ(w.ObjectCount(), 0u);
    }
}

TEST(TextTest, SpriteTagsSplitALabelIntoTextAndInlinePictures) {
    struct Case {
        const char* source;
        // What the parser should yield. Tags with no digits, a letter, no closing bracket, a
        // capital S or a number far too large are not errors: they stay in the label as plain
        // text.
        std::vector<std::string> runs;  // "t:text" or "s:N"
    } cases[] = {
        {"50 <sprite=0>", {"t:50 ", "s:0"}},
        {"<sprite=12>x<sprite=3><sprite=4>", {"s:12", "t:x", "s:3", "s:4"}},
        {"LEVEL 7", {"t:LEVEL 7"}},
        {"<sprite=>", {"t:<sprite=>"}},
        {"<sprite=a> <sprite=1", {"t:<sprite=a> <sprite=1"}},
        {"<Sprite=1>", {"t:<Sprite=1>"}},
        {"<sprite=99999999>", {"t:<sprite=99999999>"}},
        {"", {}},
    };
    // Shared by the cases, so ParseRuns must clear it first; otherwise the empty label at the end
    // would still show the runs of the one before.
    std::vector<TextRun> runs;
    for (const Case& c : cases) {
        Text::ParseRuns(c.source, runs);
        std::vector<std::string> got;
        std::string src = c.source;
        // A text run holds a start and a length within the source, not its own characters, so the
        // source must be kept to read it back.
        for (const TextRun& r : runs) got.push_back(r.isSprite ? "s:" + std::to_string(r.sprite) : "t:" + src.substr(r.begin, r.length));
        EXPECT_EQ(got, c.runs) << c.source;
    }
    EXPECT_EQ(Text::PlainText("50 <sprite=0>"), "50 ");
}

TEST(SpriteNameTest, PictureNamesFromLevelDataArePlainRelativePaths) {
    struct Case {
        const char* name;
        bool ok;
    } cases[] = {
        {"ui/coin", true},        {"skins/skin_1", true},  {"a.b-c_d/e", true}, {"", false},
        {"../secret", false},     {"/etc/passwd", false},  {"ui//coin", false}, {"ui/./coin", false},
        {"ui\\coin", false},      {"ui/coin ", false},     {"ui/", false},      {"%s%n", false},
    };
    for (const Case& c : cases) EXPECT_EQ(SpriteHandle::IsValidName(c.name), c.ok) << c.name;
    // Each letter is allowed, so it is the length alone that fails here.
    EXPECT_FALSE(SpriteHandle::IsValidName(std::string(201, 'a')));

    World w;
    SceneLoader loader(".");
    LoadError err;
    w.BeginBuild();
    // The same rule applies when a scene is loaded: a path that climbs out of the folder is a load
    // error, reported at the sprite field.
    EXPECT_FALSE(loader.LoadText("s.json", R"({"objects": [{"components": [{"type": "Image", "sprite": "../../x"}]}]})", w, err));
    w.EndBuild();
    EXPECT_EQ(err.path, "/objects/0/components/0/sprite");
    // Loads into the same world as the failed attempt, which must not have spoiled it for a good
    // scene.
    w.BeginBuild();
    EXPECT_TRUE(loader.LoadText("s.json", R"({"objects": [{"name": "I", "components": [{"type": "Image", "sprite": "ui/coin",
        "fillMethod": "Vertical", "fillAmount": 0.25}]}]})", w, err)) << err.ToString();
    w.EndBuild();
    Image* img = w.FindObject("I")->GetComponent<Image>();
    EXPECT_EQ(img->sprite.name, "ui/coin");
    EXPECT_EQ(img->fillMethod, FillMethod::Vertical);
    EXPECT_FLOAT_EQ(img->fillAmount, 0.25f);
}

TEST_F(UiTest, PanelOpacitiesMultiplyDownTheTree) {
    world.BeginBuild();
    GameObject* root = Root();
    GameObject* panel = El("Panel", root, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    panel->AddComponent<PanelGroup>()->alpha = 0.5f;
    GameObject* inner = El("Inner", panel, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    inner->AddComponent<PanelGroup>()->alpha = 0.5f;
    Image* a = El("A", inner, {0, 0}, {0, 0}, {10, 10}, {10, 10})->AddComponent<Image>();
    a->color.a = 0.8f;
    Text* label = El("Label", root, {0, 0}, {0, 0}, {10, 10}, {10, 10})->AddComponent<Text>();
    world.EndBuild();
    // 0.5 x 0.5 = 0.25 from the two groups. The image's own alpha of 0.8 is not counted in, or
    // this would be 0.2. The label hangs directly under Root, with no group above it, and gets 1.
    EXPECT_FLOAT_EQ(PanelGroup::EffectiveAlpha(a->gameObject()), 0.25f);
    EXPECT_FLOAT_EQ(PanelGroup::EffectiveAlpha(label->gameObject()), 1.0f);
}

}  // namespace
}  // namespace wobble
