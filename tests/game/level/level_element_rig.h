// A small level for the level-element tests, on top of the player rig: the
// managers and a still player (no soft body unless asked for), helpers that
// put elements with trigger volumes into the scene, move the player in and
// out of them through the real trigger reports, and run frames by count or
// by seconds of game time.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/world.h"
#include "engine/math/quat.h"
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
    Platform& platform() { return *rig.t.platform; }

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

    static constexpr Vec3 kAway{-50, 0, 0};
    PlayerRig rig;
};

// Angle between two orientations, degrees, 0..180.
inline float AngleBetween(const Quat& a, const Quat& b) {
    float d = std::fabs(Quat::Dot(a.Normalized(), b.Normalized()));
    if (d > 1.0f) d = 1.0f;
    return 2.0f * std::acos(d) * 57.29578f;
}

}  // namespace wobble::testing
