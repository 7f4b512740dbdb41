// The game's own levels played through the overlay, as a finger would: the
// start press, a drag on the joystick, a won level's payout and progress bar,
// continue to the next level and retry after a loss.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "game/input/input_manager.h"
#include "game/input/joystick_manager.h"
#include "tests/game/ui/overlay_rig.h"

namespace wobble {
namespace {

const std::string kData = std::string(WOBBLE_SOURCE_DIR) + "/data";

class OverlayFlowTest : public ::testing::Test {
protected:
    void Boot(int w = 540, int h = 960) {
        t = testing::MakeEngine(kData, "", w, h);
        std::string err;
        // A level that does not boot ends the test here rather than in a null manager.
        if (!t.engine->Boot(1, err)) throw std::runtime_error("the level did not boot: " + err);
    }
    void Seconds(float s) { t.Frames(static_cast<int>(std::ceil(s * 60.0f - 1e-3f))); }
    GameObject& At(const std::string& path) {
        Transform* tr = t.world().FindObject("Overlay")->transform().Find(path);
        EXPECT_NE(tr, nullptr) << path;
        return tr->gameObject();
    }
    void Tap(GameObject& o) {
        Vec2 c = testing::OverlayRig::Centre(o);
        t.platform->Press(0, c);
        t.Frames(1);
        t.platform->Release(0);
        t.Frames(1);
    }
    GameManager& gm() { return *GameManager::instance; }
    std::string Label() { return CanvasManager::instance->levelText->text; }
    testing::TestEngine t;
};

TEST_F(OverlayFlowTest, StartDragWinContinueAndRetryThroughTheOverlay) {
    Boot();
    Seconds(1.0f);
    EXPECT_EQ(Label(), "LEVEL 1");
    EXPECT_FALSE(gm().isLevelActive);

    // A press anywhere on the main menu starts the level.
    Tap(At("MainMenuPanel/StartArea"));
    EXPECT_TRUE(gm().isLevelActive);
    Seconds(0.8f);

    // A drag on the touch surface: the stick vector points from the press
    // towards the finger with the curve's length at the deflection.
    JoystickManager& js = *JoystickManager::instance;
    ASSERT_TRUE(js.isActive());
    const float w = 540.0f;
    t.platform->Press(1, {270, 250});
    t.Frames(1);
    EXPECT_EQ(js.screenDelta, Vec2{});  // the first continue only places the joystick
    const float pull = 0.6f * js.stickRange;  // screen widths
    t.platform->Move(1, {270 + pull * w, 250});
    t.Frames(1);
    EXPECT_NEAR(js.screenDelta.x, js.inputCurve.Evaluate(0.6f), 1e-4f);
    EXPECT_NEAR(js.screenDelta.y, 0.0f, 1e-5f);
    EXPECT_GT(js.screenDelta.x, 0.0f);
    t.platform->Move(1, {270, 250 - 3 * js.stickRange * w});  // far below: clamped
    t.Frames(1);
    EXPECT_NEAR(js.screenDelta.x, 0.0f, 1e-5f);
    EXPECT_NEAR(js.screenDelta.y, -js.inputCurve.Evaluate(1.0f), 1e-4f);
    t.platform->Release(1);
    t.Frames(1);
    EXPECT_EQ(js.screenDelta, Vec2{});

    // A forced win: the payout, the earned amount and a third of the bar.
    SuccessCanvasManager& success = *SuccessCanvasManager::instance;
    const int perWin = success.iconCount * success.resourcePerIcon;
    gm().EndGame(true);
    EXPECT_FALSE(js.isActive());
    Seconds(4.5f);
    ResourceController& gold = *ResourceManager::instance->GetResource(ResourceType::Gold);
    EXPECT_EQ(gold.GetResource(), perWin);
    EXPECT_EQ(gold.resourceCountText->text, std::to_string(perWin));
    EXPECT_EQ(t.settings().GetInt("t_Gold_count", -1), perWin);
    EXPECT_EQ(success.earnedText->text, std::to_string(perWin) + " <sprite=0>");
    EXPECT_EQ(success.percentText->text, "%" + std::to_string(static_cast<int>(success.percentPerFinish * 100.0f)));

    // Continue covers the screen and opens level 2.
    Tap(At("SuccessPanel/ContinueButton"));
    Seconds(0.6f);
    ASSERT_EQ(t.world().activeSceneIndex(), 2);
    t.Frames(1);
    EXPECT_EQ(Label(), "LEVEL 2");

    // A loss there, and retry: the same level, the same number.
    Seconds(1.0f);
    Tap(At("MainMenuPanel/StartArea"));
    ASSERT_TRUE(gm().isLevelActive);
    gm().EndGame(false);
    Seconds(0.8f);
    Tap(At("FailPanel/RetryButton"));
    Seconds(0.6f);
    EXPECT_EQ(t.world().activeSceneIndex(), 2);
    EXPECT_FALSE(gm().hasEnded());
    t.Frames(1);
    EXPECT_EQ(Label(), "LEVEL 2");
    EXPECT_EQ(ResourceManager::instance->GetResource(ResourceType::Gold)->GetResource(), perWin);
}

// Elements of the success screen that show together never cover each other.
void ExpectApart(GameObject& a, GameObject& b) {
    Vec3 ca[4];
    Vec3 cb[4];
    a.GetComponent<UiElement>()->GetScreenCorners(ca);
    b.GetComponent<UiElement>()->GetScreenCorners(cb);
    bool apartX = ca[2].x <= cb[0].x || cb[2].x <= ca[0].x;
    bool apartY = ca[2].y <= cb[0].y || cb[2].y <= ca[0].y;
    EXPECT_TRUE(apartX || apartY) << a.name << " overlaps " << b.name;
}

TEST_F(OverlayFlowTest, TheSuccessScreensPartsDoNotOverlapOnPortraitScreens) {
    for (Vec2 size : {Vec2{540, 960}, Vec2{720, 1280}, Vec2{1080, 2340}, Vec2{600, 900}}) {
        SCOPED_TRACE(std::to_string(size.x) + "x" + std::to_string(size.y));
        Boot(static_cast<int>(size.x), static_cast<int>(size.y));
        t.Frames(1);
        GameObject& buy = At("SuccessPanel/BuyButton");
        GameObject& cont = At("SuccessPanel/ContinueButton");
        GameObject& earned = At("SuccessPanel/EarnedGroup");
        GameObject& cost = At("SuccessPanel/ProgressionGroup/CostText");
        GameObject& percent = At("SuccessPanel/ProgressionGroup/PercentText");
        GameObject& label = At("LevelLabel");
        GameObject& counter = At("Counters");
        ExpectApart(buy, cont);
        ExpectApart(buy, percent);
        ExpectApart(earned, cost);
        ExpectApart(earned, label);
        ExpectApart(label, counter);
    }
}

TEST_F(OverlayFlowTest, TheLayoutHoldsOnAnotherPortraitScreen) {
    // Twice as wide as the 540 x 960 layout, and relatively taller: the
    // overlay scales by two and the spare height goes between the edges.
    Boot(1080, 2340);
    t.Frames(1);
    const float s = 2.0f;
    Vec3 corners[4];
    At("Counters").GetComponent<UiElement>()->GetScreenCorners(corners);
    EXPECT_NEAR(corners[1].x, 20.0f * s, 1e-3f);
    EXPECT_NEAR(corners[1].y, 2340.0f - 20.0f * s, 1e-3f);
    At("LevelLabel").GetComponent<UiElement>()->GetScreenCorners(corners);
    EXPECT_NEAR((corners[1].x + corners[2].x) * 0.5f, 540.0f, 1e-3f);
    EXPECT_NEAR(corners[1].y, 2340.0f - 110.0f * s, 1e-3f);
    for (const char* full : {"TouchSurface", "ScreenFader", "SuccessPanel/Dim"}) {
        At(full).GetComponent<UiElement>()->GetScreenCorners(corners);
        EXPECT_NEAR(corners[0].x, 0.0f, 1e-3f) << full;
        EXPECT_NEAR(corners[0].y, 0.0f, 1e-3f) << full;
        EXPECT_NEAR(corners[2].x, 1080.0f, 1e-3f) << full;
        EXPECT_NEAR(corners[2].y, 2340.0f, 1e-3f) << full;
    }
    Vec2 cont = testing::OverlayRig::Centre(At("SuccessPanel/ContinueButton"));
    EXPECT_NEAR(cont.x, 540.0f, 1e-3f);
    EXPECT_NEAR(cont.y, 85.0f * s, 1e-3f);
    Vec2 progress = testing::OverlayRig::Centre(At("SuccessPanel/ProgressionGroup"));
    EXPECT_NEAR(progress.x, 540.0f + 125.0f * s, 1e-3f);  // centred, with its authored nudge
    EXPECT_NEAR(progress.y, 1170.0f - 40.0f * s, 1e-3f);
    // The joystick rests at its fractions of the screen, and the press
    // targets are where they are drawn.
    JoystickManager& js = *JoystickManager::instance;
    EXPECT_NEAR(js.cradle->transform().position().x, js.screenRestPosition.x * 1080.0f, 1e-3f);
    EXPECT_NEAR(js.cradle->transform().position().y, js.screenRestPosition.y * 2340.0f, 1e-3f);
    Seconds(1.0f);
    Tap(At("MainMenuPanel/StartArea"));
    EXPECT_TRUE(gm().isLevelActive);
    Seconds(0.8f);
    // The pause button sits top right, where a thumb finds it.
    Vec2 pause = testing::OverlayRig::Centre(At("GamePanel/PauseButton"));
    EXPECT_GT(pause.x, 1080.0f - 150.0f * s);
    EXPECT_GT(pause.y, 2340.0f - 150.0f * s);
    EXPECT_EQ(t.engine->ui().PressTargetAt(t.world(), pause), At("GamePanel/PauseButton").GetComponent<Image>());
}

}  // namespace
}  // namespace wobble
