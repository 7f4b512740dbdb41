// The player's jelly: a few hundred particles, every one shape-matched, the
// stretching top as group 0 and the legs as group 1, and sane sizes from bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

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
