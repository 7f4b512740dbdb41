// Shaders by name, materials (defaults, queues, private copies) and their
// level-data forms, property blocks and global parameters.
#include <gtest/gtest.h>

#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/shader.h"
#include "engine/render/shader_globals.h"
#include "engine/render/texture.h"
#include "engine/scene_io/scene_loader.h"
#include "tests/support/test_support.h"

namespace wobble {
namespace {

// Checks that a material gives its own value for a property when one is set and its shader's
// default otherwise, and that this holds across shader swaps, private copies and loading from
// JSON. TestShader registers Test/Lit on its first call, through a function-local static, and
// hands back the same pointer from then on. Lookups of that shader by name, in C++ or in JSON,
// need the first call to have happened. The loading tests write material files to a temporary
// folder, load a one-object scene that names them, and look at either the material or the error
// text.
const Shader* TestShader() {
    static const Shader* s = [] {
        ShaderDesc d;
        d.name = "Test/Lit";
        d.program = "unlit";
        d.properties = {{"_a", PropertyKind::Float, {0.25f, 0, 0, 0}},
                        {"_c", PropertyKind::Color, {1, 0, 0, 1}},
                        {"_t", PropertyKind::Texture, {}}};
        d.renderQueue = 2100;
        return Shader::Register(d);
    }();
    return s;
}

TEST(ShaderTest, NamesFindShadersAndPropertiesGetStableIdentifiers) {
    const Shader* s = TestShader();
    EXPECT_EQ(Shader::Find("Test/Lit"), s);
    EXPECT_EQ(Shader::Find("Test/Nothing"), nullptr);
    int a = Shader::PropertyToID("_a");
    EXPECT_EQ(Shader::PropertyToID("_a"), a);
    // No shader here declares _b, yet it gets an identifier: these belong to names, so having one
    // does not mean that a shader has the property.
    EXPECT_NE(Shader::PropertyToID("_b"), a);
    EXPECT_EQ(Shader::PropertyName(a), "_a");
    EXPECT_TRUE(s->HasProperty(a));
    EXPECT_FALSE(s->HasProperty(Shader::PropertyToID("_b")));
    EXPECT_EQ(s->renderQueue(), 2100);
    EXPECT_NE(Shader::Find("Unlit/Color"), nullptr);
    EXPECT_TRUE(Shader::Find("Unlit/Transparent")->transparent());
}

TEST(MaterialTest, GettersFallBackToTheShadersDefaults) {
    Material* m = Material::Create(TestShader(), "m");
    const int a = Shader::PropertyToID("_a"), c = Shader::PropertyToID("_c"), tex = Shader::PropertyToID("_t");
    EXPECT_FLOAT_EQ(m->GetFloat(a), 0.25f);
    EXPECT_EQ(m->GetColor(c), (Rgba{1, 0, 0, 1}));
    EXPECT_EQ(m->GetTexture(tex), Texture::White());
    EXPECT_FLOAT_EQ(m->GetFloat(Shader::PropertyToID("_undeclared")), 0.0f);
    EXPECT_EQ(m->renderQueue(), 2100);
    m->SetFloat(a, 2.0f);
    m->SetRenderQueue(3000);
    EXPECT_FLOAT_EQ(m->GetFloat(a), 2.0f);
    EXPECT_EQ(m->renderQueue(), 3000);
    // A new shader keeps the values; a reset queue follows the shader.
    m->SetShader(Shader::Find("Unlit/Color"));
    EXPECT_FLOAT_EQ(m->GetFloat(a), 2.0f);
    // Minus one drops the 3000 set above instead of becoming a queue number of its own.
    m->SetRenderQueue(-1);
    EXPECT_EQ(m->renderQueue(), Shader::Find("Unlit/Color")->renderQueue());
    Material::Destroy(m);
}

TEST(MaterialTest, RenderersMakeOnePrivateCopyOnFirstAsk) {
    World w;
    Material* shared = Material::Create(TestShader(), "shared");
    const int a = Shader::PropertyToID("_a");
    GameObject* o = w.CreateObject("o");
    auto* r = o->AddComponent<MeshRenderer>();
    r->sharedMaterial = Ref<Material>(shared);
    EXPECT_FALSE(r->HasPrivateMaterial());
    // Taken while the shared material is already alive, so the extra one counted below is the copy
    // alone, and the count must come back to this value once the renderer is gone.
    std::size_t live = Material::LiveCount();
    Material* copy = r->material();
    EXPECT_NE(copy, shared);
    // The first call put the copy into the renderer's slot, so a second call returns it instead of
    // copying the copy, and sharedMaterial shows it too.
    EXPECT_EQ(r->material(), copy);
    EXPECT_EQ(r->sharedMaterial.get(), copy);
    EXPECT_TRUE(r->HasPrivateMaterial());
    EXPECT_EQ(copy->name, "shared (Instance)");
    EXPECT_EQ(Material::LiveCount(), live + 1);
    copy->SetFloat(a, 9.0f);
    EXPECT_FLOAT_EQ(shared->GetFloat(a), 0.25f);
    // Putting a material in the slot uses it as it is.
    r->SetMaterial(shared);
    EXPECT_EQ(r->sharedMaterial.get(), shared);
    EXPECT_FALSE(r->HasPrivateMaterial());
    Ref<Material> copyRef(copy);
    // The copy dies with its renderer at the latest.
    w.Destroy(o);
    w.ProcessDestroys();
    EXPECT_FALSE(copyRef);
    EXPECT_EQ(Material::LiveCount(), live);
    Material::Destroy(shared);
}

TEST(MaterialTest, PropertyBlocksAreCopiedIntoTheRenderer) {
    World w;
    auto* r = w.CreateObject("o")->AddComponent<MeshRenderer>();
    MaterialPropertyBlock b;
    const int id = Shader::PropertyToID("_a");
    b.SetFloat(id, 3.0f);
    r->SetPropertyBlock(b);
    b.SetFloat(id, 4.0f);
    EXPECT_FLOAT_EQ(r->propertyBlock().GetFloat(id), 3.0f);
    MaterialPropertyBlock out;
    r->GetPropertyBlock(out);
    EXPECT_FLOAT_EQ(out.GetFloat(id), 3.0f);
}

TEST(ShaderGlobalsTest, ValuesStayUntilSetAgain) {
    // Global parameters are static state that outlives a test. Clearing first drops what an
    // earlier test may have set, and clearing last leaves nothing for the next one.
    ShaderGlobals::Clear();
    EXPECT_FALSE(ShaderGlobals::Has(Shader::PropertyToID("_g")));
    ShaderGlobals::SetFloat("_g", 2.0f);
    ShaderGlobals::SetColor("_gc", {0.1f, 0.2f, 0.3f, 0.4f});
    EXPECT_FLOAT_EQ(ShaderGlobals::GetFloat("_g"), 2.0f);
    EXPECT_EQ(ShaderGlobals::GetColor("_gc"), (Rgba{0.1f, 0.2f, 0.3f, 0.4f}));
    ShaderGlobals::SetFloat("_g", 5.0f);
    EXPECT_FLOAT_EQ(ShaderGlobals::GetFloat(Shader::PropertyToID("_g")), 5.0f);
    ShaderGlobals::Clear();
}

class MaterialDataTest : public ::testing::Test {
protected:
    // The JSON below names Test/Lit, and a filtered run may start with this fixture, so the shader
    // is registered here and not left to another test.
    void SetUp() override { TestShader(); }
    // Loads one object whose MeshRenderer names `material`; returns the error text, empty on success.
    std::string Load(const std::string& material, Material** out = nullptr) {
        // Loader and world are new on each call and gone when it returns. Two loads giving the
        // same pointer therefore show that the file's material is kept outside both, which is also
        // why callers can still read it afterwards.
        SceneLoader loader(dir.path());
        World w;
        w.BeginBuild();
        LoadError err;
        // The argument is pasted in as raw JSON, so a material name must bring its own quotes,
        // while null, a number or an object goes in bare.
        std::string text = R"({"objects": [{"name": "o", "components": [{"type": "MeshRenderer", "material": )" + material + "}]}]}";
        if (!loader.LoadText("scene.json", text, w, err)) return err.ToString();
        if (out != nullptr) *out = w.FindObject("o")->GetComponent<MeshRenderer>()->sharedMaterial.get();
        return "";
    }
    testing::TempDir dir;
};

TEST_F(MaterialDataTest, FilesAndInlineDescriptionsLoadOnceEach) {
    dir.Write("materials/red.json", R"({"shader": "Test/Lit", "renderQueue": 2200, "properties": {"_a": 0.5, "_c": "#ff8000"}})");
    Material* a = nullptr;
    Material* b = nullptr;
    ASSERT_EQ(Load("\"red\"", &a), "");
    ASSERT_EQ(Load("\"red\"", &b), "");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_TRUE(a->isAsset());
    EXPECT_EQ(a->name, "red");
    EXPECT_EQ(a->renderQueue(), 2200);
    EXPECT_FLOAT_EQ(a->GetFloat(Shader::PropertyToID("_a")), 0.5f);
    // The green byte of #ff8000 is 0x80, which is 128 of 255, or about 0.502.
    EXPECT_NEAR(a->GetColor(Shader::PropertyToID("_c")).g, 128.0f / 255.0f, 1e-6f);
    // Shared assets are not destroyed by code.
    Material::Destroy(a);
    EXPECT_TRUE(a->IsLive());

    Material* inl = nullptr;
    ASSERT_EQ(Load(R"({"shader": "Test/Lit", "properties": {"_a": 0.75}})", &inl), "");
    EXPECT_FLOAT_EQ(inl->GetFloat(Shader::PropertyToID("_a")), 0.75f);
    // A non-null start value that is never dereferenced: the null found below can then only have
    // been written by Load.
    Material* none = reinterpret_cast<Material*>(1);
    ASSERT_EQ(Load("null", &none), "");
    EXPECT_EQ(none, nullptr);
}

TEST_F(MaterialDataTest, BadMaterialsAreLoadErrorsThatSayWhere) {
    dir.Write("materials/wrongkind.json", R"({"shader": "Test/Lit", "properties": {"_a": "#ffffff"}})");
    dir.Write("materials/unknown.json", R"({"shader": "Test/Lit", "properties": {"_nope": 1}})");
    dir.Write("materials/noshader.json", R"({"shader": "Test/Missing"})");
    dir.Write("materials/broken.json", R"({"shader": )");
    struct Case {
        std::string value;
        std::string expect;
    };
    // Faults inside a material file are reported with that file's name and a path within it, while
    // a fault in an inline material carries the path within the scene.
    const Case cases[] = {
        {"\"wrongkind\"", "materials/wrongkind.json: /properties/_a: expected a number"},
        {"\"unknown\"", "materials/unknown.json: /properties/_nope: the shader \"Test/Lit\" has no property \"_nope\""},
        {"\"noshader\"", "materials/noshader.json: /shader: no shader is named \"Test/Missing\""},
        {"\"broken\"", "materials/broken.json is not valid JSON"},
        {"\"absent\"", "no material \"absent\""},
        {"\"../../etc/passwd\"", "expected a material name under materials/"},
        {"42", "expected a material name, an inline material or null"},
        {R"({"shader": "Test/Lit", "extra": 1})", "/objects/0/components/0/material/extra: unknown field"},
    };
    for (const Case& c : cases) {
        std::string err = Load(c.value);
        // Only part of the message is compared. A load that wrongly succeeds fails here too, since
        // its empty text contains none of the expected pieces.
        EXPECT_NE(err.find(c.expect), std::string::npos) << c.value << " gave: " << err;
    }
}

}  // namespace
}  // namespace wobble
