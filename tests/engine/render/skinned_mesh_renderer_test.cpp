// The skinned mesh follows its soft body's particles: carried along with the
// body, squashed when the particles squash, with outward unit normals.
#include <gtest/gtest.h>

#include "engine/render/mesh_builder.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/softbody/softbody_actor.h"
#include "engine/softbody/softbody_solver.h"
#include "tests/support/test_support.h"

namespace wobble {
namespace {

// Builds a solver, a body under it and a skin under the body, then leaves the stepping to the
// tests: no frame is run, so the skin changes when a test calls UpdateSkin itself.
class SkinnedTest : public ::testing::Test {
protected:
    void SetUp() override {
        World& w = world;
        w.BeginBuild();
        solverObj = w.CreateObject("solver");
        solver = solverObj->AddComponent<SoftBodySolver>();
        // With no gravity, the particles move just where a test moves them.
        solver->gravity = {0, 0, 0};
        GameObject* body = w.CreateObject("body", &solverObj->transform());
        actor = body->AddComponent<SoftBodyActor>();
        actor->jelly.size = {1, 1, 1};
        actor->jelly.particleSpacing = 0.25f;
        GameObject* skin = w.CreateObject("skin", &body->transform());
        smr = skin->AddComponent<SkinnedMeshRenderer>();
        smr->mesh = mesh_builder::RoundedBox({1, 1, 1}, 0.3f, 3);
        w.EndBuild();
        // Checked after EndBuild, once the jelly settings are in. An empty body would let the
        // particle loop in the squash test pass without moving anything.
        ASSERT_GT(actor->particleCount(), 8);
    }
    // Mean of the deformed vertices, in world space. Call it after UpdateSkin and with a mesh that
    // has vertices, since the sum is divided by their count.
    Vec3 Centre() const {
        const Mesh* m = smr->deformedMesh();
        Vec3 c{};
        for (const Vec3& p : m->positions) c += p;
        return c / static_cast<float>(m->positions.size());
    }
    World world;
    GameObject* solverObj = nullptr;
    SoftBodySolver* solver = nullptr;
    SoftBodyActor* actor = nullptr;
    SkinnedMeshRenderer* smr = nullptr;
};

TEST_F(SkinnedTest, AtRestTheSkinIsTheRestMeshAtTheBody) {
    smr->UpdateSkin();
    ASSERT_TRUE(smr->bound());
    EXPECT_TRUE(smr->DrawsInWorldSpace());
    EXPECT_EQ(smr->DrawMesh(), smr->deformedMesh());
    const Mesh& rest = *smr->mesh;
    const Mesh& skin = *smr->deformedMesh();
    ASSERT_EQ(skin.positions.size(), rest.positions.size());
    // The deformed vertices are already in world space, so the rest positions need the body's
    // position added before the two can be compared.
    Vec3 at = actor->transform().position();
    for (std::size_t i = 0; i < rest.positions.size(); ++i) {
        ASSERT_NEAR((skin.positions[i] - (rest.positions[i] + at)).Magnitude(), 0.0f, 2e-3f) << i;
    }
}

TEST_F(SkinnedTest, MovingTheParticlesCarriesAndSquashesTheSkin) {
    smr->UpdateSkin();
    // Taken before the particles move, so that the second UpdateSkin has to raise it.
    std::uint32_t version = smr->deformedMesh()->version();
    // Slide every particle 2 units right and squash the body to half height.
    Vec3 c = actor->CenterOfMass();
    for (int i = 0; i < actor->particleCount(); ++i) {
        int s = actor->SolverIndex(i);
        Vec3 p = solver->ParticlePosition(s);
        // Heights are scaled about the centre read before the loop: a particle 0.4 above it ends
        // 0.2 above. Asking for the centre again inside the loop would let it drift as particles
        // move.
        solver->SetParticlePosition(s, {p.x + 2.0f, c.y + (p.y - c.y) * 0.5f, p.z});
    }
    smr->UpdateSkin();
    EXPECT_GT(smr->deformedMesh()->version(), version);
    EXPECT_NEAR(Centre().x, c.x + 2.0f, 0.05f);
    Vec3 lo = smr->deformedMesh()->boundsMin(), hi = smr->deformedMesh()->boundsMax();
    // The rest mesh is 1 high, so half height is about 0.5. The limit of 0.75 lies midway and
    // fails a skin that was carried along but not squashed.
    EXPECT_LT(hi.y - lo.y, 0.75f);
    // The slide adds the same 2 units to every x, so the width should stay near 1.
    EXPECT_GT(hi.x - lo.x, 0.9f);
    // Smooth unit normals that point away from the middle.
    const Mesh& m = *smr->deformedMesh();
    Vec3 mid = Centre();
    for (std::size_t i = 0; i < m.positions.size(); ++i) {
        ASSERT_NEAR(m.normals[i].Magnitude(), 1.0f, 1e-3f);
        // The dot product is a fair test of outwardness because the squashed box is still convex
        // around its middle. The middle must come from the moved vertices, not from the rest mesh.
        ASSERT_GT(Vec3::Dot(m.normals[i], m.positions[i] - mid), 0.0f) << i;
    }
}

TEST_F(SkinnedTest, WithoutABodyTheRestMeshIsDrawnAtTheObject) {
    World w;
    auto* lone = w.CreateObject("lone")->AddComponent<SkinnedMeshRenderer>();
    lone->mesh = mesh_builder::Sphere();
    lone->UpdateSkin();
    EXPECT_FALSE(lone->bound());
    EXPECT_FALSE(lone->DrawsInWorldSpace());
    EXPECT_EQ(lone->DrawMesh(), lone->mesh.get());
}

// Bindings are kept and shared between renderers, so they must be told apart
// by everything they were made from: one mesh on two bodies of different
// shape follows each body's own particles.
TEST(SkinBindingTest, OneMeshOnBodiesOfDifferentShapesFollowsEachBodysOwnParticles) {
    World w;
    w.BeginBuild();
    GameObject* solverObj = w.CreateObject("solver");
    solverObj->AddComponent<SoftBodySolver>()->gravity = {0, 0, 0};
    MeshHandle shared = mesh_builder::RoundedBox({1, 1, 1}, 0.3f, 3);
    SkinnedMeshRenderer* skins[2] = {};
    SoftBodyActor* bodies[2] = {};
    // The mesh is a unit box on both bodies. The second body is wider and lower than the mesh, so
    // at equal spacing its particles are laid out differently.
    const Vec3 sizes[2] = {{1, 1, 1}, {1.6f, 0.8f, 1}};
    for (int b = 0; b < 2; ++b) {
        GameObject* o = w.CreateObject("body", &solverObj->transform());
        o->transform().SetPosition({b * 5.0f, 0, 0});
        bodies[b] = o->AddComponent<SoftBodyActor>();
        bodies[b]->jelly.size = sizes[b];
        bodies[b]->jelly.particleSpacing = 0.25f;
        skins[b] = w.CreateObject("skin", &o->transform())->AddComponent<SkinnedMeshRenderer>();
        skins[b]->mesh = shared;
    }
    w.EndBuild();
    // Guards the setup: with unequal particle counts, a binding made for one body does not
    // describe the other.
    ASSERT_NE(bodies[0]->particleCount(), bodies[1]->particleCount());
    for (int b = 0; b < 2; ++b) {
        skins[b]->UpdateSkin();
        ASSERT_TRUE(skins[b]->bound());
        const Mesh& m = *skins[b]->deformedMesh();
        Vec3 at = bodies[b]->transform().position();
        for (std::size_t i = 0; i < m.positions.size(); ++i) {
            // The skin keeps the mesh's own size, whatever the body's. On the second body, at x =
            // 5, a vertex at x = -0.5 is expected at 4.5, not stretched to the body's width of
            // 1.6.
            ASSERT_NEAR((m.positions[i] - (shared->positions[i] + at)).Magnitude(), 0.0f, 2e-3f) << b << ", " << i;
        }
    }
    // A renderer that goes and a new one on the same body: bound at once to
    // what was kept (its deformed mesh too), and skinned afresh.
    const Mesh* left = skins[1]->deformedMesh();
    w.Destroy(&skins[1]->gameObject());
    // Destroy only queues the object. No frame runs here to carry it out, so the queue is emptied
    // by hand before the new renderer is made.
    w.ProcessDestroys();
    auto* again = w.CreateObject("again", &bodies[1]->transform())->AddComponent<SkinnedMeshRenderer>();
    again->mesh = shared;
    again->UpdateSkin();
    ASSERT_TRUE(again->bound());
    // Compares addresses only: the same mesh object must come back, not an equal copy.
    EXPECT_EQ(again->deformedMesh(), left);
    Vec3 at = bodies[1]->transform().position();
    // The matching address says nothing about the contents, so the positions are checked again as
    // well.
    for (std::size_t i = 0; i < shared->positions.size(); ++i) {
        ASSERT_NEAR((again->deformedMesh()->positions[i] - (shared->positions[i] + at)).Magnitude(), 0.0f, 2e-3f) << i;
    }
}

}  // namespace
}  // namespace wobble
