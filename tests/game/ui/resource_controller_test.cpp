// Currency counters: loading and the throttled save, every way of changing
// the count, the flying icons, the counter pulse, and bad stored values.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/camera/camera.h"
#include "engine/core/event_list.h"
#include "engine/math/random.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_element.h"
#include "game/ui/resource_controller.h"
#include "game/ui/resource_manager.h"
#include "tests/support/test_support.h"

namespace wobble {
namespace {

// Builds the JSON of one counter: a ResourceController whose icon and text are child objects found
// through "@" references. The references are made from the id argument, so "g" yields gIcon and
// gText; two counters in one level need different ids, or their references would clash.
std::string Counter(const char* name, const char* type, const char* id) {
    std::string n = name;
    std::string i = id;
    return R"({"name": ")" + n + R"(", "components": [{"type": "UiElement", "sizeDelta": [200, 60]},
        {"type": "ResourceController", "resourceType": ")" + type + R"(", "resourceIcon": "@)" + i + R"(Icon",
         "resourceCountText": "@)" + i + R"(Text"}],
      "children": [
        {"name": ")" + n + R"(Icon", "id": ")" + i + R"(Icon", "components": [{"type": "UiElement", "anchoredPosition": [-70, 0],
            "sizeDelta": [50, 50]}, {"type": "Image", "pressTarget": false}]},
        {"name": ")" + n + R"(Text", "id": ")" + i + R"(Text", "components": [{"type": "UiElement", "sizeDelta": [100, 50]},
            {"type": "Text", "pressTarget": false}]}]})";
}

// The order of the counters matters: "Gold" stands before "Gold2", both of the Gold type, and the
// lookup by type is expected to return the earlier one. "Target" lies outside the counters'
// parent, so it can serve as the destination of an animated spend.
std::string Level() {
    return R"([{"name": "Managers", "components": [{"type": "GameManager"}]},
      {"name": "Cam", "components": [{"type": "Camera"}]},
      {"name": "Counters", "components": [
          {"type": "UiElement", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "anchoredPosition": [20, -20],
           "sizeDelta": [240, 140]},
          {"type": "ResourceManager"}],
       "children": [)" +
           Counter("Diamonds", "Diamond", "d") + ", " + Counter("Gold", "Gold", "g") + ", " + Counter("Gold2", "Gold", "g2") +
           R"(]},
      {"name": "Target", "components": [{"type": "UiElement"}]}])";
}

// Boots a level with three counters and records what the first Gold counter reports. Each test
// calls Boot first, with the settings it wants to start from, then changes the count and steps
// frames; the recorded events and the settings store show what was raised and what was saved.
class ResourceTest : public ::testing::Test {
protected:
    // The settings text is the JSON the store starts with; left empty, it stands for a first run.
    // The recorders are attached after the engine has booted, since the counter exists only from
    // then on.
    void Boot(const std::string& settings = "") {
        testing::WriteScenes(dir, {{1, Level()}}, 2);
        t = testing::MakeEngine(dir.path(), settings);
        std::string err;
        // A level that does not boot ends the test here rather than in a null manager.
        if (!t.engine->Boot(1, err)) throw std::runtime_error("the level did not boot: " + err);
        ResourceController& g = gold();
        // Each subscription has its own tag under this fixture: 1 and 2 here, and 3 in the
        // scattered payout test. A further subscriber should take another number.
        g.ResourceChangedEvent.Subscribe(EventKey::Tagged(this, 1), [this](int o, int n) { changes.push_back({o, n}); });
        g.ResourceChangedDelayedEvent.Subscribe(EventKey::Tagged(this, 2), [this](int c) {
            saves.push_back(c);
            saveTimes.push_back(t.world().time().time);
        });
    }
    // Valid only after Boot, and only for a currency the level has: the manager returns null for
    // one without a counter, as the test with Money shows.
    ResourceController& gold() { return *ResourceManager::instance->GetResource(ResourceType::Gold); }
    // Reads the settings store, not its file. The odd fallback tells a key that was never written
    // from a stored 0.
    int Stored() { return t.settings().GetInt("t_Gold_count", -12345); }
    // Turns seconds into frames at 60 a second, rounding up: 0.25 s is 15 frames. The small
    // subtraction keeps a product that lands a hair above a whole number from costing an extra
    // frame.
    void Seconds(float s) { t.Frames(static_cast<int>(std::ceil(s * 60.0f - 1e-3f))); }
    // Flying icons are objects of the world, so comparing this count before and after shows how
    // many took off and whether all were removed.
    std::size_t Objects() { return t.world().ObjectCount(); }

    // Declared before the engine, so it is destroyed after it and the folder outlives the engine
    // that uses it.
    testing::TempDir dir;
    testing::TestEngine t;
    // Old and new count of each change, in the order raised.
    std::vector<std::pair<int, int>> changes;
    // Counts passed by the delayed event; the entry at the same index in saveTimes is the game
    // time it came at.
    std::vector<int> saves;
    std::vector<float> saveTimes;
};

TEST_F(ResourceTest, OnAFirstRunTheCountIsZeroAndIsWrittenSoonAfterTheFirstFrame) {
    Boot();
    EXPECT_EQ(gold().GetResource(), 0);
    EXPECT_EQ(gold().saveKey(), "t_Gold_count");
    EXPECT_EQ(Stored(), -12345);
    EXPECT_TRUE(changes.empty());  // loading raises nothing
    t.Frames(1);
    EXPECT_EQ(Stored(), 0);
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0], 0);
    EXPECT_EQ(t.settings().GetInt("t_Diamond_count", -1), 0);
    EXPECT_EQ(gold().resourceCountText->text, "0");
}

TEST_F(ResourceTest, AStoredCountIsLoadedAndShownWithoutASave) {
    Boot(R"({"t_Gold_count": 1234, "t_Diamond_count": -7})");
    EXPECT_EQ(gold().GetResource(), 1234);
    EXPECT_EQ(gold().resourceCountText->text, "1234");
    EXPECT_EQ(ResourceManager::instance->GetResource(ResourceType::Diamond)->resourceCountText->text, "-7");
    // Half a second, well over the 0.2 s between saves, so a save caused by loading would have
    // shown up by now.
    t.Frames(30);
    EXPECT_TRUE(saves.empty());
}

TEST_F(ResourceTest, AValueOfTheWrongKindUnderTheKeyReadsAsMissing) {
    for (const char* stored : {R"("lots")", "12.5", "[1]", "{}"}) {
        // Every stored value gets its own folder and engine. The fixture's engine stays unbooted
        // here, so the manager found below belongs to this pass.
        testing::TempDir d;
        testing::WriteScenes(d, {{1, Level()}}, 2);
        auto e = testing::MakeEngine(d.path(), std::string(R"({"t_Gold_count": )") + stored + "}");
        std::string err;
        ASSERT_TRUE(e.engine->Boot(1, err)) << err;
        ResourceController& g = *ResourceManager::instance->GetResource(ResourceType::Gold);
        EXPECT_EQ(g.GetResource(), 0) << stored;
        e.Frames(1);
        EXPECT_TRUE(e.settings().HasInt("t_Gold_count")) << stored;
        EXPECT_EQ(e.settings().GetInt("t_Gold_count", -1), 0) << stored;
    }
}

TEST_F(ResourceTest, TwoCountersOfOneCurrencyShareTheKeyAndTheFirstIsTheOneFound) {
    Boot(R"({"t_Gold_count": 40})");
    ResourceController* first = ResourceManager::instance->GetResource(ResourceType::Gold);
    EXPECT_EQ(&first->gameObject(), t.world().FindObject("Gold"));
    ResourceController* second = t.world().FindObject("Gold2")->GetComponent<ResourceController>();
    EXPECT_EQ(second->GetResource(), 40);
    EXPECT_EQ(second->saveKey(), first->saveKey());
    EXPECT_EQ(ResourceManager::instance->GetResource(ResourceType::Money), nullptr);
    EXPECT_EQ(ResourceManager::instance->resourceControllers.size(), 3u);
}

TEST_F(ResourceTest, NegativeAmountsPassThroughTheArithmetic) {
    Boot(R"({"t_Gold_count": 10})");
    gold().ModifyResource(-30);
    EXPECT_EQ(gold().GetResource(), -20);
    gold().AddResource(-5);
    EXPECT_EQ(gold().GetResource(), -25);
    EXPECT_FALSE(gold().SpendResource(-5));  // -25 is below -5
    EXPECT_TRUE(gold().SpendResource(-30));  // but not below -30: "spending" it adds 30
    EXPECT_EQ(gold().GetResource(), 5);
    gold().SetResource(-7);
    EXPECT_EQ(gold().resourceCountText->text, "-7");
    // Five calls but four pairs: the refused spend raises nothing, and each pair starts at the
    // count where the one before ended.
    std::vector<std::pair<int, int>> expected = {{10, -20}, {-20, -25}, {-25, 5}, {5, -7}};
    EXPECT_EQ(changes, expected);
    t.Frames(2);
    EXPECT_EQ(Stored(), -7);
    // Counts wrap as 32-bit integers rather than overflowing.
    gold().SetResource(2147483647);
    gold().ModifyResource(1);
    // Written as a subtraction because 2147483648 does not fit an int, so the lowest value cannot
    // be spelled as one negated int literal.
    EXPECT_EQ(gold().GetResource(), -2147483647 - 1);
}

TEST_F(ResourceTest, SpendingSucceedsDownToZeroAndRefusesToGoBelow) {
    Boot(R"({"t_Gold_count": 5})");
    EXPECT_TRUE(gold().SpendResource(5));
    EXPECT_EQ(gold().GetResource(), 0);
    gold().SetResource(4);
    // Drops the changes made by the setup above, so that the list shows only what the refused
    // spend does.
    changes.clear();
    EXPECT_FALSE(gold().SpendResource(5));
    EXPECT_EQ(gold().GetResource(), 4);
    EXPECT_TRUE(changes.empty());
    // A refused animated spend starts no flight and calls nothing.
    std::size_t before = Objects();
    bool called = false;
    EXPECT_FALSE(gold().SpendResource(5, t.world().FindObject("Target"), [&](GameObject*) { called = true; }));
    Seconds(1.0f);
    EXPECT_FALSE(called);
    EXPECT_EQ(Objects(), before);
}

TEST_F(ResourceTest, EverySetRaisesTheChangeEventEvenWithoutAChange) {
    Boot(R"({"t_Gold_count": 3})");
    gold().SetResource(3);
    gold().ModifyResource(0);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0], (std::pair<int, int>{3, 3}));
}

TEST_F(ResourceTest, AScatteredPayoutCreditsIconByIconAndIsSavedSoonAfterTheLast) {
    Boot(R"({"t_Gold_count": 7})");
    t.Frames(1);
    // A fixed seed makes the random burst of the icons the same on every run.
    t.world().random().Seed(42);
    std::size_t before = Objects();
    std::vector<float> changeTimes;
    gold().ResourceChangedEvent.Subscribe(EventKey::Tagged(this, 3), [&](int, int) { changeTimes.push_back(t.world().time().time); });
    gold().AddScatteredResource(10, {0, 0, 10}, 5);
    EXPECT_EQ(Objects(), before + 10);  // ten flying icons
    EXPECT_TRUE(changes.empty());
    // Long enough for everything: the latest icon homes after 0.6 s and is removed two seconds
    // later, at about 2.6 s.
    Seconds(3.0f);
    ASSERT_EQ(changes.size(), 10u);
    for (std::size_t i = 0; i < changes.size(); ++i) {
        // The credits form a chain from the stored 7: the first is 7 to 12, the tenth 52 to 57.
        EXPECT_EQ(changes[i].first, 7 + 5 * static_cast<int>(i));
        EXPECT_EQ(changes[i].second, 12 + 5 * static_cast<int>(i));
    }
    EXPECT_EQ(gold().GetResource(), 57);
    EXPECT_EQ(Stored(), 57);
    // Each icon lands 0.7 s after its burst of 0.4 to 0.6 s.
    for (float ct : changeTimes) {
        // The payout began after one frame, hence the 1/60. The shortest burst and the flight make
        // 0.4 + 0.7 = 1.1 s, the longest 0.6 + 0.7 = 1.3 s, with 0.05 s of slack on either side.
        EXPECT_GE(ct, 1.0f / 60.0f + 1.1f - 0.05f);
        EXPECT_LE(ct, 1.0f / 60.0f + 1.3f + 0.05f);
    }
    // The final count reached the store within 0.2 s of the last arrival.
    ASSERT_FALSE(saveTimes.empty());
    EXPECT_EQ(saves.back(), 57);
    EXPECT_LE(saveTimes.back() - changeTimes.back(), 0.2f + 1.0f / 60.0f + 1e-4f);
    // The icons are gone two seconds after they started homing.
    EXPECT_EQ(Objects(), before);
}

TEST_F(ResourceTest, APayoutOfNothingDoesNothing) {
    Boot();
    t.Frames(1);
    std::size_t before = Objects();
    gold().AddScatteredResource(0, {0, 0, 10}, 5);
    gold().AddScatteredResource(-3, {0, 0, 10}, 5);
    EXPECT_EQ(Objects(), before);
    Seconds(2.0f);
    EXPECT_TRUE(changes.empty());
}

TEST_F(ResourceTest, AFlyingIconStartsAtTheCamerasProjectionOfTheWorldPoint) {
    Boot();
    t.Frames(1);
    Camera* cam = t.world().FindObject("Cam")->GetComponent<Camera>();
    ASSERT_EQ(gold().mainCam.get(), cam);
    const Vec3 world{1.5f, -0.5f, 8.0f};
    // The projection depends on the screen size given here, so 540 by 960 has to match the screen
    // the test engine runs with.
    const Vec3 expected = cam->WorldToScreenPoint(world, 540, 960);
    Transform& parent = *gold().resourceIcon->transform().parent();
    int kids = parent.childCount();
    gold().AddResource(9, world);
    ASSERT_EQ(parent.childCount(), kids + 1);
    Transform* clone = parent.GetChild(kids);  // the last child, drawn over the icon
    EXPECT_NEAR(clone->position().x, expected.x, 1e-3f);
    EXPECT_NEAR(clone->position().y, expected.y, 1e-3f);
    // The icon is born at zero scale and grows from there, so it is invisible in the instant it is
    // created.
    EXPECT_EQ(clone->localScale(), Vec3{});
    Seconds(0.1f);
    EXPECT_NEAR(clone->localScale().x, 1.5f, 1e-5f);  // popped up
    Seconds(1.0f);
    EXPECT_EQ(gold().GetResource(), 9);
}

TEST_F(ResourceTest, EveryCreditPulsesTheTextGreenToWhiteAndTheIconDownAndBack) {
    Boot();
    t.Frames(1);
    Text& text = *gold().resourceCountText;
    Transform& icon = gold().resourceIcon->transform();
    gold().AddResource(5);
    EXPECT_EQ(text.color, (Rgba{0, 1, 0, 1}));
    EXPECT_EQ(icon.localScale(), (Vec3{1, 1, 1}));
    t.Frames(3);  // 0.05 s
    EXPECT_NEAR(icon.localScale().x, 0.55f, 1e-5f);
    // The swell past full size lasts only part of the pulse, so the scale is sampled after every
    // frame and the largest value kept; a single look at the end would miss it.
    float peak = 0.0f;
    for (int i = 0; i < 14; ++i) {
        t.Frames(1);
        peak = std::fmax(peak, icon.localScale().x);
    }
    EXPECT_GT(peak, 1.0f);  // out-back with overshoot 2 swells past rest
    EXPECT_EQ(icon.localScale(), (Vec3{1, 1, 1}));
    Seconds(0.3f);
    EXPECT_EQ(text.color, Rgba::White());
}

TEST_F(ResourceTest, AnAnimatedSpendFliesToItsTargetAndThenCallsBack) {
    Boot(R"({"t_Gold_count": 100})");
    t.Frames(1);
    GameObject* target = t.world().FindObject("Target");
    // The target is a scene object: the icon flies to its projection on the screen.
    target->transform().SetPosition({2, 1, 10});
    // Worked out before the spend; the comparison below holds because neither the camera nor the
    // target is moved during the flight.
    const Vec3 aim = t.world().FindObject("Cam")->GetComponent<Camera>()->WorldToScreenPoint({2, 1, 10}, 540, 960);
    int calls = 0;
    GameObject* reported = nullptr;
    std::size_t before = Objects();
    ASSERT_TRUE(gold().SpendResource(30, target, [&](GameObject* g) {
        ++calls;
        reported = g;
    }));
    EXPECT_EQ(gold().GetResource(), 70);  // taken at once, before the flight
    EXPECT_EQ(Objects(), before + 1);
    Transform& parent = *gold().resourceIcon->transform().parent();
    // The clone is appended as the last child. The pointer may be used only while the icon exists:
    // it is read at 0.5 s, and by 0.8 s the icon is gone.
    Transform* icon = parent.GetChild(parent.childCount() - 1);
    Seconds(0.5f);
    EXPECT_NEAR(icon->position().x, aim.x, 1e-3f);
    EXPECT_NEAR(icon->position().y, aim.y, 1e-3f);
    EXPECT_EQ(calls, 0);
    // Brings the flight to 0.6 s in all: at 0.5 s the icon has arrived but the callback has not
    // run, and now it has run once.
    Seconds(0.1f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(reported, target);
    Seconds(0.2f);
    EXPECT_EQ(Objects(), before);
    // Without a callback the flight runs and calls nothing.
    ASSERT_TRUE(gold().SpendResource(10, target, nullptr));
    Seconds(1.0f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Objects(), before);
}

TEST_F(ResourceTest, ABurstOfChangesWritesTheStoreAtMostOncePerFifthOfASecond) {
    Boot(R"({"t_Gold_count": 0})");
    const int fileWritesBefore = t.storage->writes;
    const float start = t.world().time().time;
    for (int i = 0; i < 100; ++i) {
        gold().AddResource(1);
        t.Frames(1);
    }
    const float span = t.world().time().time - start;  // 100 frames: 1.67 s
    // Longer than the 0.2 s spacing, so a save still held back after the last change gets its
    // turn.
    Seconds(0.3f);
    EXPECT_EQ(gold().GetResource(), 100);
    EXPECT_EQ(Stored(), 100);  // the last change of the burst is always written
    ASSERT_GE(saves.size(), 2u);
    for (std::size_t i = 1; i < saveTimes.size(); ++i) EXPECT_GT(saveTimes[i] - saveTimes[i - 1], 0.2f) << i;
    // For the 100 frames this is (1.67 + 0.3) / 0.2, about 9.8, rounded up to 10, plus one for the
    // save that may come right at the start: at most 11.
    EXPECT_LE(saves.size(), static_cast<std::size_t>(std::ceil((span + 0.3f) / 0.2f)) + 1);
    // The store reaches its file at most once a second on top of that.
    const int fileWrites = t.storage->writes - fileWritesBefore;
    EXPECT_GE(fileWrites, 1);
    // By the same reckoning, 1.97 s rounds up to 2, plus one: at most 3 file writes.
    EXPECT_LE(fileWrites, static_cast<int>(std::ceil(span + 0.3f)) + 1);
}

TEST_F(ResourceTest, NoSaveIsWrittenWhileTheGameIsFrozen) {
    Boot(R"({"t_Gold_count": 1})");
    gold().AddResource(1);
    t.Frames(1);  // saved: the next save may come 0.2 s of game time later
    ASSERT_EQ(Stored(), 2);
    // At a time scale of zero frames still run but game time stands still, and the spacing of
    // saves is counted in game time.
    t.world().time().timeScale = 0.0f;
    gold().AddResource(3);
    t.Frames(60);
    EXPECT_EQ(Stored(), 2);
    EXPECT_TRUE(gold().savePending());
    t.world().time().timeScale = 1.0f;
    // 15 frames of game time, enough to pass the 0.2 s still owed since the save made before the
    // freeze.
    Seconds(0.25f);
    EXPECT_EQ(Stored(), 5);
}

// Long after the last save a change made while frozen is still not written,
// neither into the store nor through it to its file, until game time moves.
TEST_F(ResourceTest, AChangeWhileFrozenLongAfterTheLastSaveWaitsForGameTime) {
    Boot(R"({"t_Gold_count": 1})");
    gold().AddResource(1);
    // Far past the 0.2 s spacing, so no wait is left over from the last save; what holds back the
    // next change can only be the stopped clock.
    Seconds(1.5f);
    ASSERT_EQ(Stored(), 2);
    ASSERT_FALSE(gold().savePending());
    const std::size_t delayedBefore = saves.size();
    const int fileWritesBefore = t.storage->writes;
    t.world().time().timeScale = 0.0f;
    gold().AddResource(3);
    t.Frames(150);  // two and a half seconds of wall time, none of game time
    EXPECT_EQ(Stored(), 2);
    EXPECT_EQ(saves.size(), delayedBefore);
    EXPECT_EQ(t.storage->writes, fileWritesBefore);
    EXPECT_TRUE(gold().savePending());
    t.world().time().timeScale = 1.0f;
    // One frame is enough here, unlike in the test above, because the spacing had run out before
    // the freeze.
    t.Frames(1);
    EXPECT_EQ(Stored(), 5);
    EXPECT_FALSE(gold().savePending());
}

}  // namespace
}  // namespace wobble
