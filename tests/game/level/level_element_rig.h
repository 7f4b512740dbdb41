// A small level for the level-element tests, on top of the player rig: the
// managers and a still player (no soft body unless asked for), helpers that
// put elements with trigger volumes into the scene, move the player in and
// out of them through the real trigger reports, and run frames by count or
// by seconds of game time.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/camera/camera.h"
#include "engine/camera/virtual_camera.h"
#include "engine/core/world.h"
#include "engine/math/quat.h"
#include "engine/render/particle_effect.h"
#include "game/level/door_controller.h"
#include "game/level/finish_gate_manager.h"
#include "game/level/key_controller.h"
#include "game/level/lever_controller.h"
#include "game/level/player_collision_signaller.h"
#include "tests/game/player/player_test_rig.h"

namespace wobble::testing {

class LevelRig {
public:
    // The player sits at the solver object's origin; with a body it floats (no gravity).
    void Build(bool withBody = false, int health = 100) {
        RigOptions o;
        o.withBody = withBody;
        o.health = health;
        o.position = kAway;
        rig.Build(o);
        if (rig.solver) rig.solver->gravity = {0, 0, 0};
    }

    World& world() { return rig.t.world(); }
    testing::SpyPlatform& platform() { return *rig.t.platform; }

    // An object with a trigger box and a PlayerCollisionSignaller; the caller
    // adds the element after it (its create finds the signaller).
    GameObject* Volume(const std::string& name, Vec3 at, Vec3 size = {2, 2, 2}) {
        GameObject* obj = world().CreateObject(name);
        obj->transform().SetPosition(at);
        BoxCollider* box = obj->AddComponent<BoxCollider>();
        box->size = size;
        box->isTrigger = true;
        obj->AddComponent<PlayerCollisionSignaller>();
        return obj;
    }
    GameObject* Child(GameObject* parent, const std::string& name, Vec3 localPos = {}) {
        GameObject* obj = world().CreateObject(name, &parent->transform());
        obj->transform().SetLocalPosition(localPos);
        return obj;
    }

    // Moves the player (through its solver object); the next physics step reports it.
    void PutPlayer(Vec3 at) { rig.solverObject->transform().SetPosition(at); }
    void PlayerAway() { PutPlayer(kAway); }
    Vec3 PlayerPosition() const { return rig.playerObject->transform().position(); }

    void StartLevel() { rig.gm->StartGame(); }
    int health() const { return rig.player->health; }

    void Frames(int n, float dt = 1.0f / 60.0f) { rig.t.Frames(n, dt); }
    // Runs frames of dt until at least `seconds` more of game time have passed.
    void RunSeconds(float seconds, float dt = 1.0f / 60.0f) {
        double end = world().time().preciseTime + static_cast<double>(seconds) - 1e-6;
        while (world().time().preciseTime < end) rig.t.Frames(1, dt);
    }
    double now() const { return rig.t.engine->world().time().preciseTime; }

    // --- the way out: gate, keys, door, levers (built as one batch, so the
    // authored fields are in place before their create phases run) ---
    FinishGateManager* AddGate(Vec3 at, Vec3 size = {2, 2, 2}) {
        world().BeginBuild();
        GameObject* obj = Volume("Gate", at, size);
        GameObject* lock = Child(obj, "Lock", {0, 1, 0});
        auto* gate = obj->AddComponent<FinishGateManager>();
        gate->lockMesh = lock;
        world().EndBuild();
        return gate;
    }
    KeyController* AddKey(Vec3 at) {
        world().BeginBuild();
        GameObject* obj = Volume("Key", at, {1, 1, 1});
        GameObject* mesh = Child(obj, "KeyMesh", {0, 0.5f, 0});
        auto* collect = Child(obj, "Collect")->AddComponent<ParticleEffect>();
        auto* sparkle = Child(obj, "Sparkle")->AddComponent<ParticleEffect>();
        sparkle->looping = true;
        sparkle->rate = 5.0f;
        auto* key = obj->AddComponent<KeyController>();
        key->keyMesh = mesh;
        key->collectEffect = collect;
        key->sparkleEffect = sparkle;
        world().EndBuild();
        sparkle->Play(true);
        return key;
    }
    // The rendering camera, a game camera at 50 and the door with its camera at 10.
    DoorController* AddDoor(Vec3 doorAt) {
        world().BeginBuild();
        world().CreateObject("MainCamera")->AddComponent<Camera>();
        gameCam = world().CreateObject("GameCam")->AddComponent<VirtualCamera>();
        gameCam->priority = 50;
        GameObject* obj = world().CreateObject("Door");
        GameObject* mesh = Child(obj, "DoorMesh");
        mesh->transform().SetPosition(doorAt);
        doorCam = Child(obj, "DoorCam")->AddComponent<VirtualCamera>();
        doorCam->priority = 10;
        auto* door = obj->AddComponent<DoorController>();
        door->vCam = doorCam;
        door->doorMesh = mesh;
        world().EndBuild();
        return door;
    }
    LeverController* AddLever(Vec3 at) {
        world().BeginBuild();
        GameObject* obj = Volume("Lever", at, {1, 1, 1});
        GameObject* arm = Child(obj, "Arm");
        GameObject* red = Child(obj, "Red");
        GameObject* green = Child(obj, "Green");
        green->SetActive(false);
        auto* effect = Child(obj, "Open")->AddComponent<ParticleEffect>();
        auto* lever = obj->AddComponent<LeverController>();
        lever->leverMesh = arm;
        lever->redLeverMesh = red;
        lever->greenLeverMesh = green;
        lever->openEffect = effect;
        world().EndBuild();
        return lever;
    }

    static constexpr Vec3 kAway{-50, 0, 0};
    PlayerRig rig;
    VirtualCamera* gameCam = nullptr;
    VirtualCamera* doorCam = nullptr;
};

// Angle between two orientations, degrees, 0..180.
inline float AngleBetween(const Quat& a, const Quat& b) {
    float d = std::fabs(Quat::Dot(a.Normalized(), b.Normalized()));
    if (d > 1.0f) d = 1.0f;
    return 2.0f * std::acos(d) * 57.29578f;
}

}  // namespace wobble::testing
