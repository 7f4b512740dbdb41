// The element prefabs under data/prefabs/: every one loads into a level next
// to the managers and the player with its references wired, a short run
// through key, lever and gate plays out on them, and the loader refuses a
// key without a gate, a lever without a door and a door without a joystick.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/camera/virtual_camera.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/render/particle_effect.h"
#include "engine/softbody/softbody_solver.h"
#include "engine/ui/panel_group.h"
#include "game/core/game_manager.h"
#include "game/input/joystick_manager.h"
#include "game/level/base_trap.h"
#include "game/level/door_controller.h"
#include "game/level/fan_obstacle_controller.h"
#include "game/level/finish_gate_manager.h"
#include "game/level/gas_controller.h"
#include "game/level/hammer_controller.h"
#include "game/level/jumper_controller.h"
#include "game/level/key_controller.h"
#include "game/level/lever_controller.h"
#include "game/level/movable_platform.h"
#include "game/level/rotator.h"
#include "game/level/spike_mover.h"
#include "game/level/tutorial_manager.h"
#include "game/player/player_controller.h"
#include "tests/support/test_support.h"

namespace wobble {
namespace {

const std::string kData = std::string(WOBBLE_SOURCE_DIR) + "/data";

// A data folder with the game's prefabs and materials and one scene of `objects`.
void WriteLevel(const testing::TempDir& dir, const std::string& objects) {
    namespace fs = std::filesystem;
    // Copies the game's real files, so the tests run against the shipped prefabs while the scene
    // is their own. The listing is not recursive and copy_file throws on a subfolder or on a file
    // that is already there, so both folders must stay flat and a directory can be filled once.
    for (const char* folder : {"prefabs", "materials"}) {
        fs::create_directories(dir.File(folder));
        for (const auto& entry : fs::directory_iterator(kData + "/" + folder)) {
            fs::copy_file(entry.path(), dir.File(std::string(folder) + "/" + entry.path().filename().string()));
        }
    }
    testing::WriteScenes(dir, {{1, objects}}, 2);  // scene 0 is an empty entry scene
}

// A bare run of entries without the array's brackets. Callers add the brackets and join further
// objects with a comma, so the text must not end in one.
const char* kBase = R"(
    {"prefab": "level_managers", "id": "managers"},
    {"prefab": "overlay", "id": "overlay"},
    {"prefab": "camera_rig", "id": "cameras"},
    {"prefab": "player", "id": "playerRig", "transform": {"position": [0, 0.75, 0]}},
    {"prefab": "level_ground", "transform": {"position": [30, 0, 0], "scale": [4, 1, 1]}})";

// Joined after kBase in the same bracketless form. The playthrough repeats the x positions of the
// key (4), the lever (8) and the gate (16), so moving one here means changing its PutPlayer call
// as well. A second copy of an element that is fetched through Only would fail that lookup.
const char* kElements = R"(
    {"prefab": "element_key", "id": "key1", "transform": {"position": [4, 0.75, 0]}},
    {"prefab": "element_lever", "id": "lever1", "transform": {"position": [8, 0, 0]}},
    {"prefab": "element_door", "id": "door1", "transform": {"position": [12, 0, 0]}},
    {"prefab": "element_finish_gate", "id": "gate", "transform": {"position": [16, 0, 0]}},
    {"prefab": "element_hammer", "transform": {"position": [30, 5, 0]}},
    {"prefab": "element_spikes", "transform": {"position": [34, 0, 0]}},
    {"prefab": "element_gas_vent", "transform": {"position": [38, 0, 0]}},
    {"prefab": "element_fan", "transform": {"position": [42, 0, 0]}},
    {"prefab": "element_jump_pad", "transform": {"position": [46, 0, 0]},
     "overrides": [{"path": "JumpTarget", "transform": {"position": [5, 1, 0]}}]},
    {"prefab": "element_moving_platform", "transform": {"position": [52, 2, 0]}},
    {"prefab": "element_rotator", "transform": {"position": [62, 3, 0]}},
    {"prefab": "element_tutorial"})";

// A wrong count is recorded as a non-fatal failure and the test goes on: with several matches the
// first one is returned, with none a null pointer. Callers that can meet the null case assert on
// the result before using it.
template <class T>
T* Only(World& w) {
    std::vector<T*> found = w.FindComponents<T>(true);
    EXPECT_EQ(found.size(), 1u) << typeid(T).name();
    return found.empty() ? nullptr : found.front();
}

// Boot writes the level, makes the engine and starts scene 1. The tests then reach the elements
// through their static instances or through Only, and move the player with PutPlayer instead of
// steering it.
class ElementPrefabsTest : public ::testing::Test {
protected:
    void Boot() {
        WriteLevel(dir, std::string("[") + kBase + "," + kElements + "]");
        t = testing::MakeEngine(dir.path());
        std::string err;
        // A failed ASSERT in a helper returns from the helper alone, so the tests wrap Boot in
        // ASSERT_NO_FATAL_FAILURE to stop before they touch null instances.
        ASSERT_TRUE(t.engine->Boot(1, err)) << err;
        t.Frames(2);
    }
    // Puts the player's body at `at` (the solver object carries it) and lets physics see it.
    void PutPlayer(Vec3 at) {
        PlayerController& p = *PlayerController::instance;
        Transform& solver = p.solver()->transform();
        // Shifts the solver by the distance the player still has to go, which keeps the offset
        // between the two. From (0, 0.75, 0) to (4, 0.75, 0) the solver moves by (4, 0, 0),
        // wherever it stands itself.
        solver.SetPosition(solver.position() + (at - p.transform().position()));
        t.Frames(3, 0.02f);
    }
    // Declared before the engine, so it is destroyed after it and the data folder outlives the
    // engine that was given its path.
    testing::TempDir dir;
    testing::TestEngine t;
};

TEST_F(ElementPrefabsTest, EveryElementLoadsWired) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    World& w = t.world();
    FinishGateManager* gate = FinishGateManager::instance.get();
    ASSERT_NE(gate, nullptr);
    EXPECT_TRUE(gate->pcs);
    // The level holds one key, and it is already on the gate's list after boot, although the test
    // itself registers nothing. The lock mesh is shown in this state.
    EXPECT_EQ(gate->registeredKeys.size(), 1u);
    ASSERT_TRUE(gate->lockMesh);
    EXPECT_TRUE(gate->lockMesh->activeSelf());
    DoorController* door = DoorController::instance.get();
    ASSERT_NE(door, nullptr);
    EXPECT_TRUE(door->vCam && door->doorMesh);
    EXPECT_EQ(door->vCam->priority, 0);

    KeyController* key = Only<KeyController>(w);
    ASSERT_NE(key, nullptr);
    EXPECT_TRUE(key->pcs && key->keyMesh && key->collectEffect && key->sparkleEffect);
    EXPECT_TRUE(key->sparkleEffect->isEmitting());
    LeverController* lever = Only<LeverController>(w);
    ASSERT_NE(lever, nullptr);
    EXPECT_TRUE(lever->pcs && lever->leverMesh && lever->openEffect);
    // The lever starts out red: of its two meshes the red one is shown and the green one hidden
    // until something pulls it.
    EXPECT_TRUE(lever->redLeverMesh->activeSelf());
    EXPECT_FALSE(lever->greenLeverMesh->activeSelf());

    HammerController* hammer = Only<HammerController>(w);
    ASSERT_NE(hammer, nullptr);
    EXPECT_TRUE(hammer->pcs && hammer->head);
    SpikeMover* spikes = Only<SpikeMover>(w);
    ASSERT_NE(spikes, nullptr);
    ASSERT_TRUE(spikes->spikes);
    EXPECT_NE(spikes->spikes->GetComponent<BaseTrap>(), nullptr);
    EXPECT_NEAR(spikes->spikes->transform().position().y, -0.8f, 1e-5f);  // starts down
    GasController* gas = Only<GasController>(w);
    ASSERT_NE(gas, nullptr);
    EXPECT_TRUE(gas->gasEffect && gas->trigger);
    EXPECT_NE(gas->trigger->GetComponent<BaseTrap>(), nullptr);
    FanObstacleController* fan = Only<FanObstacleController>(w);
    ASSERT_NE(fan, nullptr);
    EXPECT_TRUE(fan->pcs && fan->trigger && fan->fanBlades);
    EXPECT_TRUE(fan->trigger->isTrigger);
    JumperController* pad = Only<JumperController>(w);
    ASSERT_NE(pad, nullptr);
    ASSERT_TRUE(pad->pcs && pad->jumpTarget);
    // The override's position is relative to the pad: 46 + 5 = 51 along x, and 0 + 1 = 1 in
    // height.
    EXPECT_EQ(pad->jumpTarget->transform().position(), (Vec3{51, 1, 0}));
    MovablePlatform* platform = Only<MovablePlatform>(w);
    ASSERT_NE(platform, nullptr);
    EXPECT_TRUE(platform->platform && platform->endPoint);
    EXPECT_GE(w.FindComponents<Rotator>(true).size(), 2u);  // the rotator and the fan's blades
    TutorialManager* tutorial = Only<TutorialManager>(w);
    ASSERT_NE(tutorial, nullptr);
    EXPECT_TRUE(tutorial->handCanvas && tutorial->downCanvas && tutorial->upCanvas && tutorial->downPoint &&
                tutorial->upPoint && tutorial->camPoint && tutorial->keyCam);
    EXPECT_EQ(tutorial->player.get(), &PlayerController::instance->gameObject());
    EXPECT_FLOAT_EQ(tutorial->handCanvas->alpha, 1.0f);

    // The moving parts move: after a second the platform has left its start.
    Vec3 platformStart = platform->platform->transform().position();
    // The test never calls StartGame, so this also shows that the platform travels before the
    // level has begun.
    t.Frames(60);
    EXPECT_GT((platform->platform->transform().position() - platformStart).Magnitude(), 0.1f);
}

// The order of the visits is the point: the gate while it is locked, then the key, the lever, and
// the gate again. The same gate position leaves the level running the first time and ends it the
// second time, and what changed in between is the key.
TEST_F(ElementPrefabsTest, KeyLeverAndGatePlayOutOnThePrefabs) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    GameManager& gm = *GameManager::instance;
    gm.StartGame();
    t.Frames(2);
    FinishGateManager& gate = *FinishGateManager::instance;
    DoorController& door = *DoorController::instance;

    PutPlayer({16, 1, 0});  // the locked gate ignores the player
    EXPECT_TRUE(gm.isLevelActive);
    PutPlayer({4, 0.75f, 0});
    EXPECT_TRUE(gate.canTrigger);
    // Collecting the key takes it off the gate's list, and with the list empty the gate may
    // trigger.
    EXPECT_TRUE(gate.registeredKeys.empty());
    PutPlayer({8, 0.75f, 0});
    // Reaching the lever is enough to open the door. While its shot runs, the door's camera holds
    // priority 100 and the stick is off.
    EXPECT_EQ(door.vCam->priority, 100);
    EXPECT_FALSE(JoystickManager::instance->isActive());
    // At 60 frames a second this is about 2.67 s, just past the 2.5 s for which the door holds the
    // view and the stick. A longer hold in DoorController needs more frames here.
    t.Frames(160);  // the door slides aside and hands control back
    EXPECT_EQ(door.vCam->priority, 0);
    EXPECT_TRUE(JoystickManager::instance->isActive());
    // The door stands at z = 0 in this level, so its full slide of 3.5 is also its final world z.
    EXPECT_NEAR(door.doorMesh->transform().position().z, 3.5f, 1e-4f);
    PutPlayer({16, 1, 0});
    EXPECT_TRUE(gm.hasEnded());
    EXPECT_TRUE(gm.isLevelSuccessful);
}

TEST_F(ElementPrefabsTest, TheHammerHitsThroughTheVolumeOnItsSwingingHead) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    GameManager::instance->StartGame();
    HammerController& hammer = *Only<HammerController>(t.world());
    PlayerController& player = *PlayerController::instance;
    const int health = player.health;
    // The wait is capped at 600 frames, so a hammer that never arms fails at the assertion below
    // instead of hanging the test.
    for (int i = 0; i < 600 && !hammer.canDamage; ++i) t.Frames(1);
    ASSERT_TRUE(hammer.canDamage);
    t.Frames(10);  // part way through the swing
    Transform* head = hammer.head->transform().Find("HammerHead");
    ASSERT_NE(head, nullptr);
    // The position is read right before the move because the head keeps swinging: PutPlayer runs
    // three more frames, and a position taken earlier could already lie behind the head.
    PutPlayer(head->position());
    // Exactly one point is gone although the player spends three frames at the head, and canDamage
    // is down again afterwards.
    EXPECT_EQ(player.health, health - 1);
    EXPECT_FALSE(hammer.canDamage);
}

// The refusal comes from LoadData, before any scene is booted. kBase brings the managers, the
// overlay and the player but neither a gate nor a door, so the element added in a case lacks just
// the partner that its message names.
TEST(ElementPrefabsRefusalTest, ElementsWithoutTheirManagersAreRefused) {
    struct Case {
        std::string objects;
        std::string expected;
    } cases[] = {
        {R"({"prefab": "element_key"})", "KeyController needs a FinishGateManager"},
        {R"({"prefab": "element_lever"})", "LeverController needs a DoorController"},
    };
    for (const Case& c : cases) {
        // A fresh directory for each case, since WriteLevel cannot copy the prefabs twice into the
        // same one.
        testing::TempDir dir;
        WriteLevel(dir, std::string("[") + kBase + "," + c.objects + "]");
        Engine engine(std::make_unique<HeadlessPlatform>(), dir.path());
        LoadError err;
        EXPECT_FALSE(engine.LoadData(err)) << c.expected;
        // Looks for the message as a part of the error text, so whatever else the error reports
        // around it does not matter.
        EXPECT_NE(err.ToString().find(c.expected), std::string::npos) << err.ToString();
    }
    // The door freezes the stick: without the joystick's overlay it is refused.
    testing::TempDir dir;
    // Leaves kBase out, because its overlay would bring the joystick along. The level managers
    // alone do not satisfy the door.
    WriteLevel(dir, R"([{"prefab": "level_managers"}, {"prefab": "element_door"}])");
    Engine engine(std::make_unique<HeadlessPlatform>(), dir.path());
    LoadError err;
    EXPECT_FALSE(engine.LoadData(err));
    EXPECT_NE(err.ToString().find("DoorController needs a JoystickManager"), std::string::npos) << err.ToString();
}

}  // namespace
}  // namespace wobble
