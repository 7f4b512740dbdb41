// FanAirflow: a fan's wind is seen. Fitted to the fan's own volume (each
// level sizes it), streaks rise from its floor along the fan's up axis, stay
// inside the column and are gone by its top; a tilted fan tilts its column.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/transform.h"
#include "engine/physics/box_collider.h"
#include "engine/render/particle_effect.h"
#include "game/level/fan_airflow.h"
#include "game/level/fan_obstacle_controller.h"
#include "tests/game/level/level_element_rig.h"

namespace wobble {
namespace {

class FanAirflowTest : public ::testing::TestWithParam<float> {
protected:
    void Build(Vec3 centre, Vec3 size, float tilt) {
        level.Build();
        World& w = level.world();
        w.BeginBuild();
        fanObject = level.Volume("Fan", kFanAt, size);
        fanObject->transform().SetRotation(Quat::Euler(0, 0, tilt));
        box = fanObject->GetComponent<BoxCollider>();
        box->center = centre;
        auto* fan = fanObject->AddComponent<FanObstacleController>();
        fan->trigger = Ref<Collider>(box);
        GameObject* airflow = level.Child(fanObject, "Airflow");
        effect = airflow->AddComponent<ParticleEffect>();
        effect->shape = ParticleShape::Streak;
        effect->maxParticles = 80;
        flow = airflow->AddComponent<FanAirflow>();
        flow->density = 10.0f;  // 18 streaks a second across this column
        w.EndBuild();
    }
    // A particle's place in the fan's own space.
    Vec3 Local(const Particle& p) const { return fanObject->transform().InverseTransformPoint(p.position); }

    static constexpr Vec3 kFanAt{10, 0, 0};
    testing::LevelRig level;
    GameObject* fanObject = nullptr;
    BoxCollider* box = nullptr;
    ParticleEffect* effect = nullptr;
    FanAirflow* flow = nullptr;
};

TEST_P(FanAirflowTest, StreaksRiseThroughTheFansOwnVolumeAndNoFurther) {
    const Vec3 centre{0, 3.7f, 0}, size{1.8f, 7.0f, 2.0f};
    Build(centre, size, GetParam());
    level.RunSeconds(3.0f);
    ASSERT_TRUE(effect->isEmitting());
    ASSERT_GT(effect->particleCount(), 10);
    EXPECT_LE(effect->particleCount(), effect->maxParticles);
    const Vec3 up = fanObject->transform().up();
    float lowest = 1e9f, highest = -1e9f;
    for (const Particle& p : effect->particles()) {
        const Vec3 q = Local(p);
        EXPECT_LE(std::fabs(q.x - centre.x), 0.5f * size.x + 1e-3f);
        EXPECT_LE(std::fabs(q.z - centre.z), 0.5f * size.z + 1e-3f);
        EXPECT_GE(q.y, centre.y - 0.5f * size.y - 1e-3f);
        EXPECT_LE(q.y, centre.y + 0.5f * size.y + 1e-3f);
        lowest = std::min(lowest, q.y);
        highest = std::max(highest, q.y);
        // Along the wind: the fan's up axis, at the authored speed.
        EXPECT_NEAR(Vec3::Dot(p.velocity, up), flow->speed, 1e-3f);
        EXPECT_NEAR((p.velocity - up * flow->speed).Magnitude(), 0.0f, 1e-3f);
    }
    // The column is filled from its floor to near its top.
    EXPECT_LT(lowest, centre.y - 0.5f * size.y + 1.0f);
    EXPECT_GT(highest, centre.y + 0.5f * size.y - 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Tilts, FanAirflowTest, ::testing::Values(0.0f, 25.0f, -40.0f));

TEST(FanAirflowAloneTest, WithoutAFanVolumeItShowsNothing) {
    testing::LevelRig level;
    level.Build();
    World& w = level.world();
    w.BeginBuild();
    GameObject* o = w.CreateObject("Airflow");
    auto* effect = o->AddComponent<ParticleEffect>();
    o->AddComponent<FanAirflow>();
    w.EndBuild();
    level.RunSeconds(1.0f);
    EXPECT_FALSE(effect->isEmitting());
    EXPECT_EQ(effect->particleCount(), 0);
}

}  // namespace
}  // namespace wobble
