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
    EXPECT_NE(out.find("scene 2 \""), std::string::npos) << out;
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

// --size draws the run at a phone's own screen size, the finger script's
// percentages and the layout scaling with it.
TEST(ScreenshotProgramTest, SizeSetsTheScreenOfTheRun) {
    WOBBLE_REQUIRE_GL();
    testing::TempDir dir;
    std::string out;
    ASSERT_EQ(RunWobble("--screenshot " + dir.File("big.png") + " --size 1080x1920 --frames 2 --level 1 --data-dir " + dir.path(),
                        out),
              0)
        << out;
    ImageRgba8 img;
    ASSERT_TRUE(ReadPngFile(dir.File("big.png"), img));
    EXPECT_EQ(img.width, 1080);
    EXPECT_EQ(img.height, 1920);

    struct Bad {
        const char* args;
        const char* says;
    } bad[] = {
        {"--size 1080", "--size expects"},          {"--size 1080x", "--size expects"},
        {"--size x1920", "--size expects"},         {"--size 63x960", "--size expects"},
        {"--size 540x5000", "--size expects"},      {"--size 540x960x2", "--size expects"},
        {"--size 540x960 --window", "a window takes its size"},
        {"--size 540x960 --editor", "a window takes its size"},
    };
    for (const Bad& b : bad) {
        out.clear();
        EXPECT_EQ(RunWobble(b.args, out), 2) << b.args;
        EXPECT_NE(out.find(b.says), std::string::npos) << b.args << "\n" << out;
    }
}

// The milliseconds a --timings line gives for `step`, or -1 when the line is missing.
double StepMs(const std::string& out, const std::string& step) {
    std::size_t at = out.find("  " + step + " ");
    if (at == std::string::npos) return -1.0;
    std::size_t end = out.find('\n', at);
    std::string line = out.substr(at + step.size() + 2, end - at - step.size() - 2);
    double ms = -1.0;
    return std::sscanf(line.c_str(), " %lf ms", &ms) == 1 ? ms : -1.0;
}

TEST(ScreenshotProgramTest, TimingsBreakTheLaunchIntoItsSteps) {
    WOBBLE_REQUIRE_GL();
    testing::TempDir dir;
    std::string out;
    ASSERT_EQ(RunWobble("--screenshot " + dir.File("shot.png") + " --frames 3 --level 1 --timings --data-dir " + dir.path(), out), 0)
        << out;
    const char* steps[] = {"offscreen GL context", "renderer", "level data", "settings and first scene",
                           "frames before the drawn one", "the drawn frame"};
    double sum = 0.0;
    std::size_t last = 0;
    for (const char* step : steps) {
        double ms = StepMs(out, step);
        EXPECT_GE(ms, 0.0) << step << "\n" << out;
        sum += ms;
        std::size_t at = out.find(std::string("  ") + step + " ");
        EXPECT_GT(at, last) << step << " is out of order\n" << out;
        last = at;
    }
    // Drawing needs a context and a compiled program: these steps take time.
    EXPECT_GT(StepMs(out, "offscreen GL context") + StepMs(out, "the drawn frame"), 0.0) << out;
    EXPECT_GE(StepMs(out, "to the first frame") + 0.2, sum) << out;
    // Each step also tells the peak memory so far, and the whole run's comes last.
    EXPECT_NE(out.find("ms  (peak "), std::string::npos) << out;
    EXPECT_NE(out.find("peak resident memory of the whole run: "), std::string::npos) << out;
    ImageRgba8 img;
    EXPECT_TRUE(ReadPngFile(dir.File("shot.png"), img));  // written after the context was let go

    // Without the option the run says nothing of its timings; headless, nothing is drawn.
    out.clear();
    ASSERT_EQ(RunWobble("--screenshot " + dir.File("shot.png") + " --frames 1 --data-dir " + dir.path(), out), 0) << out;
    EXPECT_EQ(out.find("launch timings"), std::string::npos) << out;
    out.clear();
    ASSERT_EQ(RunWobble("--headless --frames 2 --timings --data-dir " + dir.path(), out), 0) << out;
    EXPECT_NE(out.find("launch timings"), std::string::npos) << out;
    EXPECT_LT(StepMs(out, "the drawn frame"), 0.0) << out;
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
