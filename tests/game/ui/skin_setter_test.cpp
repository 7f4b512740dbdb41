// The skin setter: the number of skins bought picks the material of every
// skinned renderer below it, inactive ones included; out of range means skin 0.
#include <gtest/gtest.h>

#include "engine/render/material.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "game/ui/skin_setter.h"
#include "game/render/tarvo_shader_utilities.h"
#include "game/ui/success_canvas_manager.h"
#include "tests/support/test_support.h"

namespace wobble {
namespace {

class SkinSetterTest : public ::testing::TestWithParam<std::pair<int, int>> {
protected:
    void SetUp() override {
        for (int i = 0; i < 3; ++i) skins.push_back(Material::Create(TarvoShaderUtilities::opaqueShader(), "skin" + std::to_string(i)));
        authored = Material::Create(TarvoShaderUtilities::opaqueShader(), "authored");
    }
    void TearDown() override {
        for (Material* m : skins) Material::Destroy(m);
        Material::Destroy(authored);
    }
    // A level whose saved unlock index is `index`, and a character with two
    // renderers, one of them on an inactive object.
    void Build(int index) {
        testing::WriteScenes(dir, {}, 2);
        t = testing::MakeEngine(dir.path(), "{\"qm_unlockIndex\": " + std::to_string(index) + "}");
        World& w = t.world();
        w.BeginBuild();
        // Its create loads the index; the rest of it stays off in this test.
        w.CreateObject("Success")->AddComponent<SuccessCanvasManager>()->enabled = false;
        GameObject* character = w.CreateObject("Character");
        setter = character->AddComponent<SkinSetter>();
        for (Material* m : skins) setter->skins.emplace_back(m);
        GameObject* body = w.CreateObject("Body", &character->transform());
        a = body->AddComponent<SkinnedMeshRenderer>();
        a->sharedMaterial = Ref<Material>(authored);
        GameObject* hidden = w.CreateObject("Hidden", &body->transform());
        hidden->SetActive(false);
        b = hidden->AddComponent<SkinnedMeshRenderer>();
        b->sharedMaterial = Ref<Material>(authored);
        w.EndBuild();
    }
    testing::TempDir dir;
    testing::TestEngine t;
    std::vector<Material*> skins;
    Material* authored = nullptr;
    SkinSetter* setter = nullptr;
    SkinnedMeshRenderer* a = nullptr;
    SkinnedMeshRenderer* b = nullptr;
};

TEST_P(SkinSetterTest, PicksTheSkinOfTheUnlockIndex) {
    auto [index, expected] = GetParam();
    Build(index);
    ASSERT_EQ(SuccessCanvasManager::instance->GetUnlockIndex(), index);
    EXPECT_EQ(setter->smrArray.size(), 2u);
    EXPECT_EQ(a->sharedMaterial.get(), authored);  // nothing before start
    t.Frames(1);
    EXPECT_EQ(a->sharedMaterial.get(), skins[static_cast<std::size_t>(expected)]);
    EXPECT_EQ(b->sharedMaterial.get(), skins[static_cast<std::size_t>(expected)]);
    // Assigned as the material itself, not copied.
    EXPECT_FALSE(a->HasPrivateMaterial());
}

INSTANTIATE_TEST_SUITE_P(Indices, SkinSetterTest,
                         ::testing::Values(std::make_pair(0, 0), std::make_pair(1, 1), std::make_pair(2, 2),
                                           std::make_pair(3, 0), std::make_pair(9, 0)));

}  // namespace
}  // namespace wobble
