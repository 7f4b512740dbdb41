// A piece laid on a skinned mesh: pressed onto the skin's front where it was
// placed, it keeps its height above the skin as the body squashes; past the
// skin's edge it lands on the nearest point; with no skin to lie on it is a
// plain mesh at its object.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/render/surface_piece_renderer.h"
#include "engine/softbody/softbody_actor.h"
#include "engine/softbody/softbody_solver.h"
#include "tests/support/mesh_distance.h"

namespace wobble {
namespace {

class SurfacePieceTest : public ::testing::Test {
protected:
    void SetUp() override {
        w.BeginBuild();
        GameObject* solverObj = w.CreateObject("solver");
        solver = solverObj->AddComponent<SoftBodySolver>();
        solver->gravity = {0, 0, 0};
        GameObject* b = w.CreateObject("body", &solverObj->transform());
        b->transform().SetPosition({3, 2, 0});
        body = b->AddComponent<SoftBodyActor>();
        body->jelly.particleSpacing = 0.25f;
        skinObject = w.CreateObject("skin", &b->transform());
        skin = skinObject->AddComponent<SkinnedMeshRenderer>();
        skin->mesh = mesh_builder::RoundedBox({1, 1, 1}, 0.4f, 4);
        w.EndBuild();
    }
    // A piece placed under the skin's object, facing the camera (-z).
    SurfacePieceRenderer* Piece(Vec3 at, float turn) {
        GameObject* o = w.CreateObject("piece", &skinObject->transform());
        o->transform().SetLocalPosition(at);
        o->transform().SetLocalEulerAngles({0, 0, turn});
        auto* p = o->AddComponent<SurfacePieceRenderer>();
        p->mesh = mesh_builder::Quad({0.5f, 0.12f}, 8);
        p->surface = Ref<SkinnedMeshRenderer>(skin);
        p->lift = 0.01f;
        return p;
    }
    void ExpectOnTheSkin(const SurfacePieceRenderer& p, const char* when) {
        ASSERT_TRUE(p.bound()) << when;
        const Mesh& m = *p.deformedMesh();
        for (std::size_t i = 0; i < m.positions.size(); ++i) {
            float d = testing::SignedDistanceToMesh(m.positions[i], *skin->deformedMesh());
            ASSERT_NEAR(d, p.lift, 0.004f) << when << ", vertex " << i;
            ASSERT_NEAR(m.normals[i].Magnitude(), 1.0f, 1e-3f) << when;
        }
    }
    World w;
    SoftBodySolver* solver = nullptr;
    SoftBodyActor* body = nullptr;
    GameObject* skinObject = nullptr;
    SkinnedMeshRenderer* skin = nullptr;
};

TEST_F(SurfacePieceTest, APieceOnTheFrontKeepsItsHeightAboveTheSkinAsTheBodySquashes) {
    // Off the middle and turned, so it wraps over the rounded corner.
    SurfacePieceRenderer* p = Piece({0.2f, 0.25f, -0.45f}, 30.0f);
    p->UpdatePiece();
    EXPECT_TRUE(p->DrawsInWorldSpace());
    EXPECT_EQ(p->DrawMesh(), p->deformedMesh());
    ExpectOnTheSkin(*p, "at rest");
    // Faces the camera, as placed.
    for (const Vec3& n : p->deformedMesh()->normals) EXPECT_LT(n.z, 0.0f);
    // Squash to half height and slide right.
    Vec3 c = body->CenterOfMass();
    for (int i = 0; i < body->particleCount(); ++i) {
        int k = body->SolverIndex(i);
        Vec3 q = solver->ParticlePosition(k);
        solver->SetParticlePosition(k, {c.x + (q.x - c.x) * 1.4f + 1.0f, c.y + (q.y - c.y) * 0.5f, q.z});
    }
    p->UpdatePiece();
    ExpectOnTheSkin(*p, "squashed");
    EXPECT_GT(p->deformedMesh()->boundsMin().x, 3.0f);
}

TEST_F(SurfacePieceTest, APiecePastTheSkinsEdgeLandsOnItsNearestPoint) {
    // Beside the body: no face of the skin lies along its +z.
    SurfacePieceRenderer* p = Piece({0.9f, 0.0f, -0.3f}, 90.0f);
    p->UpdatePiece();
    ExpectOnTheSkin(*p, "beside");
}

TEST_F(SurfacePieceTest, WithNoSkinToLieOnItIsAPlainMeshAtItsObject) {
    SurfacePieceRenderer* p = Piece({0, 0, -0.5f}, 0.0f);
    p->surface.reset();
    p->UpdatePiece();
    EXPECT_FALSE(p->bound());
    EXPECT_FALSE(p->DrawsInWorldSpace());
    EXPECT_EQ(p->DrawMesh(), p->mesh.get());
    // A skin that is not on a body cannot carry it either.
    World lone;
    auto* bare = lone.CreateObject("bare")->AddComponent<SkinnedMeshRenderer>();
    bare->mesh = mesh_builder::Sphere();
    auto* q = lone.CreateObject("piece", &bare->transform())->AddComponent<SurfacePieceRenderer>();
    q->mesh = mesh_builder::Quad({0.2f, 0.2f}, 2);
    q->surface = Ref<SkinnedMeshRenderer>(bare);
    q->UpdatePiece();
    EXPECT_FALSE(q->bound());
    EXPECT_EQ(q->DrawMesh(), q->mesh.get());
}

}  // namespace
}  // namespace wobble
