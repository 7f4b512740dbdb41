// The game's own unlockables, from the real level data: twelve skins, each a
// look of its own (a material of its own, worn by the jelly once bought, and a
// picture of its own on the success screen), priced so that forty levels of
// the success screen's payouts buy about all of them, never all too soon.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/render/material.h"
#include "engine/render/shader.h"
#include "game/player/player_controller.h"
#include "game/ui/skin_setter.h"
#include "game/ui/success_canvas_manager.h"
#include "tests/support/test_support.h"

namespace wobble {
namespace {

class UnlockEconomyTest : public ::testing::Test {
protected:
    void SetUp() override {
        t = testing::MakeEngine(std::string(WOBBLE_SOURCE_DIR) + "/data");
        std::string err;
        ASSERT_TRUE(t.engine->Boot(1, err)) << err;
        t.Frames(1);
        success = SuccessCanvasManager::instance.get();
        ASSERT_NE(success, nullptr);
        setter = PlayerController::instance->GetComponent<SkinSetter>();
        ASSERT_NE(setter, nullptr);
    }
    testing::TestEngine t;
    SuccessCanvasManager* success = nullptr;
    SkinSetter* setter = nullptr;
};

TEST_F(UnlockEconomyTest, TwelveSkinsEachWithALookOfItsOwn) {
    const std::vector<SpriteInfo>& offered = success->unlockSprites;
    ASSERT_EQ(offered.size(), 12u);
    // The jelly wears skins[i] once i skins are bought: one material for
    // every purchase, and the default.
    ASSERT_EQ(setter->skins.size(), offered.size() + 1);
    std::set<std::string> pictures, materials;
    std::set<std::tuple<float, float, float, const Texture*>> looks;
    const int tint = Shader::PropertyToID("_tint");
    const int tex = Shader::PropertyToID("_tex");
    for (const SpriteInfo& s : offered) pictures.insert(s.sprite.name);
    for (const Ref<Material>& m : setter->skins) {
        ASSERT_TRUE(m) << "a skin's material is missing";
        materials.insert(m->name);
        const Rgba c = m->GetColor(tint);
        looks.insert({c.r, c.g, c.b, m->GetTexture(tex)});
    }
    EXPECT_EQ(pictures.size(), offered.size()) << "two unlockables share a picture";
    EXPECT_EQ(materials.size(), setter->skins.size()) << "two skins share a material";
    EXPECT_EQ(looks.size(), setter->skins.size()) << "two skins look alike (the same tint and pattern)";
}

TEST_F(UnlockEconomyTest, FortyLevelsOfPayoutsBuyAboutEveryUnlockable) {
    // The success screen's rules, level by level: a win pays, fills the bar
    // by a step, and a full bar is bought as soon as the gold covers it.
    const int pay = success->iconCount * success->resourcePerIcon;
    const float step = success->percentPerFinish;
    ASSERT_GT(pay, 0);
    ASSERT_GT(step, 0.0f);
    const std::vector<SpriteInfo>& offered = success->unlockSprites;
    int gold = 0, total = 0;
    float bar = 0.0f;
    std::size_t bought = 0;
    std::vector<int> boughtAt;
    for (const SpriteInfo& s : offered) total += s.cost;
    for (int level = 1; level <= 40 && bought < offered.size(); ++level) {
        gold += pay;
        if (bar < 0.99f) {
            bar += step;
            if (bar > 0.99f) bar = 1.0f;
        }
        if (bar >= 1.0f && gold >= offered[bought].cost) {
            gold -= offered[bought].cost;
            ++bought;
            bar = 0.0f;
            boughtAt.push_back(level);
        }
    }
    SCOPED_TRACE("bought at levels: " + [&] {
        std::string s;
        for (int l : boughtAt) s += std::to_string(l) + " ";
        return s;
    }());
    // About all of them: every one by the fortieth level, the gold of forty
    // levels nearly all spent, and the last not long before the end.
    EXPECT_EQ(bought, offered.size());
    EXPECT_GE(total, 40 * pay * 9 / 10);
    EXPECT_LE(total, 40 * pay);
    ASSERT_FALSE(boughtAt.empty());
    EXPECT_GE(boughtAt.back(), 34);
    // Prices never fall: a later skin is worth at least an earlier one.
    for (std::size_t i = 1; i < offered.size(); ++i) EXPECT_GE(offered[i].cost, offered[i - 1].cost) << i;
}

}  // namespace
}  // namespace wobble
