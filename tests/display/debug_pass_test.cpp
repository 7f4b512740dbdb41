// The GL renderer's debug pass: the editor's lines and solids reach the frame
// over the scene, full where nothing hides them and faint where the scene
// does (the see-through pass), and a normal run draws none of it.
#include <gtest/gtest.h>

#include "engine/camera/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/shader_globals.h"
#include "tests/display/display_fixture.h"

namespace wobble {
namespace {

constexpr int kW = 160;
constexpr int kH = 160;

class DebugPassTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (testing::SharedContext() == nullptr) GTEST_SKIP() << "no GL";
        ShaderGlobals::Clear();
        ShaderGlobals::SetColor("_tarvoAmbiance_skyColor", {0, 0, 0, 1});
        ShaderGlobals::SetColor("_tarvoAmbiance_horizonColor", {0, 0, 0, 1});
        testing::WriteScenes(dir, {}, 4);
        t = testing::MakeEngine(dir.path(), "", kW, kH);
        gl = testing::InstallRenderer(*t.engine);
        World& w = t.world();
        GameObject* cam = w.CreateObject("Camera");
        cam->transform().SetPosition({0, 0, -10});
        cam->AddComponent<Camera>()->fieldOfView = 60.0f;
        // A grey wall over the right half of the view, between the camera and z = 0.
        wall = Material::Create(Shader::Find("Unlit/Color"), "wall");
        wall->SetColor(Shader::PropertyToID("_Color"), {0.5f, 0.5f, 0.5f, 1});
        GameObject* o = w.CreateObject("Wall");
        o->transform().SetPosition({3, 0, -2});
        o->transform().SetLocalScale({6, 20, 0.2f});
        o->AddComponent<MeshFilter>()->mesh = BuiltinMesh("Box");
        o->AddComponent<MeshRenderer>()->sharedMaterial = Ref<Material>(wall);
    }
    void TearDown() override {
        if (wall != nullptr) Material::Destroy(wall);
        ShaderGlobals::Clear();
    }
    // One frame with a red line across the view at z = 0 (half of it behind
    // the wall) and a green cube on the left.
    ImageRgba8 Frame() {
        t.engine->SetEditorOverlay([](DebugDraw& dd) {
            dd.SetColor({1, 0, 0, 1});
            dd.DrawLine({-5, 0, 0}, {5, 0, 0});
            dd.SetColor({0, 1, 0, 1});
            dd.DrawCube({-2.5f, 2.5f, 0}, {1, 1, 1});
        });
        t.Frames(1);
        ImageRgba8 img;
        EXPECT_TRUE(gl->ReadPixels(img));
        return img;
    }
    testing::Pixel Brightest(const ImageRgba8& img, int x, int y0, int y1) {
        testing::Pixel best;
        for (int y = y0; y <= y1; ++y) {
            testing::Pixel p = testing::At(img, x, y);
            if (p.r > best.r) best = p;
        }
        return best;
    }

    testing::TempDir dir;
    testing::TestEngine t;
    GlRenderer* gl = nullptr;
    Material* wall = nullptr;
};

TEST_F(DebugPassTest, LinesShowFullInFrontAndFaintBehindTheScene) {
    t.engine->SetEditorMode(true);
    ImageRgba8 img = Frame();
    const int mid = kH / 2;
    // Left: nothing in front, the line in full red.
    testing::Pixel open = Brightest(img, kW / 4, mid - 3, mid + 3);
    EXPECT_GT(open.r, 230);
    EXPECT_LT(open.g, 40);
    // Right: behind the wall, red shows through faintly over its grey.
    testing::Pixel hidden = Brightest(img, 3 * kW / 4, mid - 3, mid + 3);
    testing::Pixel wallOnly = testing::At(img, 3 * kW / 4, mid + 20);
    EXPECT_GT(hidden.r, wallOnly.r + 15) << hidden.r << " vs " << wallOnly.r;
    EXPECT_LT(hidden.r, open.r - 40);
    EXPECT_LT(hidden.g, wallOnly.g);
    // The cube is a lit green solid.
    Vec3 c = Camera::Main(t.world())->WorldToScreenPoint({-2.5f, 2.5f, 0}, kW, kH);
    testing::Pixel cube = testing::At(img, static_cast<int>(c.x), static_cast<int>(c.y));
    EXPECT_GT(cube.g, 120);
    EXPECT_LT(cube.r, 40);
}

TEST_F(DebugPassTest, ANormalRunDrawsNoneOfIt) {
    ImageRgba8 img = Frame();  // the same overlay, but outside editor mode nobody asks it
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            testing::Pixel p = testing::At(img, x, y);
            ASSERT_LT(p.r + p.g - 2 * p.b, 60) << x << ", " << y;  // black or grey, never red or green
        }
    }
}

}  // namespace
}  // namespace wobble
