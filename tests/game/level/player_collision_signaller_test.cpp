// PlayerCollisionSignaller: which trigger reports count as the player, the
// one-flag stay rules, and ResetTriggers (an exit during the call, a fresh
// enter from the next physics step).
#include <gtest/gtest.h>

#include "engine/physics/sphere_collider.h"
#include "game/level/player_collision_signaller.h"
#include "tests/game/player/player_test_rig.h"

namespace wobble {
namespace {

using testing::PlayerRig;
using testing::RigOptions;

class SignallerTest : public ::testing::Test {
protected:
    void Build(bool playerHasBody = true) {
        RigOptions o;
        o.withBody = false;  // a still player: nothing moves the capsule
        o.withRigidbody = playerHasBody;
        rig.Build(o);
        // A second collider of the player's body, on a child object.
        GameObject* limb = rig.t.world().CreateObject("Limb", &rig.playerObject->transform());
        sphere = limb->AddComponent<SphereCollider>();
        sphere->radius = 0.3f;

        volume = rig.AddBox("Volume", rig.playerObject->transform().position(), {2, 2, 2}, true, false);
        pcs = volume->gameObject().AddComponent<PlayerCollisionSignaller>();
        pcs->PlayerEnterEvent.Subscribe(EventKey::Tagged(this, 1), [this] {
            ++enters;
            flagInEnter = pcs->isPlayerInside;
        });
        pcs->PlayerExitEvent.Subscribe(EventKey::Tagged(this, 2), [this] {
            ++exits;
            flagInExit = pcs->isPlayerInside;
        });
    }
    void Frame() { rig.t.Frames(1, 0.02f); }

    PlayerRig rig;
    SphereCollider* sphere = nullptr;
    BoxCollider* volume = nullptr;
    PlayerCollisionSignaller* pcs = nullptr;
    int enters = 0, exits = 0;
    bool flagInEnter = false, flagInExit = true;
};

TEST_F(SignallerTest, OneStayPerChangeNotPerCollider) {
    Build();
    pcs->OnTriggerEnter(*rig.capsule);
    EXPECT_EQ(enters, 1);
    EXPECT_TRUE(flagInEnter);  // set before the handlers run
    EXPECT_TRUE(pcs->IsPlayerInside());
    pcs->OnTriggerEnter(*sphere);  // a second collider of the body
    EXPECT_EQ(enters, 1);
    // The first exit of any player collider ends the stay, though the capsule still overlaps.
    pcs->OnTriggerExit(*sphere);
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(flagInExit);
    EXPECT_FALSE(pcs->isPlayerInside);
    pcs->OnTriggerExit(*rig.capsule);
    EXPECT_EQ(exits, 1);
    pcs->OnTriggerEnter(*rig.capsule);
    EXPECT_EQ(enters, 2);
    EXPECT_TRUE(pcs->isPlayerInside);
}

TEST_F(SignallerTest, CollidersOfAnythingButThePlayersBodyAreIgnored) {
    Build();
    BoxCollider* otherBody = rig.AddBox("Crate", {0, 0, 0}, {1, 1, 1}, false, true);
    BoxCollider* noBody = rig.AddBox("Rock", {0, 0, 0}, {1, 1, 1}, false, false);
    // A body on the player's parent is not the player's body.
    rig.solverObject->AddComponent<Rigidbody>();
    SphereCollider* onSolver = rig.solverObject->AddComponent<SphereCollider>();
    for (Collider* c : std::initializer_list<Collider*>{otherBody, noBody, onSolver}) {
        pcs->OnTriggerEnter(*c);
        EXPECT_FALSE(pcs->isPlayerInside) << c->gameObject().name;
    }
    // Inside, those colliders leaving ends nothing either.
    pcs->OnTriggerEnter(*rig.capsule);
    for (Collider* c : std::initializer_list<Collider*>{otherBody, noBody, onSolver}) pcs->OnTriggerExit(*c);
    EXPECT_TRUE(pcs->isPlayerInside);
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(exits, 0);
}

TEST_F(SignallerTest, APlayerObjectWithoutARigidBodyIsNeverSeen) {
    Build(false);
    pcs->OnTriggerEnter(*rig.capsule);
    pcs->OnTriggerEnter(*sphere);
    EXPECT_FALSE(pcs->isPlayerInside);
    EXPECT_EQ(enters, 0);
}

TEST_F(SignallerTest, PhysicsReportsTheOverlappingPlayerOnce) {
    Build();
    Frame();
    EXPECT_EQ(enters, 1);  // capsule and limb both overlap: one stay
    EXPECT_TRUE(pcs->isPlayerInside);
    Frame();
    EXPECT_EQ(enters, 1);
    volume->transform().SetPosition({30, 0, 0});
    Frame();
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(pcs->isPlayerInside);
}

TEST_F(SignallerTest, ResetTriggersExitsNowAndEntersAfreshNextStep) {
    Build();
    Frame();
    ASSERT_EQ(enters, 1);
    pcs->ResetTriggers();
    EXPECT_EQ(exits, 1);  // during the call
    EXPECT_FALSE(flagInExit);
    EXPECT_FALSE(pcs->isPlayerInside);
    EXPECT_TRUE(volume->enabled);
    Frame();
    EXPECT_EQ(enters, 2);
    EXPECT_TRUE(pcs->isPlayerInside);
    EXPECT_EQ(exits, 1);
    Frame();
    EXPECT_EQ(enters, 2);
}

TEST_F(SignallerTest, ResetTriggersWithThePlayerOutsideOnlyTogglesTheColliders) {
    Build();
    volume->transform().SetPosition({30, 0, 0});
    // A disabled collider on an active child is toggled and ends enabled; one
    // on an inactive child is left alone.
    GameObject* activeChild = rig.t.world().CreateObject("Part", &volume->transform());
    BoxCollider* disabled = activeChild->AddComponent<BoxCollider>();
    disabled->isTrigger = true;
    disabled->SetEnabled(false);
    GameObject* hiddenChild = rig.t.world().CreateObject("Hidden", &volume->transform());
    BoxCollider* hidden = hiddenChild->AddComponent<BoxCollider>();
    hidden->SetEnabled(false);
    hiddenChild->SetActive(false);
    Frame();
    pcs->ResetTriggers();
    EXPECT_EQ(enters, 0);
    EXPECT_EQ(exits, 0);
    EXPECT_TRUE(volume->enabled);
    EXPECT_TRUE(disabled->enabled);
    EXPECT_FALSE(hidden->enabled);
    // The re-enabled part now reaches the player; with a body on the volume
    // its reports come to the signaller too.
    volume->gameObject().AddComponent<Rigidbody>();
    disabled->center = {-30, 2, 0};
    disabled->size = {2, 2, 2};
    Frame();
    EXPECT_EQ(enters, 1);
}

}  // namespace
}  // namespace wobble
