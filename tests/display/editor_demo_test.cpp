// The editor's demo, as `make editor-demo` runs it: a level built from an
// empty scene with the editor's own window (offscreen, a scripted hand on
// its mouse and keys), saved, loaded again by the game, and won by the proof
// recorded in the editor; the picture of the editor placing a piece shows
// the panels beside the level.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/render/image_io.h"
#include "game/testtools/proof_replay.h"
#include "tests/display/display_fixture.h"

namespace wobble {
namespace {

namespace fs = std::filesystem;

TEST(EditorDemoTest, ALevelBuiltWithTheWindowSavesLoadsAndIsWonByItsRecordedProof) {
#if !defined(WOBBLE_EDITOR_DEMO)
    GTEST_SKIP() << "this build has no editor panels (Dear ImGui)";
#else
    WOBBLE_REQUIRE_GL();
    testing::TempDir dir;
    const std::string data = dir.path() + "/data";
    fs::copy(std::string(WOBBLE_SOURCE_DIR) + "/data", data, fs::copy_options::recursive);
    const std::string scene = "scenes/tests/built_here.json";
    const std::string cmd = std::string("env -u DISPLAY -u WAYLAND_DISPLAY ") + WOBBLE_EDITOR_DEMO + " --data " + data +
                            " --scene " + scene + " --out " + dir.File("editor.png") + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string output;
    char buf[512];
    while (fgets(buf, sizeof buf, p) != nullptr) output += buf;
    ASSERT_EQ(pclose(p), 0) << output;
    EXPECT_NE(output.find("proof saved to scenes/tests/proofs/built_here.fingers"), std::string::npos) << output;

    // Saved as a person would write it: one line a piece, the floor sized in the inspector.
    const std::string text = dir.Read("data/" + scene);
    EXPECT_NE(text.find(R"({"prefab": "level_ground", "name": "Ground", "transform": {"position": [6, 0, 0], "scale": [20, 6, 4]}})"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(R"({"prefab": "element_key", "name": "Key", "transform": {"position": [7, 1, 0]}})"), std::string::npos) << text;

    // Loaded again by a fresh game and won from the recorded proof.
    ProofRun run;
    std::string error;
    ASSERT_TRUE(ReplayProof(data, "scenes/tests/proofs/built_here.fingers", run, error)) << error;
    EXPECT_EQ(run.scene, scene);
    EXPECT_TRUE(run.won) << "after " << run.frames << " frames";

    // The picture: the editor's frame with its panels over the level.
    ImageRgba8 img;
    ASSERT_TRUE(ReadPngFile(dir.File("editor.png"), img));
    EXPECT_EQ(img.width, 1280);
    EXPECT_EQ(img.height, 800);
    testing::Pixel panel = testing::At(img, 200, img.height - 200);  // the Editor panel, top left
    EXPECT_LT(panel.r + panel.g + panel.b, 300);
    testing::Pixel sky = testing::At(img, 640, img.height - 100);  // the level's sky between the panels
    EXPECT_GT(sky.b, 150);
#endif
}

}  // namespace
}  // namespace wobble
