// The level sheet of `make levels`: every level of the scene list draws its
// course offscreen (a picture with ground and sky in it, not a blank frame),
// the grid puts the first level at the top left and the rest in reading
// order, a sheet taller than eight rows goes on over more files, and
// docs/levels.png (with levels2.png for the levels after the first 24), the
// sheets the README shows, are there and hold a picture for every level.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/level_sheet/level_sheet.h"
#include "tests/display/display_fixture.h"
#include "tests/game/testtools/game_levels.h"

namespace wobble {
namespace {

// Mean colour of a band of rows, and how much the pixels differ within it.
struct Band {
    float r = 0, g = 0, b = 0, spread = 0;
};
Band Measure(const ImageRgba8& img, int y0, int y1) {
    Band m;
    double sum[3] = {0, 0, 0}, sq = 0;
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = 0; x < img.width; ++x) {
            testing::Pixel p = testing::At(img, x, y);
            sum[0] += p.r;
            sum[1] += p.g;
            sum[2] += p.b;
            sq += static_cast<double>(p.r + p.g + p.b) * (p.r + p.g + p.b);
            ++n;
        }
    }
    m.r = static_cast<float>(sum[0] / n);
    m.g = static_cast<float>(sum[1] / n);
    m.b = static_cast<float>(sum[2] / n);
    const double mean = (sum[0] + sum[1] + sum[2]) / n;
    m.spread = static_cast<float>(std::sqrt(std::fmax(0.0, sq / n - mean * mean)));
    return m;
}

class LevelOverviewTest : public ::testing::TestWithParam<int> {};

TEST_P(LevelOverviewTest, TheWholeCourseIsDrawnWithItsCaption) {
    WOBBLE_REQUIRE_GL();
    const int level = GetParam();
    ImageRgba8 img;
    LevelCensus census;
    std::string err;
    ASSERT_TRUE(DrawOverview(testing::GameDataDir(), level, "title", "detail", 320, 160, img, census, err)) << err;
    ASSERT_EQ(img.width, 320);
    ASSERT_EQ(img.height, 160);
    // Each strip (rows run bottom to top): the course along its foot, sky above it.
    for (int strip = 0; strip < 2; ++strip) {
        const int y0 = strip * 80;
        Band ground = Measure(img, y0, y0 + 16);
        Band sky = Measure(img, y0 + 48, y0 + 64);
        EXPECT_GT(ground.spread, 4.0f) << "level " << level << ", strip " << strip << ": no course along the foot";
        const float d = std::fabs(ground.r - sky.r) + std::fabs(ground.g - sky.g) + std::fabs(ground.b - sky.b);
        EXPECT_GT(d, 12.0f) << "level " << level << ", strip " << strip << ": the foot looks like the sky";
    }
    EXPECT_FALSE(census.Describe().empty());
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, LevelOverviewTest, ::testing::Range(1, testing::GameSceneCount()));

TEST(LevelSheetTest, TheGridReadsFromTheTopLeft) {
    std::vector<ImageRgba8> cells;
    for (int k = 0; k < 5; ++k) {
        ImageRgba8 c;
        c.width = 4;
        c.height = 3;
        c.pixels.assign(4 * 3 * 4, 0);
        for (std::size_t i = 0; i < c.pixels.size(); i += 4) {
            c.pixels[i] = static_cast<std::uint8_t>(40 * (k + 1));
            c.pixels[i + 3] = 255;
        }
        cells.push_back(c);
    }
    ImageRgba8 sheet = ComposeGrid(cells, 2, 1);
    int w = 0, h = 0;
    SheetSize(5, 2, 4, 3, 1, w, h);
    ASSERT_EQ(sheet.width, w);
    ASSERT_EQ(sheet.height, h);
    EXPECT_EQ(w, 2 * 4 + 3);
    EXPECT_EQ(h, 3 * 3 + 4);
    // Row 0 of the image is its bottom: the first cell sits in the top rows, left.
    auto red = [&](int x, int y) { return testing::At(sheet, x, y).r; };
    EXPECT_EQ(red(1, h - 2), 40);      // cell 1, top left
    EXPECT_EQ(red(6, h - 2), 80);      // cell 2, top right
    EXPECT_EQ(red(1, h - 6), 120);     // cell 3, second row
    EXPECT_EQ(red(1, 1), 200);         // cell 5, bottom left
    EXPECT_EQ(red(6, 1), 24);          // no sixth cell: the backing
}

// Levels go eight rows to a sheet; each further sheet is named after the first.
TEST(LevelSheetTest, TallSheetsGoOnOverMoreFiles) {
    struct Case {
        int levels, columns, rows;
        std::string out;
        std::vector<SheetPart> parts;
    } cases[] = {
        {24, 3, 8, "docs/levels.png", {{1, 24, "docs/levels.png"}}},
        {25, 3, 8, "docs/levels.png", {{1, 24, "docs/levels.png"}, {25, 1, "docs/levels2.png"}}},
        {40, 3, 8, "docs/levels.png", {{1, 24, "docs/levels.png"}, {25, 16, "docs/levels2.png"}}},
        {7, 2, 2, "out/a.b/sheet", {{1, 4, "out/a.b/sheet"}, {5, 3, "out/a.b/sheet2"}}},
        {9, 1, 3, "s.png", {{1, 3, "s.png"}, {4, 3, "s2.png"}, {7, 3, "s3.png"}}},
        {0, 3, 8, "docs/levels.png", {}},
    };
    for (const Case& c : cases) {
        std::vector<SheetPart> got = SplitSheets(c.levels, c.columns, c.rows, c.out);
        ASSERT_EQ(got.size(), c.parts.size()) << c.levels << " levels";
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].first, c.parts[i].first) << c.levels << " levels, sheet " << i + 1;
            EXPECT_EQ(got[i].count, c.parts[i].count) << c.levels << " levels, sheet " << i + 1;
            EXPECT_EQ(got[i].file, c.parts[i].file) << c.levels << " levels, sheet " << i + 1;
        }
    }
}

TEST(LevelSheetTest, TheSheetsOfTheReadmeShowEveryLevel) {
    const int levels = testing::GameSceneCount() - 1;
    for (const SheetPart& part : SplitSheets(levels, kSheetColumns, kSheetMaxRows, "docs/levels.png")) {
        const std::string file = std::string(WOBBLE_SOURCE_DIR) + "/" + part.file;
        ImageRgba8 sheet;
        ASSERT_TRUE(ReadPngFile(file, sheet)) << file << " is missing: run make levels";
        int w = 0, h = 0;
        SheetSize(part.count, kSheetColumns, kSheetCellWidth, kSheetCellHeight, kSheetGap, w, h);
        EXPECT_EQ(sheet.width, w) << part.file << " is not the sheet of levels " << part.first << " on: run make levels";
        EXPECT_EQ(sheet.height, h) << part.file << " is not the sheet of levels " << part.first << " on: run make levels";
    }
}

}  // namespace
}  // namespace wobble
