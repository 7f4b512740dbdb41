// The ambiance manager publishes the twelve global parameters: names, order of
// conversion (sRGB decoding for horizon, sky and fog), the negated shift.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/shader_globals.h"
#include "game/render/ambiance_manager.h"
#include "tests/support/test_support.h"

namespace wobble {
namespace {

// Checks how the manager's fields reach the static ShaderGlobals table. Make adds a manager inside
// a build phase, whose end runs create and with it the first publication, and the tests then read
// the globals back by name. The table is not part of a test's world, so SetUp empties it;
// otherwise a value left by one test could satisfy the next. Fields edited later stay local until
// ApplyParams or OnEditorValidate publishes them again.
class AmbianceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ShaderGlobals::Clear();
        testing::WriteScenes(dir, {}, 2);
        t = testing::MakeEngine(dir.path());
    }
    // The author callback runs between AddComponent and EndBuild, so the values it sets are in
    // place when create publishes them. Calling Make twice puts a second manager into the same
    // world, which the duplicate test relies on.
    AmbianceManager* Make(const std::function<void(AmbianceManager&)>& author = nullptr) {
        World& w = t.world();
        w.BeginBuild();
        auto* a = w.CreateObject("Ambiance")->AddComponent<AmbianceManager>();
        if (author) author(*a);
        w.EndBuild();
        return a;
    }
    testing::TempDir dir;
    testing::TestEngine t;
};

TEST_F(AmbianceTest, DefaultsArePublishedAtCreate) {
    Make();
    struct FloatCase {
        const char* name;
        float value;
    };
    const FloatCase floats[] = {
        {"_tarvoAmbiance_horizonLength", 0.0f},         {"_tarvoAmbiance_horizonShift", 0.0f},
        {"_tarvoAmbiance_linearFogStart", 100.0f},      {"_tarvoAmbiance_linearFogDepth", 100.0f},
        {"_tarvoAmbiance_linearFogBlend", 1.0f},        {"_tarvoAmbiance_verticalFogStartHeight", -1.0f},
        {"_tarvoAmbiance_verticalFogDepth", 10.0f},     {"_tarvoAmbiance_verticalFogBlend", 1.0f},
    };
    for (const FloatCase& c : floats) {
        // Two of the floats default to 0, so presence is checked apart from the value.
        EXPECT_TRUE(ShaderGlobals::Has(Shader::PropertyToID(c.name))) << c.name;
        EXPECT_FLOAT_EQ(ShaderGlobals::GetFloat(c.name), c.value) << c.name;
    }
    for (const char* name : {"_tarvoAmbiance_shadowColor", "_tarvoAmbiance_horizonColor", "_tarvoAmbiance_skyColor",
                             "_tarvoAmbiance_fogColor"}) {
        EXPECT_TRUE(ShaderGlobals::Has(Shader::PropertyToID(name))) << name;
        EXPECT_EQ(ShaderGlobals::GetColor(name), (Rgba{0, 0, 0, 0})) << name;
    }
    // Eight floats and four colors make twelve. A parameter published under an extra or misspelled
    // name would raise the count, which is meaningful only because SetUp cleared the table.
    EXPECT_EQ(ShaderGlobals::values().values().size(), 12u);
}

TEST_F(AmbianceTest, SkyHorizonAndFogAreDecodedButShadowIsNot) {
    // Alpha equals the color channels on purpose: if decoding touched alpha too, it would read
    // 0.2140 instead of 0.5.
    const Rgba grey{0.5f, 0.5f, 0.5f, 0.5f};
    Make([&](AmbianceManager& a) {
        a.shadowColor = grey;
        a.horizonColor = grey;
        // One channel for each part of the curve: 1 maps to itself, 0.04 lies below the sRGB
        // threshold of 0.04045 and is divided by 12.92, and 0.2 takes the power segment, ((0.2 +
        // 0.055) / 1.055)^2.4, about 0.0331.
        a.skyColor = {1.0f, 0.04f, 0.2f, 0.3f};
        a.fogColor = grey;
    });
    Rgba h = ShaderGlobals::GetColor("_tarvoAmbiance_horizonColor");
    EXPECT_NEAR(h.r, 0.2140f, 1e-4f);
    EXPECT_NEAR(h.g, 0.2140f, 1e-4f);
    EXPECT_NEAR(h.b, 0.2140f, 1e-4f);
    EXPECT_FLOAT_EQ(h.a, 0.5f);
    EXPECT_EQ(ShaderGlobals::GetColor("_tarvoAmbiance_shadowColor"), grey);
    EXPECT_NEAR(ShaderGlobals::GetColor("_tarvoAmbiance_fogColor").r, 0.2140f, 1e-4f);
    Rgba s = ShaderGlobals::GetColor("_tarvoAmbiance_skyColor");
    EXPECT_FLOAT_EQ(s.r, 1.0f);
    EXPECT_NEAR(s.g, 0.04f / 12.92f, 1e-6f);  // the linear segment of the curve
    EXPECT_NEAR(s.b, 0.0331f, 1e-4f);
    EXPECT_FLOAT_EQ(s.a, 0.3f);
}

TEST_F(AmbianceTest, FieldsReachTheirParametersWithTheShiftNegated) {
    Make([](AmbianceManager& a) {
        // The eight values all differ, so two fields wired to each other's parameters would fail.
        a.horizonLength = 0.3f;
        a.horizonShift = 0.25f;
        a.linearFogStart = 12.0f;
        a.linearFogDepth = 40.0f;
        a.linearFogBlend = 2.0f;
        a.verticalFogStart = -3.0f;
        a.verticalFogDepth = 5.0f;
        a.verticalFogBlend = 4.0f;
    });
    EXPECT_FLOAT_EQ(ShaderGlobals::GetFloat("_tarvoAmbiance_horizonLength"), 0.3f);
    EXPECT_FLOAT_EQ(ShaderGlobals::GetFloat("_tarvoAmbiance_horizonShift"), -0.25f);
    EXPECT_FLOAT_EQ(ShaderGlobals::GetFloat("_tarvoAmbiance_linearFogStart"), 12.0f);
    EXPECT_FLOAT_EQ(ShaderGlobals::GetFloat("_tarvoAmbiance_linearFogDepth"), 40.0f);
    EXPECT_FLOAT_EQ(ShaderGlobals::GetFloat("_tarvoAmbiance_linearFogBlend"), 2.0f);
    EXPECT_FLOAT_EQ(ShaderGlobals::GetFloat("_tarvoAmbiance_verticalFogStartHeight"), -3.0f);
    EXPECT_FLOAT_EQ(ShaderGlobals::GetFloat("_tarvoAmbiance_verticalFogDepth"), 5.0f);
    EXPECT_FLOAT_EQ(ShaderGlobals::GetFloat("_tarvoAmbiance_verticalFogBlend"), 4.0f);
}

TEST_F(AmbianceTest, RunTimeChangesWaitForApplyParams) {
    AmbianceManager* a = Make();
    a->linearFogStart = 7.0f;
    a->horizonShift = -0.5f;
    // Frames alone publish nothing: the global keeps the 100 written at create although the field
    // now holds 7.
    t.Frames(3);
    EXPECT_FLOAT_EQ(ShaderGlobals::GetFloat("_tarvoAmbiance_linearFogStart"), 100.0f);
    a->ApplyParams();
    EXPECT_FLOAT_EQ(ShaderGlobals::GetFloat("_tarvoAmbiance_linearFogStart"), 7.0f);
    EXPECT_FLOAT_EQ(ShaderGlobals::GetFloat("_tarvoAmbiance_horizonShift"), 0.5f);
    a->verticalFogDepth = 3.0f;
    a->OnEditorValidate();
    EXPECT_FLOAT_EQ(ShaderGlobals::GetFloat("_tarvoAmbiance_verticalFogDepth"), 3.0f);
}

TEST_F(AmbianceTest, ASecondManagerIsDestroyedButStillPublishesAtItsCreate) {
    AmbianceManager* first = Make([](AmbianceManager& a) { a.linearFogStart = 20.0f; });
    AmbianceManager* second = Make([](AmbianceManager& a) { a.linearFogStart = 30.0f; });
    // The single-instance rule runs first and only marks the copy's object for
    // destruction; the publication that follows it in create still happens.
    EXPECT_FLOAT_EQ(ShaderGlobals::GetFloat("_tarvoAmbiance_linearFogStart"), 30.0f);
    EXPECT_EQ(AmbianceManager::instance.get(), first);
    // The weak reference is taken before the frame because the raw pointer `second` dangles once
    // the marked object is destroyed.
    Ref<GameObject> copy(&second->gameObject());
    t.Frames(1);
    EXPECT_FALSE(copy);
}

}  // namespace
}  // namespace wobble
