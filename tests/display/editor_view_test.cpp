// `wobble --editor --screenshot FILE` draws the editor's view offscreen: the
// authoring aids reach the pixels (the hammer's red ray and ball, the jump
// pad's green volume, the fan's cyan cube), the panels are there, and a
// normal screenshot of the same scene shows none of it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/camera/camera.h"
#include "engine/render/debug_draw.h"
#include "engine/render/image_io.h"
#include "tests/display/display_fixture.h"

namespace wobble {
namespace {

constexpr int kWidth = 1280, kHeight = 800;  // the editor's view
const char* kScene = "scenes/tests/gizmo_gallery.json";

// Screen points (pixels, y up) along the lines and at the shapes of one colour,
// from the same scene run headless for the same frames: what the view must show.
struct Expected {
    std::vector<Vec3> red, green, cyan;
};

Expected ExpectedMarks(int frames, int width = kWidth, int height = kHeight) {
    Expected out;
    testing::TestEngine t = testing::MakeEngine(std::string(WOBBLE_SOURCE_DIR) + "/data", "", width, height);
    t.engine->SetEditorMode(true);
    LoadError le;
    int index = t.engine->AddSceneFile(kScene, le);
    EXPECT_GE(index, 0) << le.ToString();
    std::string error;
    EXPECT_TRUE(t.world().LoadSceneNow(index, error)) << error;
    t.Frames(frames);
    const Camera* cam = Camera::Main(t.world());
    EXPECT_NE(cam, nullptr);
    if (cam == nullptr) return out;
    const DebugDraw& dd = t.engine->debugDraw();
    auto project = [&](const Vec3& w) { return cam->WorldToScreenPoint(w, width, height); };
    for (const DebugLine& l : dd.lines()) {
        // The hammer's ray: long and red (the gizmo tester's red marks are short pieces).
        if (l.color == Rgba(1, 0, 0, 1) && (l.b - l.a).Magnitude() > 2.5f) {
            for (float f : {0.3f, 0.5f, 0.7f}) out.red.push_back(project(Vec3::Lerp(l.a, l.b, f)));
        }
    }
    for (const DebugShape& s : dd.shapes()) {
        Vec3 centre = project(s.model.MultiplyPoint({0, 0, 0}));
        if (s.kind == DebugShape::Kind::Sphere && s.color == Rgba(1, 0, 0, 1)) out.red.push_back(centre);
        if (s.kind == DebugShape::Kind::Cube && s.color == Rgba(0, 1, 0, 0.5f)) out.green.push_back(centre);
        if (s.kind == DebugShape::Kind::Cube && s.color == Rgba(0, 1, 1, 0.5f)) out.cyan.push_back(centre);
    }
    return out;
}

// Whether any pixel within `radius` of p (y up) passes the test.
template <class F>
bool NearPixel(const ImageRgba8& img, const Vec3& p, int radius, F pass) {
    for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
            int x = static_cast<int>(p.x) + dx, y = static_cast<int>(p.y) + dy;
            if (x < 0 || y < 0 || x >= img.width || y >= img.height) continue;
            if (pass(testing::At(img, x, y))) return true;
        }
    }
    return false;
}

bool Red(testing::Pixel p) { return p.r > 180 && p.g < 90 && p.b < 90; }
bool Green(testing::Pixel p) { return p.g > p.r + 40 && p.g > p.b + 20; }
bool Cyan(testing::Pixel p) { return p.g > p.r + 40 && p.b > p.r + 40; }

int RunWobble(const std::string& args, std::string& output) {
    testing::ProgramRun r = testing::RunProgram(args, /*withoutDisplay=*/true);
    output += r.output;
    return r.status;
}

TEST(EditorViewTest, TheGizmosReachThePixelsOnlyInTheEditor) {
    WOBBLE_REQUIRE_GL();
    const int frames = 45;
    Expected marks = ExpectedMarks(frames);
    ASSERT_GE(marks.red.size(), 4u);  // three points on the ray and the ball
    ASSERT_EQ(marks.green.size(), 1u);
    ASSERT_EQ(marks.cyan.size(), 1u);

    testing::TempDir dir;
    std::string out;
    ASSERT_EQ(RunWobble("--editor --scene " + std::string(kScene) + " --frames " + std::to_string(frames) + " --screenshot " +
                      dir.File("editor.png"),
                  out),
              0)
        << out;
    ImageRgba8 img;
    ASSERT_TRUE(ReadPngFile(dir.File("editor.png"), img));
    ASSERT_EQ(img.width, kWidth);
    ASSERT_EQ(img.height, kHeight);
    for (const Vec3& p : marks.red) EXPECT_TRUE(NearPixel(img, p, 3, Red)) << "no red at " << p.x << ", " << p.y;
    EXPECT_TRUE(NearPixel(img, marks.green[0], 4, Green));
    EXPECT_TRUE(NearPixel(img, marks.cyan[0], 4, Cyan));
    // The panels are drawn over the game's view (the controls at the top left).
    testing::Pixel panel = testing::At(img, 200, kHeight - 200);
    EXPECT_LT(panel.r + panel.g + panel.b, 300) << panel.r << " " << panel.g << " " << panel.b;

    // The game's own screenshot of the same scene: none of it where the
    // editor's view has it (the game's 540 x 960 frame, so its own places).
    out.clear();
    ASSERT_EQ(RunWobble("--scene " + std::string(kScene) + " --frames " + std::to_string(frames) + " --screenshot " +
                      dir.File("game.png") + " --data-dir " + dir.path(),
                  out),
              0)
        << out;
    ImageRgba8 game;
    ASSERT_TRUE(ReadPngFile(dir.File("game.png"), game));
    ASSERT_EQ(game.width, 540);
    Expected inGame = ExpectedMarks(frames, game.width, game.height);
    ASSERT_EQ(inGame.red.size(), marks.red.size());
    for (const Vec3& p : inGame.red) EXPECT_FALSE(NearPixel(game, p, 1, Red)) << "red at " << p.x << ", " << p.y;
    EXPECT_FALSE(NearPixel(game, inGame.cyan[0], 1, Cyan));
}

TEST(EditorViewTest, BadEditorOptionsAndScenePathsAreRefused) {
    struct Case {
        const char* args;
        const char* says;
    } cases[] = {
        {"--editor --headless", "cannot be combined"},
        {"--editor --autoplay", "cannot be combined"},
        {"--editor --scene scenes/level1.json --level 2", "choose one"},
        {"--editor --scene ../data/scenes/level1.json --screenshot x.png", "inside the data folder"},
        {"--editor --scene /etc/passwd --screenshot x.png", "inside the data folder"},
        {"--scene scenes/tests/nothing_here.json --headless", "no such file"},
        {"--scene scenes.json --headless", "scene refused"},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(RunWobble(c.args, out), 2) << c.args << "\n" << out;
        EXPECT_NE(out.find(c.says), std::string::npos) << c.args << "\n" << out;
    }
}

}  // namespace
}  // namespace wobble
