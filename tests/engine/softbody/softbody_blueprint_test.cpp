// The player's jelly: a few hundred particles, every one shape-matched, the
// stretching top as group 0 and the legs as group 1, a closed outward surface
// that encloses its volume, and sane sizes from bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "engine/softbody/softbody_blueprint.h"

namespace wobble {
namespace {

TEST(SoftBodyBlueprintTest, JellyHasAFewHundredParticlesAllInClusters) {
    SoftBodyBlueprint bp = BuildJellyBody(JellyBodyParams{});
    EXPECT_GE(bp.particleCount(), 200);
    EXPECT_LE(bp.particleCount(), 400);
    std::vector<int> membership(static_cast<std::size_t>(bp.particleCount()), 0);
    for (const ShapeCluster& c : bp.clusters) {
        for (int p : c.particles) ++membership[static_cast<std::size_t>(p)];
    }
    EXPECT_EQ(std::count(membership.begin(), membership.end(), 0), 0);
    EXPECT_GT(bp.clusters.size(), 1u) << "several clusters let it bend";
    Vec3 c{};
    float m = 0.0f;
    for (const BlueprintParticle& p : bp.particles) {
        c += p.restPosition * p.mass;
        m += p.mass;
        EXPECT_LE(std::fabs(p.restPosition.x), 0.5f + 1e-4f);
    }
    EXPECT_NEAR(m, 1.0f, 1e-4f);
    EXPECT_NEAR((c / m).Magnitude(), 0.0f, 1e-4f) << "rest shape centred on its mass centre";
}

TEST(SoftBodyBlueprintTest, GroupZeroIsTheTopAndGroupOneTheLegs) {
    JellyBodyParams p;
    p.size = {1.0f, 1.4f, 0.8f};
    SoftBodyBlueprint bp = BuildJellyBody(p);
    ASSERT_EQ(bp.groups.size(), 2u);
    ASSERT_FALSE(bp.groups[0].particles.empty());
    ASSERT_FALSE(bp.groups[1].particles.empty());
    float lowestTop = 1e30f, highestLeg = -1e30f;
    for (int i : bp.groups[0].particles) lowestTop = std::fmin(lowestTop, bp.particles[static_cast<std::size_t>(i)].restPosition.y);
    for (int i : bp.groups[1].particles) highestLeg = std::fmax(highestLeg, bp.particles[static_cast<std::size_t>(i)].restPosition.y);
    EXPECT_GT(lowestTop, 0.0f);
    EXPECT_LT(highestLeg, 0.0f);
}

TEST(SoftBodyBlueprintTest, TheSurfaceIsClosedAndFacesOut) {
    for (float roundness : {2.0f, 3.0f, 16.0f}) {
        JellyBodyParams p;
        p.roundness = roundness;
        p.size = {1.0f, 1.3f, 0.8f};
        SoftBodyBlueprint bp = BuildJellyBody(p);
        ASSERT_FALSE(bp.surface.empty());
        // Closed: every edge is walked once each way.
        std::map<std::pair<int, int>, int> edges;
        for (const SurfaceFace& f : bp.surface) {
            const int c[4] = {f.a, f.b, f.c, f.d};
            for (int k = 0; k < 4; ++k) {
                int u = c[k], v = c[(k + 1) % 4];
                if (u != v) ++edges[{u, v}];
            }
        }
        for (const auto& [edge, count] : edges) {
            auto back = edges.find({edge.second, edge.first});
            ASSERT_NE(back, edges.end()) << "roundness " << roundness << ": an open edge";
            EXPECT_EQ(back->second, count);
        }
        // Outward: the body is centred on its mass centre, and each face looks away from it.
        for (const SurfaceFace& f : bp.surface) {
            auto at = [&](int i) { return bp.particles[static_cast<std::size_t>(i)].restPosition; };
            Vec3 n = Vec3::Cross(at(f.c) - at(f.a), at(f.d) - at(f.b));
            Vec3 mid = (at(f.a) + at(f.b) + at(f.c) + at(f.d)) * 0.25f;
            EXPECT_GT(Vec3::Dot(n, mid), 0.0f) << "roundness " << roundness;
        }
        EXPECT_GT(bp.RestVolume(), 0.0f);
    }
}

TEST(SoftBodyBlueprintTest, TheRestVolumeIsTheVolumeOfTheLatticeCells) {
    // A boxy body fills its 7 x 7 x 7 lattice: six cells of 0.16 along each side.
    JellyBodyParams box;
    box.roundness = 16.0f;
    SoftBodyBlueprint full = BuildJellyBody(box);
    ASSERT_EQ(full.particleCount(), 343);
    EXPECT_NEAR(full.RestVolume(), std::pow(6 * 0.16f, 3.0f), 1e-4f);
    // The rounded one has lost its corners, not its middle.
    float rounded = BuildJellyBody(JellyBodyParams{}).RestVolume();
    EXPECT_LT(rounded, full.RestVolume() * 0.8f);
    EXPECT_GT(rounded, full.RestVolume() * 0.5f);
    // Moving every particle by the same amount moves nothing in the measure.
    std::vector<Vec3> moved;
    for (const BlueprintParticle& q : full.particles) moved.push_back(q.restPosition + Vec3{250, -40, 7});
    EXPECT_NEAR(EnclosedVolume(full.surface, moved.data(), full.particleCount()), full.RestVolume(), 1e-3f);
    // Faces that name particles the body does not have are left out, not read.
    SoftBodyBlueprint broken = full;
    broken.surface.push_back({0, 1, 2, 100000});
    EXPECT_NEAR(broken.RestVolume(), full.RestVolume(), 1e-6f);
}

TEST(SoftBodyBlueprintTest, BadNumbersStillGiveABoundedBody) {
    JellyBodyParams p;
    p.particleSpacing = 0.0f;
    p.size = {1e6f, -3.0f, std::nanf("")};
    SoftBodyBlueprint bp = BuildJellyBody(p);
    EXPECT_GE(bp.particleCount(), 1);
    EXPECT_LE(bp.particleCount(), 40 * 40 * 40);
    for (const BlueprintParticle& q : bp.particles) EXPECT_TRUE(std::isfinite(q.restPosition.x + q.restPosition.y + q.restPosition.z));
}

}  // namespace
}  // namespace wobble
