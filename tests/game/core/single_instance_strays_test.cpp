// Strays of the single-instance managers: a second copy of a manager (a level
// designer's slip: a prefab dropped in twice) destroys itself at create and
// must leave nothing behind: no subscription to the survivor's events, no
// broken survivor (the overlay keeps its event dispatcher), no crash later.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/scene_io/scene_list.h"
#include "engine/ui/event_dispatcher.h"
#include "game/core/entry_scene_handler.h"
#include "game/input/camera_manager.h"
#include "game/input/input_manager.h"
#include "game/input/joystick_manager.h"
#include "game/level/door_controller.h"
#include "game/level/finish_gate_manager.h"
#include "game/player/player_controller.h"
#include "game/render/ambiance_manager.h"
#include "game/core/theme_manager.h"
#include "game/testtools/route_bot.h"
#include "tests/game/testtools/game_levels.h"
#include "tests/game/ui/overlay_rig.h"

namespace wobble {
namespace {

using Json = nlohmann::json;

// One row per manager type: its name in level data, how many live copies the
// world holds, and whether its slot names one of them.
struct ManagerKind {
    const char* type;
    std::function<int(World&)> liveCount;
    std::function<bool(World&)> slotHoldsALiveCopy;
};

template <class T>
ManagerKind Kind(const char* type) {
    return {type, [](World& w) { return static_cast<int>(w.FindComponents<T>(true).size()); },
            [](World& w) {
                T* owner = T::instance.get();
                for (T* c : w.FindComponents<T>(true)) {
                    if (c == owner) return true;
                }
                return false;
            }};
}

const std::vector<ManagerKind>& Managers() {
    static const std::vector<ManagerKind> kinds = {
        Kind<EntrySceneHandler>("EntrySceneHandler"), Kind<GameManager>("GameManager"),
        Kind<InputManager>("InputManager"),           Kind<JoystickManager>("JoystickManager"),
        Kind<CameraManager>("CameraManager"),         Kind<PlayerController>("PlayerController"),
        Kind<DoorController>("DoorController"),       Kind<FinishGateManager>("FinishGateManager"),
        Kind<CanvasManager>("CanvasManager"),         Kind<ResourceManager>("ResourceManager"),
        Kind<SuccessCanvasManager>("SuccessCanvasManager"), Kind<AmbianceManager>("AmbianceManager"),
        Kind<ThemeManager>("ThemeManager"),
    };
    return kinds;
}

// How many callbacks each event list that managers subscribe to holds.
std::vector<std::size_t> SubscriberCounts() {
    std::vector<std::size_t> n;
    if (GameManager* gm = GameManager::instance.get()) {
        for (const EventList<>* e : {&gm->LevelStartedEvent, &gm->LevelEndedEvent, &gm->LevelSuccessEvent,
                                     &gm->LevelFailedEvent, &gm->LevelAboutToChangeEvent}) {
            n.push_back(e->Count());
        }
    }
    if (InputManager* in = InputManager::instance.get()) {
        n.push_back(in->TouchStartEvent.Count());
        n.push_back(in->TouchContinueEvent.Count());
        n.push_back(in->TouchEndEvent.Count());
    }
    if (ResourceManager* rm = ResourceManager::instance.get()) {
        if (ResourceController* gold = rm->GetResource(ResourceType::Gold)) n.push_back(gold->ResourceChangedDelayedEvent.Count());
    }
    return n;
}

int LiveDispatchers(World& w) {
    int n = 0;
    for (EventDispatcher* d : w.FindComponents<EventDispatcher>(true)) {
        if (!d->gameObject().IsDestroyRequestedInHierarchy()) ++n;
    }
    return n;
}

TEST(SingleInstanceStraysTest, ASecondOverlayLeavesOneWorkingOverlayAndNothingSubscribed) {
    // The slots are one per process: the plain scene goes before the doubled one boots.
    std::vector<std::size_t> expected;
    {
        testing::OverlayRig single;
        single.Write(1);
        single.Boot(1);
        single.Frames(1);
        expected = SubscriberCounts();
    }
    ASSERT_FALSE(expected.empty());

    testing::OverlayRig rig;
    rig.Write(1, "[]", R"({"prefab": "overlay", "id": "strayOverlay"})");
    rig.Boot(1);
    rig.Frames(1);
    World& w = rig.world();
    for (const ManagerKind& k : Managers()) {
        if (k.liveCount(w) == 0) continue;
        EXPECT_EQ(k.liveCount(w), 1) << k.type;
        EXPECT_TRUE(k.slotHoldsALiveCopy(w)) << k.type;
    }
    EXPECT_EQ(LiveDispatchers(w), 1);
    EXPECT_EQ(SubscriberCounts(), expected);

    // The survivor works: the start area starts the level, the level's end
    // shows the fail panel, and its retry button reloads the level.
    rig.Seconds(1.0f);
    rig.Tap(rig.At("MainMenuPanel/StartArea"));
    ASSERT_TRUE(rig.gm().isLevelActive);
    rig.Seconds(0.8f);
    EXPECT_TRUE(rig.canvas().panel(CanvasManager::PanelType::Game)->receivesPresses);
    rig.gm().EndGame(false);
    rig.Seconds(0.8f);
    EXPECT_TRUE(rig.canvas().panel(CanvasManager::PanelType::Fail)->receivesPresses);
    rig.Tap(rig.At("FailPanel/RetryButton"));
    rig.Seconds(0.7f);
    EXPECT_EQ(w.activeSceneIndex(), 1);
    EXPECT_FALSE(rig.gm().isLevelActive);
    // The reloaded scene has both overlays again; again one survives and works.
    EXPECT_EQ(LiveDispatchers(w), 1);
    EXPECT_EQ(SubscriberCounts(), expected);
    rig.Seconds(1.0f);
    rig.Tap(rig.At("MainMenuPanel/StartArea"));
    EXPECT_TRUE(rig.gm().isLevelActive);
}

// The names of the manager types in the level data.
std::set<std::string> ManagerTypeNames() {
    std::set<std::string> names;
    for (const ManagerKind& k : Managers()) names.insert(k.type);
    return names;
}

Json ReadJson(const std::string& path) {
    std::ifstream in(path);
    return Json::parse(in);
}

bool HoldsManager(const Json& node, const std::string& dataDir, const std::set<std::string>& managers);

bool TreeHoldsManager(const Json& node, const std::string& dataDir, const std::set<std::string>& managers) {
    if (HoldsManager(node, dataDir, managers)) return true;
    if (node.contains("children")) {
        for (const Json& c : node["children"]) {
            if (TreeHoldsManager(c, dataDir, managers)) return true;
        }
    }
    return false;
}

// A node holds a manager when one of its own components is one, or when it
// places a prefab whose tree holds one.
bool HoldsManager(const Json& node, const std::string& dataDir, const std::set<std::string>& managers) {
    if (node.contains("components")) {
        for (const Json& c : node["components"]) {
            if (c.contains("type") && managers.count(c["type"].get<std::string>()) != 0) return true;
        }
    }
    if (node.contains("prefab")) {
        return TreeHoldsManager(ReadJson(dataDir + "/prefabs/" + node["prefab"].get<std::string>() + ".json"), dataDir,
                                managers);
    }
    return false;
}

// Every node that holds a manager gets a copy of itself as its next sibling.
int DoubleManagers(Json& siblings, const std::string& dataDir, const std::set<std::string>& managers) {
    int doubled = 0;
    Json out = Json::array();
    for (Json& node : siblings) {
        out.push_back(node);
        if (HoldsManager(node, dataDir, managers)) {
            Json copy = node;
            if (copy.contains("id")) copy["id"] = copy["id"].get<std::string>() + "Stray";
            out.push_back(copy);
            ++doubled;
        } else if (node.contains("children")) {
            doubled += DoubleManagers(out.back()["children"], dataDir, managers);
        }
    }
    siblings = out;
    return doubled;
}

// Every scene of the game, with every manager placed twice, still boots with one
// of each, subscribes as the plain scene does, and a level is still won. One
// scene a case, so each runs on its own and none comes near the time limit
// under the sanitizers.
class StraysEveryScene : public ::testing::TestWithParam<int> {};

TEST_P(StraysEveryScene, EveryManagerPlacedTwiceStillBootsOneOfEachAndTheLevelIsWon) {
    const int level = GetParam();
    const std::string source = std::string(WOBBLE_SOURCE_DIR) + "/data";
    testing::TempDir doubledDir;
    std::filesystem::copy(source, doubledDir.path(), std::filesystem::copy_options::recursive);
    SceneList list;
    LoadError err;
    ASSERT_TRUE(LoadSceneList(source, list, err)) << err.ToString();
    ASSERT_LT(level, list.count());
    const std::set<std::string> managers = ManagerTypeNames();
    // Every scene of the list is doubled: booting checks them all.
    for (const SceneEntry& e : list.scenes) {
        Json scene = ReadJson(source + "/" + e.file);
        ASSERT_GT(DoubleManagers(scene["objects"], source, managers), 0) << e.file << " holds no manager";
        std::ofstream(doubledDir.File(e.file)) << scene.dump(1);
    }

    // The slots are one per process: the plain scene goes before the doubled one boots.
    std::vector<std::size_t> expected;
    std::vector<int> expectedLive;
    std::string bootError;
    {
        auto plain = testing::MakeEngine(source);
        ASSERT_TRUE(plain.engine->Boot(level, bootError)) << bootError;
        plain.Frames(1);
        expected = SubscriberCounts();
        for (const ManagerKind& k : Managers()) expectedLive.push_back(k.liveCount(plain.world()));
    }

    auto t = testing::MakeEngine(doubledDir.path());
    ASSERT_TRUE(t.engine->Boot(level, bootError)) << bootError;
    t.Frames(1);
    for (std::size_t i = 0; i < Managers().size(); ++i) {
        const ManagerKind& k = Managers()[i];
        EXPECT_EQ(k.liveCount(t.world()), expectedLive[i]) << k.type;
        if (expectedLive[i] > 0) {
            EXPECT_TRUE(k.slotHoldsALiveCopy(t.world())) << k.type;
        }
    }
    EXPECT_EQ(SubscriberCounts(), expected);
    if (level == 0) return;  // the entry scene has no level to win
    EXPECT_EQ(LiveDispatchers(t.world()), 1);

    RouteBot bot(t.world(), *t.platform);
    for (int frame = 0; frame < 60 * 120 && bot.levelsWon() == 0 && !bot.stuck(); ++frame) {
        bot.Drive();
        t.engine->RunFrame(1.0f / 60.0f);
    }
    EXPECT_EQ(bot.levelsWon(), 1) << (bot.stuck() ? bot.stuckReason() : std::string("not won in two minutes"));
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, StraysEveryScene, ::testing::Range(0, testing::GameSceneCount()));

}  // namespace
}  // namespace wobble
