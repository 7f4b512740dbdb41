// `wobble --screenshot FILE --frames N` draws offscreen without any display
// and writes a PNG of the last frame; window options refuse to mix with it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "engine/render/image_io.h"
#include "tests/display/display_fixture.h"

namespace wobble {
namespace {

int RunWobble(const std::string& args, std::string& output) {
    // No display for the child: the offscreen path must not need one.
    testing::ProgramRun r = testing::RunProgram(args, /*withoutDisplay=*/true);
    output += r.output;
    return r.status;
}

TEST(ScreenshotProgramTest, WritesTheLastFrameAsAPortraitPng) {
    WOBBLE_REQUIRE_GL();
    testing::TempDir dir;
    std::string out;
    int status = RunWobble("--screenshot " + dir.File("shot.png") + " --frames 75 --level 2 --data-dir " + dir.path(), out);
    ASSERT_EQ(status, 0) << out;
    EXPECT_NE(out.find("scene 2 \"Level 2\""), std::string::npos) << out;
    ImageRgba8 img;
    ASSERT_TRUE(ReadPngFile(dir.File("shot.png"), img));
    EXPECT_EQ(img.width, 540);
    EXPECT_EQ(img.height, 960);
    // Level 2's sky, not a blank frame: the top is brighter than black and not uniform with the bottom.
    testing::Pixel top = testing::At(img, 270, 950);
    testing::Pixel bottom = testing::At(img, 270, 10);
    EXPECT_GT(top.r + top.g + top.b, 300);
    EXPECT_FALSE(testing::Near(top, bottom, 10));
}

TEST(ScreenshotProgramTest, ConflictingOptionsExitWithTwo) {
    std::string out;
    EXPECT_EQ(RunWobble("--window --headless", out), 2);
    EXPECT_NE(out.find("cannot be combined"), std::string::npos) << out;
    out.clear();
    EXPECT_EQ(RunWobble("--screenshot x.png --record y.txt", out), 2);
    out.clear();
    EXPECT_EQ(RunWobble("--fps 0", out), 2);
    EXPECT_NE(out.find("--fps expects"), std::string::npos) << out;
}

}  // namespace
}  // namespace wobble
