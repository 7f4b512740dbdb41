// The success screen: the payout, the progress bar towards the next
// unlockable, the buy button, purchases, and progress kept between levels.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/ui/overlay_rig.h"

namespace wobble {
namespace {

std::string Overrides(const std::string& fields) {
    return R"([{"path": "SuccessPanel", "components": {"SuccessCanvasManager": {)" + fields + "}}}]";
}

class SuccessTest : public ::testing::Test {
protected:
    void Start(const std::string& fields, const std::string& settings = "", int scene = 1) {
        rig.Write(3, Overrides(fields));
        rig.Boot(scene, settings);
        rig.Frames(1);
    }
    // The next level, through the continue button.
    void Continue() {
        GameObject& cont = rig.At("SuccessPanel/ContinueButton");
        ASSERT_TRUE(cont.activeInHierarchy());
        rig.Tap(cont);
        rig.Seconds(0.6f);
        rig.Frames(1);
    }
    Button& BuyButton() { return *rig.At("SuccessPanel/BuyButton").GetComponent<Button>(); }
    Button& ContinueButton() { return *rig.At("SuccessPanel/ContinueButton").GetComponent<Button>(); }
    Vec3 Pos(Button& b) { return b.transform().position(); }
    float StoredPercent() { return rig.store().GetFloat(SuccessCanvasManager::unlockPercentageKey, -1.0f); }
    int StoredIndex() { return rig.store().GetInt(SuccessCanvasManager::unlockIndexKey, -1); }

    testing::OverlayRig rig;
};

TEST_F(SuccessTest, QuarterStepsFillTheBarOverFourWinsAndThenOfferTheUnlockable) {
    Start(R"("percentPerFinish": 0.25)");
    const Vec3 continueHome = Pos(ContinueButton());
    EXPECT_EQ(rig.success().percentText->text, "%0");
    const float expected[] = {0.25f, 0.5f, 0.75f};
    const char* shown[] = {"%25", "%50", "%75"};
    for (int win = 0; win < 3; ++win) {
        SCOPED_TRACE(win);
        rig.WinLevel();
        EXPECT_FLOAT_EQ(StoredPercent(), expected[win]);
        EXPECT_EQ(rig.success().percentText->text, shown[win]);
        EXPECT_FLOAT_EQ(rig.success().fillImage->fillAmount, expected[win]);
        // A win that does not fill the bar: continue in the buy button's place.
        EXPECT_FALSE(BuyButton().gameObject().activeSelf());
        EXPECT_TRUE(ContinueButton().gameObject().activeSelf());
        EXPECT_EQ(Pos(ContinueButton()), Pos(BuyButton()));
        EXPECT_EQ(rig.success().earnedText->text, "50 <sprite=0>");
        Continue();
        // The next level reads the stored progress.
        EXPECT_FLOAT_EQ(rig.success().GetUnlockPercentage(), expected[win]);
    }
    rig.WinLevel();
    EXPECT_EQ(StoredPercent(), 1.0f);
    EXPECT_EQ(rig.success().percentText->text, "%100");
    EXPECT_TRUE(BuyButton().gameObject().activeSelf());
    EXPECT_TRUE(ContinueButton().gameObject().activeSelf());
    EXPECT_EQ(Pos(ContinueButton()), continueHome);  // at its own place, next to the buy button
    EXPECT_EQ(rig.success().fillImage->transform().localScale(), (Vec3{1, 1, 1}));  // after its pop
    EXPECT_EQ(rig.gold().GetResource(), 200);
}

TEST_F(SuccessTest, ThePayoutFliesInAsIconsWhileTheEarnedAmountFadesIn) {
    Start(R"("percentPerFinish": 0.25, "iconCount": 4, "resourcePerIcon": 3)", R"({"t_Gold_count": 10})");
    PanelGroup& earned = *rig.success().earnedGroup;
    EXPECT_EQ(earned.alpha, 0.0f);
    rig.gm().StartGame();
    rig.gm().EndGame(true);
    rig.Seconds(0.9f);
    EXPECT_EQ(rig.gold().GetResource(), 10);  // the first second is a pause
    rig.Seconds(1.2f);  // the amount fades in from 2 s on, over 0.5 s
    EXPECT_GT(earned.alpha, 0.0f);
    EXPECT_LT(earned.alpha, 1.0f);
    EXPECT_EQ(rig.success().earnedText->text, "12 <sprite=0>");
    rig.Seconds(0.5f);
    EXPECT_EQ(earned.alpha, 1.0f);
    EXPECT_EQ(rig.gold().GetResource(), 22);  // every icon landed by 2.3 s
    rig.Seconds(0.3f);
    EXPECT_EQ(rig.store().GetInt("t_Gold_count", 0), 22);
}

TEST_F(SuccessTest, WithAFullBarAndTooLittleGoldTheBuyButtonWaitsForASaveThatReportsEnough) {
    Start("", R"({"qm_unlockPercentage": 1.0, "t_Gold_count": 0})");
    rig.WinLevel();
    EXPECT_EQ(rig.gold().GetResource(), 50);
    EXPECT_TRUE(BuyButton().gameObject().activeSelf());
    EXPECT_FALSE(BuyButton().interactable);  // costs 150
    EXPECT_FLOAT_EQ(StoredPercent(), 1.0f);  // a full bar stays full, unbought
    rig.gold().AddResource(100);
    EXPECT_FALSE(BuyButton().interactable);  // not before the counter saves
    rig.Frames(13);
    EXPECT_TRUE(BuyButton().interactable);
    // A tap that cannot pay changes nothing.
    rig.gold().SetResource(10);
    rig.Seconds(0.3f);
    EXPECT_FALSE(BuyButton().interactable);
    rig.success().OnTapBuy();
    EXPECT_EQ(rig.gold().GetResource(), 10);
    EXPECT_EQ(StoredIndex(), -1);
}

TEST_F(SuccessTest, APurchaseHappensOnceAndTakesEffectFromTheNextLevel) {
    Start("", R"({"qm_unlockPercentage": 1.0, "t_Gold_count": 1000})");
    EXPECT_EQ(rig.success().GetUnlockIndex(), 0);
    EXPECT_EQ(rig.success().fillImage->sprite.name, "skins/skin_1");
    EXPECT_EQ(rig.success().costText->text, "150");
    rig.WinLevel();
    ASSERT_TRUE(BuyButton().interactable);
    rig.Tap(BuyButton().gameObject());
    EXPECT_EQ(rig.gold().GetResource(), 1050 - 150);
    EXPECT_EQ(StoredIndex(), 1);
    EXPECT_EQ(StoredPercent(), 0.0f);
    EXPECT_TRUE(rig.success().purchased());
    EXPECT_FALSE(BuyButton().interactable);
    EXPECT_FALSE(ContinueButton().interactable);
    // A second tap, and a later save that reports plenty, buy nothing more.
    rig.Tap(BuyButton().gameObject());
    rig.success().OnTapBuy();
    rig.Seconds(0.3f);
    EXPECT_FALSE(BuyButton().interactable);
    EXPECT_EQ(rig.gold().GetResource(), 900);
    EXPECT_EQ(StoredIndex(), 1);
    // The celebration: the halo shows and turns, the texts fade.
    Image& halo = *rig.success().haloImage;
    EXPECT_EQ(halo.alpha(), 1.0f);
    Quat before = halo.transform().localRotation();
    rig.Frames(10);
    EXPECT_EQ(rig.success().costText->alpha(), 0.0f);
    EXPECT_EQ(rig.success().percentText->alpha(), 0.0f);
    EXPECT_EQ(BuyButton().image()->alpha(), 0.0f);
    EXPECT_LT(std::fabs(Quat::Dot(before, halo.transform().localRotation())), 0.9999f);
    // Still this level's unlockable until the level is left.
    EXPECT_EQ(rig.success().GetUnlockIndex(), 0);
    // Two seconds later the game moves on by itself.
    const int scene = rig.world().activeSceneIndex();
    rig.Seconds(1.2f);
    EXPECT_EQ(rig.world().activeSceneIndex(), scene);
    rig.Seconds(1.0f);
    EXPECT_EQ(rig.world().activeSceneIndex(), scene + 1);
    rig.Frames(1);
    EXPECT_EQ(rig.success().GetUnlockIndex(), 1);
    EXPECT_EQ(rig.success().fillImage->sprite.name, "skins/skin_2");
    EXPECT_EQ(rig.success().fillImage->fillAmount, 0.0f);
    EXPECT_EQ(rig.success().costText->text, "300");
    EXPECT_EQ(rig.success().percentText->text, "%0");
    EXPECT_EQ(rig.gold().GetResource(), 900);
}

TEST_F(SuccessTest, WithEverythingBoughtNothingIsPaidAndContinueShowsAtOnceInTheBuyPlace) {
    Start("", R"({"qm_unlockIndex": 3, "t_Gold_count": 5})");
    EXPECT_EQ(rig.success().progressionGroup->alpha, 0.0f);
    EXPECT_FALSE(rig.success().progressionGroup->receivesPresses);
    EXPECT_EQ(rig.success().activeUnlockableInfo().cost, 0);
    rig.gm().StartGame();
    rig.gm().EndGame(true);
    EXPECT_TRUE(ContinueButton().gameObject().activeSelf());
    EXPECT_EQ(Pos(ContinueButton()), Pos(BuyButton()));
    rig.Seconds(4.0f);
    EXPECT_EQ(rig.gold().GetResource(), 5);
    EXPECT_EQ(rig.success().earnedGroup->alpha, 0.0f);
    EXPECT_FALSE(BuyButton().gameObject().activeSelf());
}

TEST_F(SuccessTest, AStepOfAWholeBarOrMoreFillsItOnTheFirstWin) {
    Start(R"("percentPerFinish": 1.5)");
    rig.WinLevel();
    EXPECT_EQ(StoredPercent(), 1.0f);
    EXPECT_TRUE(BuyButton().gameObject().activeSelf());
}

TEST_F(SuccessTest, StoredProgressOfTheWrongKindOrOutOfRangeReadsAsAFreshStart) {
    struct Case {
        const char* settings;
        int index;
        float percent;
    } cases[] = {
        {R"({"qm_unlockIndex": "two", "qm_unlockPercentage": "half"})", 0, 0.0f},
        {R"({"qm_unlockIndex": 1.5, "qm_unlockPercentage": 1})", 0, 0.0f},
        {R"({"qm_unlockIndex": -4, "qm_unlockPercentage": -0.5})", 0, 0.0f},
        {R"({"qm_unlockIndex": 1, "qm_unlockPercentage": 7.0})", 1, 1.0f},
    };
    for (const Case& c : cases) {
        testing::OverlayRig r;
        r.Write(3, Overrides(""));
        r.Boot(1, c.settings);
        r.Frames(1);
        EXPECT_EQ(r.success().GetUnlockIndex(), c.index) << c.settings;
        EXPECT_EQ(r.success().GetUnlockPercentage(), c.percent) << c.settings;
    }
}

TEST_F(SuccessTest, TheUnlockablesListFromLevelDataIsStrict) {
    rig.Write(3, Overrides(R"("unlockSprites": [{"sprite": "skins/a", "cost": 1, "colour": "red"}])"));
    auto platform = std::make_unique<HeadlessPlatform>();
    Engine engine(std::move(platform), rig.dir.path());
    LoadError err;
    EXPECT_FALSE(engine.LoadData(err));
    EXPECT_NE(err.message.find("colour"), std::string::npos) << err.ToString();
}

}  // namespace
}  // namespace wobble
