// What a frame draws, gathered without GL: the draw order of queues, depth
// sorting, what is left out; and the font's layout of a line.
#include <gtest/gtest.h>

#include "engine/camera/camera.h"
#include "engine/core/asset_paths.h"
#include "engine/render/font.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_effect.h"
#include "engine/render/render_scene.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/softbody/softbody_actor.h"
#include "engine/softbody/softbody_solver.h"
#include "engine/render/texture.h"
#include "tests/support/test_support.h"

namespace wobble {
namespace {

// The camera sits at z -10 looking along +z, so an item at z has a depth of z + 10. Materials
// belong to the fixture: Mat records each one and TearDown destroys them, while the World owns the
// objects. Tests place items, call Order to gather a frame, and then read the scene it filled.
class RenderSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameObject* c = w.CreateObject("Camera");
        c->transform().SetPosition({0, 0, -10});
        cam = c->AddComponent<Camera>();
    }
    void TearDown() override {
        for (Material* m : made) Material::Destroy(m);
    }
    Material* Mat(int queue, const char* shader = "Unlit/Color") {
        made.push_back(Material::Create(Shader::Find(shader), "m"));
        made.back()->SetRenderQueue(queue);
        return made.back();
    }
    MeshRenderer* Item(const std::string& name, Material* m, float z) {
        GameObject* o = w.CreateObject(name);
        o->transform().SetPosition({0, 0, z});
        o->AddComponent<MeshFilter>()->mesh = BuiltinMesh("Box");
        auto* r = o->AddComponent<MeshRenderer>();
        r->sharedMaterial = Ref<Material>(m);
        return r;
    }
    std::vector<std::string> Order() {
        scene.Gather(w, cam, 540, 960);
        std::vector<std::string> out;
        for (const DrawItem& d : scene.items()) out.push_back(d.renderer->gameObject().name);
        return out;
    }
    World w;
    Camera* cam = nullptr;
    RenderScene scene;
    std::vector<Material*> made;
};

TEST_F(RenderSceneTest, OpaqueNearToFarByQueueThenTransparentFarToNear) {
    Material* opaque = Mat(2000);
    Material* background = Mat(1000);
    Material* glass = Mat(3000, "Unlit/Transparent");
    Material* late = Mat(3100, "Unlit/Transparent");
    Item("far", opaque, 20);
    Item("glassNear", glass, 1);
    Item("near", opaque, 2);
    Item("sky", background, 50);
    Item("glassFar", glass, 30);
    Item("lateNear", late, 0);
    // Queue comes before depth: sky is farthest but its queue of 1000 puts it first, and lateNear
    // is nearest but its 3100 puts it last. Within queue 2000 the nearer goes first, within 3000
    // the farther.
    EXPECT_EQ(Order(), (std::vector<std::string>{"sky", "near", "far", "glassFar", "glassNear", "lateNear"}));
    // An index into items(): sky, near and far fill 0 to 2, so the transparent part starts at 3.
    EXPECT_EQ(scene.firstTransparent(), 3u);
    EXPECT_NEAR(scene.items()[1].depth, 12.0f, 1e-4f);
}

TEST_F(RenderSceneTest, InactiveDisabledAndIncompleteRenderersAreLeftOut) {
    Material* m = Mat(2000);
    Item("shown", m, 1);
    Item("inactive", m, 1)->gameObject().SetActive(false);
    Item("disabled", m, 1)->enabled = false;
    Item("noMaterial", nullptr, 1);
    MeshRenderer* noMesh = Item("noMesh", m, 1);
    noMesh->GetComponent<MeshFilter>()->mesh.reset();
    Material* gone = Mat(2000);
    Item("destroyedMaterial", gone, 1);
    // Destroyed while a renderer still refers to it; such a renderer must be left out just like
    // one with no material.
    Material::Destroy(gone);
    // Takes the destroyed material off the list so that TearDown doesn't destroy it twice. This
    // works because it was the last one made.
    made.pop_back();
    EXPECT_EQ(Order(), (std::vector<std::string>{"shown"}));
}

TEST_F(RenderSceneTest, PropertyBlocksOutlinesAndParticlesComeAlong) {
    Material* toon = Mat(2000, "Shader Graphs/Toon-v5");
    MeshRenderer* a = Item("a", toon, 1);
    MeshRenderer* b = Item("b", toon, 2);
    b->drawOutline = false;
    MaterialPropertyBlock block;
    block.SetFloat(Shader::PropertyToID("_outlineThickness"), 0.1f);
    a->SetPropertyBlock(block);
    auto* fx = w.CreateObject("fx")->AddComponent<ParticleEffect>();
    // Never played, so it has no particles and must not be listed beside fx.
    auto* idle = w.CreateObject("idle")->AddComponent<ParticleEffect>();
    (void)idle;
    fx->burstCount = 4;
    fx->Play();
    // Called only for the Gather inside it. Item a is nearer than b, so they come out at index 0
    // and 1.
    Order();
    ASSERT_EQ(scene.items().size(), 2u);
    EXPECT_TRUE(scene.items()[0].outline);
    ASSERT_NE(scene.items()[0].block, nullptr);
    EXPECT_FALSE(scene.items()[1].outline);
    EXPECT_EQ(scene.items()[1].block, nullptr);
    ASSERT_EQ(scene.particleEffects().size(), 1u);
    EXPECT_EQ(scene.particleEffects()[0], fx);
}

// The see-through items are listed in draw order, opaque or not, and only they.
TEST_F(RenderSceneTest, SeeThroughItemsAreListedInDrawOrder) {
    Material* opaque = Mat(2000);
    Material* glass = Mat(3000, "Unlit/Transparent");
    Item("wall", opaque, 1);
    Item("jellyFar", opaque, 5)->seeThrough = true;
    Item("jellyNear", opaque, 2)->seeThrough = true;
    Item("ghost", glass, 3)->seeThrough = true;
    const std::vector<std::string> order = Order();
    std::vector<std::string> marked;
    // The list holds indices into items(), and the names in order follow the same indices. With
    // the wall at 0, the marked items are 1, 2 and 3.
    for (std::size_t i : scene.seeThroughItems()) {
        EXPECT_TRUE(scene.items()[i].seeThrough);
        marked.push_back(order[i]);
    }
    EXPECT_EQ(marked, (std::vector<std::string>{"jellyNear", "jellyFar", "ghost"}));
    // The mark doesn't change an item's place: both jellies stay in the opaque part and are sorted
    // near to far.
    EXPECT_EQ(scene.firstTransparent(), 3u);
    // The second gather must build the list afresh, with nothing left from the first.
    for (auto* r : w.FindComponents<MeshRenderer>()) r->seeThrough = false;
    Order();
    EXPECT_TRUE(scene.seeThroughItems().empty());
}

TEST_F(RenderSceneTest, WithoutACameraOnlyTheOverlayIsGathered) {
    Item("a", Mat(2000), 1);
    scene.Gather(w, nullptr, 540, 960);
    EXPECT_TRUE(scene.items().empty());
}

// In a running game: items sit where the frame shows them (between physics
// steps for what physics moves), and skins are made only for drawn frames.
class SlideUp : public Component {
public:
    // A fixed half unit a step makes the gap between the physics pose and the drawn pose easy to
    // work out.
    void OnPhysicsStep() override { transform().SetLocalPosition(transform().localPosition() + Vec3{0, 0.5f, 0}); }
};

TEST(DrawnItemsTest, ItemsSitAtTheirDrawnPosesAndSkinsAreMadeOnlyForDrawnFrames) {
    testing::TempDir dir;
    testing::WriteScenes(dir, {}, 2);
    testing::TestEngine t = testing::MakeEngine(dir.path());
    World& w = t.world();
    Material* mat = Material::Create(Shader::Find("Unlit/Color"), "m");
    w.BeginBuild();
    GameObject* c = w.CreateObject("Camera");
    c->transform().SetPosition({0, 0, -10});
    Camera* cam = c->AddComponent<Camera>();
    GameObject* lift = w.CreateObject("lift");
    lift->AddComponent<SlideUp>();
    // The box has no motion of its own. It moves only through its parent, so its drawn place has
    // to take in the parent's drawn pose.
    GameObject* box = w.CreateObject("box", &lift->transform());
    box->transform().SetLocalPosition({1, 0, 0});
    box->AddComponent<MeshFilter>()->mesh = BuiltinMesh("Box");
    box->AddComponent<MeshRenderer>()->sharedMaterial = Ref<Material>(mat);
    GameObject* solver = w.CreateObject("solver");
    solver->AddComponent<SoftBodySolver>();
    GameObject* jelly = w.CreateObject("jelly", &solver->transform());
    jelly->transform().SetPosition({0, 3, 0});
    auto* body = jelly->AddComponent<SoftBodyActor>();
    body->jelly.particleSpacing = 0.25f;
    auto* skin = w.CreateObject("skin", &jelly->transform())->AddComponent<SkinnedMeshRenderer>();
    skin->mesh = BuiltinMesh("Sphere");
    skin->sharedMaterial = Ref<Material>(mat);
    w.EndBuild();

    // Headless frames draw nothing, so nothing is skinned. 40 frames: the
    // body falls fast, and the frame sits a sixth of a step past the latest.
    t.Frames(40);
    // Skinning is left to Gather, so no number of headless frames binds the skin or makes its
    // mesh.
    EXPECT_FALSE(skin->bound());
    EXPECT_EQ(skin->deformedMesh(), nullptr);
    // At a step fraction of 2/6 the drawn pose lies a third of the way from the previous step to
    // the latest one. The height checks below rest on that gap, hence an ASSERT.
    ASSERT_NEAR(w.time().stepFraction, 2.0f / 6.0f, 1e-4f);

    RenderScene scene;
    scene.Gather(w, cam, 540, 960);
    ASSERT_EQ(scene.items().size(), 2u);
    // Both items share a material and stand at the same z, so the test accepts them in either
    // order.
    const bool boxFirst = scene.items()[0].renderer == box->GetComponent<MeshRenderer>();
    const DrawItem& boxItem = scene.items()[boxFirst ? 0 : 1];
    const DrawItem& skinItem = scene.items()[boxFirst ? 1 : 0];
    Vec3 drawn = boxItem.model.MultiplyPoint({});
    // The previous step was 0.5 lower, and a third of the way on from there is 0.5 * 1/3, so the
    // box is drawn about 0.33 below its physics height.
    EXPECT_NEAR(drawn.y, lift->transform().position().y - 0.5f + 0.5f * w.time().stepFraction, 1e-4f);
    EXPECT_NEAR(drawn.x, 1.0f, 1e-6f);
    // The skin was made for this frame from the drawn particles: the falling
    // body shows where it was two thirds of a step ago, above the game's.
    ASSERT_TRUE(skin->bound());
    EXPECT_EQ(skinItem.mesh, skin->deformedMesh());
    auto centreY = [](const std::vector<Vec3>& ps) {
        float y = 0.0f;
        for (const Vec3& p : ps) y += p.y;
        return y / static_cast<float>(ps.size());
    };
    // shown is sized beforehand because DrawnParticles writes through a bare pointer and can't
    // grow it; physics is filled by push_back.
    std::vector<Vec3> physics, shown(static_cast<std::size_t>(body->particleCount()));
    for (int i = 0; i < body->particleCount(); ++i) physics.push_back(body->ParticlePosition(i));
    t.engine->particlePoses().DrawnParticles(*body, shown.data());
    const float skinY = centreY(skin->deformedMesh()->positions);
    // The two centres have to be well apart first. With a gap over 0.05, a tolerance of 0.01 on
    // the next line can tell which of them the skin followed.
    ASSERT_GT(centreY(shown) - centreY(physics), 0.05f);
    EXPECT_LT(std::fabs(skinY - centreY(shown)), 0.01f);
    // Frames without drawing leave it alone.
    std::uint32_t version = skin->deformedMesh()->version();
    t.Frames(3);
    EXPECT_EQ(skin->deformedMesh()->version(), version);
    scene.Gather(w, cam, 540, 960);
    // Exactly one more: the three headless frames added nothing, and one gather deforms the mesh
    // once.
    EXPECT_EQ(skin->deformedMesh()->version(), version + 1);
    Material::Destroy(mat);
}

TEST(FontTest, Utf8DecodesAndBadBytesBecomeReplacements) {
    std::vector<std::uint32_t> cps;
    // One, two and three bytes in turn: C3 A9 gives 0xE9 and E2 98 85 gives 0x2605.
    DecodeUtf8("A\xC3\xA9\xE2\x98\x85", cps);
    EXPECT_EQ(cps, (std::vector<std::uint32_t>{'A', 0xE9, 0x2605}));
    // The literal is split because b is a hex digit and would otherwise be read as part of the
    // escape. FF can't start a character and the final C3 lacks its second byte, so each becomes
    // one U+FFFD. The result also shows that the call replaces what cps held before.
    DecodeUtf8("\xFF" "b\xC3", cps);
    EXPECT_EQ(cps, (std::vector<std::uint32_t>{0xFFFD, 'b', 0xFFFD}));
}

TEST(FontTest, LinesAlignAndWrapAtSpaces) {
    std::string saved = AssetRoot();
    SetAssetRoot(std::string(WOBBLE_SOURCE_DIR) + "/assets");
    Font* f = Font::Default();
    ASSERT_NE(f, nullptr);
    std::vector<GlyphQuad> left, right, wrapped;
    f->Layout("AB", 40, {300, 100}, TextAlign::Left, left);
    f->Layout("AB", 40, {300, 100}, TextAlign::Right, right);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_LT(left[0].min.x, 5.0f);
    EXPECT_GT(right[1].max.x, 290.0f);
    // Right alignment moves the line by the width left over: the box's 300 less the measured line.
    EXPECT_NEAR(right[0].min.x - left[0].min.x, 300.0f - f->MeasureLine("AB", 40), 0.01f);
    // Too wide for one line: breaks at the space into two lines, one above the other.
    f->Layout("WWW WWW", 40, {f->MeasureLine("WWW", 40) + 5, 100}, TextAlign::Left, wrapped);
    // The space makes no quad, so there are six for seven characters, and index 3 is the first
    // letter of the second line.
    ASSERT_EQ(wrapped.size(), 6u);
    // y grows upwards, so the first line has the larger y, and the lines are one text size of 40
    // apart.
    EXPECT_NEAR(wrapped[0].min.y - wrapped[3].min.y, 40.0f, 0.01f);
    EXPECT_NEAR(wrapped[3].min.x, wrapped[0].min.x, 0.01f);
    SetAssetRoot(saved);
}

}  // namespace
}  // namespace wobble
