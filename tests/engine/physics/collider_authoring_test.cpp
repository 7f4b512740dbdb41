// Colliders and rigid bodies read from level data with their authored fields,
// and join the physics registry when the loaded scene is created.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/scene_io/scene_loader.h"
#include "tests/support/test_support.h"

namespace wobble {
namespace {

TEST(ColliderAuthoringTest, LoadsEveryColliderWithItsFields) {
    testing::TempDir dir;
    PhysicsWorld physics;
    World world;
    // The registry is provided before anything is loaded, so it is already there when the
    // colliders are created and join it.
    world.Provide<PhysicsWorld>(&physics);
    SceneLoader loader(dir.path());
    LoadError err;
    world.BeginBuild();
    // The scene is passed in as text and nothing is written to the temporary directory. The fields
    // mostly differ from one collider to the next, so a value read into the wrong component would
    // show.
    bool ok = loader.LoadText("scenes/t.json", R"({"name": "t", "objects": [
        {"name": "Body", "layer": "Tube", "components": [
            {"type": "Rigidbody", "isKinematic": false},
            {"type": "BoxCollider", "isTrigger": true, "center": [0, 1, 0], "size": [2, 3, 4]},
            {"type": "SphereCollider", "center": [1, 0, 0], "radius": 0.25},
            {"type": "CapsuleCollider", "isTrigger": true, "enabled": false, "radius": 0.3, "height": 1.5, "direction": 0}]}
    ]})", world, err);
    world.EndBuild();
    // Stops the test here on a failed load, since the checks below follow pointers into the loaded
    // object.
    ASSERT_TRUE(ok) << err.ToString();
    GameObject* body = world.FindObject("Body");
    ASSERT_NE(body, nullptr);
    EXPECT_FALSE(body->GetComponent<Rigidbody>()->isKinematic);
    auto* box = body->GetComponent<BoxCollider>();
    EXPECT_TRUE(box->isTrigger);
    EXPECT_EQ(box->center, Vec3(0, 1, 0));
    EXPECT_EQ(box->size, Vec3(2, 3, 4));
    // The layer is named on the object, not on the collider: "Tube" resolves to 17 and the box
    // reports its object's layer.
    EXPECT_EQ(box->layer(), 17);
    auto* sphere = body->GetComponent<SphereCollider>();
    // The sphere's entry leaves isTrigger out, so this checks the default, and that the box's true
    // did not carry over.
    EXPECT_FALSE(sphere->isTrigger);
    EXPECT_EQ(sphere->radius, 0.25f);
    auto* cap = body->GetComponent<CapsuleCollider>();
    EXPECT_FALSE(cap->enabled);
    EXPECT_EQ(cap->direction, 0);
    EXPECT_EQ(cap->height, 1.5f);
    EXPECT_EQ(box->attachedRigidbody(), body->GetComponent<Rigidbody>());
    // All three joined the registry at create and map back.
    for (Collider* c : {static_cast<Collider*>(box), static_cast<Collider*>(sphere), static_cast<Collider*>(cap)}) {
        // The capsule was loaded disabled and still needs an index: being disabled does not keep a
        // collider out of the registry.
        ASSERT_GE(c->physicsIndex(), 0);
        EXPECT_EQ(physics.ColliderAt(c->physicsIndex()), c);
    }
}

}  // namespace
}  // namespace wobble
