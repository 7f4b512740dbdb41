// The game's stock particle effects are prefabs of the level data
// (data/prefabs/effect_*.json): each loads, has the character it is named
// for, and an instance changes its settings as any prefab's, here the seed.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/world.h"
#include "engine/render/particle_effect.h"
#include "engine/scene_io/scene_loader.h"

namespace wobble {
namespace {

const std::string kData = std::string(WOBBLE_SOURCE_DIR) + "/data";

TEST(EffectPrefabsTest, EachStockEffectLoadsWithItsCharacter) {
    SceneLoader loader(kData);
    World w;
    LoadError err;
    w.BeginBuild();
    const char* text = R"({"objects": [
        {"prefab": "effect_confetti", "name": "c", "overrides": [{"components": {"ParticleEffect": {"seed": 11}}}]},
        {"prefab": "effect_damage_puff", "name": "d"},
        {"prefab": "effect_gas", "name": "g"},
        {"prefab": "effect_sparkle", "name": "s", "overrides": [{"components": {"ParticleEffect": {"playOnStart": true}}}]},
        {"prefab": "effect_key_burst", "name": "k"}]})";
    ASSERT_TRUE(loader.LoadText("scenes/effects.json", text, w, err)) << err.ToString();
    w.EndBuild();
    auto fx = [&](const char* n) { return w.FindObject(n)->GetComponent<ParticleEffect>(); };
    EXPECT_EQ(fx("c")->shape, ParticleShape::Square);
    EXPECT_EQ(fx("c")->palette.size(), 6u);
    EXPECT_EQ(fx("c")->burstCount, 140);
    EXPECT_EQ(fx("c")->seed, 11);
    EXPECT_FALSE(fx("d")->looping);
    EXPECT_GT(fx("d")->burstCount, 0);
    EXPECT_TRUE(fx("g")->looping);
    EXPECT_GT(fx("g")->rate, 0.0f);
    EXPECT_TRUE(fx("s")->additive);
    EXPECT_EQ(fx("k")->spreadAngle, 180.0f);
    w.DispatchStart();
    EXPECT_TRUE(fx("s")->isEmitting());  // played on start, as its instance asked
    EXPECT_FALSE(fx("g")->isEmitting());  // the vent plays its gas when it puffs
    fx("c")->Play();
    EXPECT_EQ(fx("c")->particleCount(), 140);
}

}  // namespace
}  // namespace wobble
