// The canvas's place and pixels: portrait screens filled, landscape ones
// letterboxed to the game's shape, the pixel ratio capped, nonsense sizes safe.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/platform/web/canvas_layout.h"

namespace wobble {
namespace {

// One row: the area and pixel ratio handed in, then the CSS size, pixel size and letterboxing
// expected back.
struct LayoutCase {
    const char* what;
    double areaW, areaH, ratio;
    double cssW, cssH;
    int pixelW, pixelH;
    bool letterboxed;
};

TEST(CanvasLayoutTest, SizesFollowTheAreaAndTheCappedRatio) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Sideways, 844 x 390 keeps its height and gets a width of 390 * 9 / 16 = 219.375; at the
    // capped ratio of 2 that is 438.75, drawn as 439 pixels, so plain truncation would fail. The
    // tablet's 768 / 1024 = 0.75 is still filled, which makes the limit inclusive. The 8192 cap
    // holds for each pixel side separately and leaves the CSS size alone.
    const LayoutCase cases[] = {
        {"a phone at ratio 3 draws at 2", 390, 844, 3.0, 390, 844, 780, 1688, false},
        {"a phone at ratio 1", 390, 844, 1.0, 390, 844, 390, 844, false},
        {"a fractional ratio", 360, 740, 1.5, 360, 740, 540, 1110, false},
        {"a tablet in portrait at the widest filled shape", 768, 1024, 2.0, 768, 1024, 1536, 2048, false},
        {"a phone held sideways", 844, 390, 3.0, 390 * 9.0 / 16.0, 390, 439, 780, true},
        {"a desktop window", 1920, 1080, 1.0, 607.5, 1080, 608, 1080, true},
        {"a square window", 600, 600, 1.0, 337.5, 600, 338, 600, true},
        {"a ratio below 1 (zoomed out) is kept", 400, 800, 0.5, 400, 800, 200, 400, false},
        {"no ratio counts as 1", 400, 800, 0.0, 400, 800, 400, 800, false},
        {"a ratio that is not a number counts as 1", 400, 800, nan, 400, 800, 400, 800, false},
        {"an area not yet laid out is one pixel", 0, 0, 2.0, 1, 1, 2, 2, false},
        {"sizes that are not numbers are one pixel", nan, -5, 1.0, 1, 1, 1, 1, false},
        {"an endless area is one pixel", inf, inf, 1.0, 1, 1, 1, 1, false},
        {"a huge area is capped in pixels", 100000, 200000, 2.0, 100000, 200000, 8192, 8192, false},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.what);
        CanvasLayout l = LayOutCanvas(c.areaW, c.areaH, c.ratio);
        EXPECT_DOUBLE_EQ(l.cssWidth, c.cssW);
        EXPECT_DOUBLE_EQ(l.cssHeight, c.cssH);
        EXPECT_EQ(l.pixelWidth, c.pixelW);
        EXPECT_EQ(l.pixelHeight, c.pixelH);
        EXPECT_EQ(l.letterboxed, c.letterboxed);
    }
}

TEST(CanvasLayoutTest, ALetterboxedCanvasFitsInsideItsAreaAtTheGameShape) {
    // The two step sizes differ, so the pairs run from tall and narrow to wide and flat and reach
    // both branches below.
    for (double w = 100; w <= 3000; w += 97) {
        for (double h = 100; h <= 3000; h += 89) {
            CanvasLayout l = LayOutCanvas(w, h, 2.0);
            EXPECT_LE(l.cssWidth, w);
            EXPECT_LE(l.cssHeight, h);
            if (l.letterboxed) {
                EXPECT_NEAR(l.cssWidth / l.cssHeight, kLetterboxAspect, 1e-9) << w << " x " << h;
            } else {
                // Filling is allowed only up to this shape; the tiny allowance absorbs rounding in
                // the division.
                EXPECT_LE(w / h, kMaxFillAspect + 1e-12);
            }
        }
    }
}

}  // namespace
}  // namespace wobble
