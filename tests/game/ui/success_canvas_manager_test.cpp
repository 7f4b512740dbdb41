// The success screen: the payout, the progress bar towards the next
// unlockable, the buy button, purchases, and progress kept between levels.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/game/ui/overlay_rig.h"

namespace wobble {
namespace {

// The tests' own economy (three unlockables at 150, 300 and 500) unless the
// fields name another list.
std::string Overrides(const std::string& fields) {
    if (fields.find("unlockSprites") != std::string::npos) {
        return R"([{"path": "SuccessPanel", "components": {"SuccessCanvasManager": {)" + fields + "}}}]";
    }
    return testing::OverlayRig::SuccessOverrides(fields);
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

namespace wobble {
namespace {

// The feel of a purchase: the counter runs down to what is left while the
// price flies from it to the unlockable; the buttons fade whole, their icons
// and labels with them; the purchase and the filled bar are heard.
TEST(SuccessFeelTest, APurchaseCountsTheGoldDownAndFadesTheButtonsWhole) {
    testing::OverlayRig rig;
    rig.Write(2, testing::OverlayRig::SuccessOverrides());
    rig.Boot(1, R"({"qm_unlockPercentage": 1.0, "t_Gold_count": 1000})");
    rig.Frames(1);
    rig.WinLevel();
    Button& buy = *rig.At("SuccessPanel/BuyButton").GetComponent<Button>();
    ASSERT_TRUE(buy.interactable);
    // The buy button is labelled with the price.
    EXPECT_EQ(rig.At("SuccessPanel/BuyButton/BuyCostText").GetComponent<Text>()->text, "150");
    Text& count = *rig.gold().resourceCountText;
    ASSERT_EQ(count.text, "1050");
    rig.t.engine->audio().ClearLog();
    rig.Tap(buy.gameObject());
    EXPECT_EQ(rig.gold().GetResource(), 900);  // spent at once
    // On the way down: numbers between the two, falling, never below what is left.
    std::vector<int> shown;
    for (int i = 0; i < 40; ++i) {
        shown.push_back(std::stoi(count.text));
        rig.Frames(1);
    }
    EXPECT_GT(shown.front(), 900);
    EXPECT_LE(shown.front(), 1050);
    EXPECT_EQ(shown.back(), 900);
    for (std::size_t i = 1; i < shown.size(); ++i) EXPECT_LE(shown[i], shown[i - 1]);
    EXPECT_GT(std::count_if(shown.begin(), shown.end(), [](int n) { return n > 900 && n < 1050; }), 5);
    // Everything on the buttons is gone with them, and so is the price's coin.
    rig.Seconds(0.6f);
    for (const char* p : {"SuccessPanel/BuyButton/BuyIcon", "SuccessPanel/BuyButton/BuyCostText",
                          "SuccessPanel/ContinueButton/ContinueIcon", "SuccessPanel/ProgressionGroup/CostText/CostCoin"}) {
        EXPECT_EQ(rig.At(p).GetComponent<Graphic>()->alpha(), 0.0f) << p;
    }
    bool heard = false;
    const AudioSystem& audio = rig.t.engine->audio();
    for (std::size_t i = 0; i < audio.logSize(); ++i) heard = heard || *audio.logEntry(i).name == "purchase";
    EXPECT_TRUE(heard);
}

TEST(SuccessFeelTest, AWinThatFillsTheBarSoundsTheUnlockAndALossSoundsAfterItsHit) {
    testing::OverlayRig rig;
    rig.Write(2, testing::OverlayRig::SuccessOverrides());
    rig.Boot(1, R"({"qm_unlockPercentage": 0.8})");
    rig.Frames(1);
    rig.WinLevel();
    auto times = [&](const std::string& name) {
        const AudioSystem& audio = rig.t.engine->audio();  // the engine of the scene now booted
        std::vector<double> out;
        for (std::size_t i = 0; i < audio.logSize(); ++i) {
            if (*audio.logEntry(i).name == name) out.push_back(audio.logEntry(i).time);
        }
        return out;
    };
    ASSERT_EQ(times("success").size(), 1u);
    ASSERT_EQ(times("unlock").size(), 1u);
    // The payout waits a second, the bar starts after another and fills in 0.75 s.
    EXPECT_NEAR(times("unlock")[0] - times("success")[0], 2.75, 0.1);
    rig.Boot(1);
    rig.Frames(1);
    rig.gm().StartGame();
    rig.Frames(1);
    rig.gm().EndGame(false);
    const double lost = rig.world().time().preciseTime;
    rig.Seconds(1.0f);
    ASSERT_EQ(times("fail").size(), 1u);
    EXPECT_NEAR(times("fail")[0] - lost, rig.canvas().failSoundDelay, 0.05);
}

}  // namespace
}  // namespace wobble
