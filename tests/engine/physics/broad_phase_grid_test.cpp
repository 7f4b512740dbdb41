// The grid broad phase against the plain all-pairs answer: the same pairs,
// each once and in a fixed order, for boxes strung along a level, stacked in
// columns, packed tight, mixed with long ground boxes, and with boxes whose
// coordinates are huge or not numbers. Region queries likewise.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "engine/physics/broad_phase_grid.h"

namespace wobble {
namespace {

// A box's position in its vector is its identity throughout these tests. When only flagged pairs
// are wanted, one flagged box is enough to make a pair count.
struct Box {
    Aabb box;
    bool flagged = false;
};

// Turns a centre and full sizes into corners: At(10, 0, 1, 50) spans x 9.5 to 10.5, y -25 to 25
// and z -0.5 to 0.5. With the default depth, boxes share the same z range, so x and y alone decide
// an overlap.
Aabb At(float x, float y, float w, float h, float z = 0.0f, float d = 1.0f) {
    return {{x - w * 0.5f, y - h * 0.5f, z - d * 0.5f}, {x + w * 0.5f, y + h * 0.5f, z + d * 0.5f}};
}

using Pairs = std::vector<std::pair<int, int>>;

// The reference answer, found by testing each box against the later ones. The loops yield pairs
// already sorted with the smaller index first, so only the grid's list needs sorting before the
// two are compared.
Pairs AllPairs(const std::vector<Box>& boxes, bool onlyFlagged) {
    Pairs out;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            if (onlyFlagged && !boxes[i].flagged && !boxes[j].flagged) continue;
            if (boxes[i].box.Overlaps(boxes[j].box)) out.emplace_back(static_cast<int>(i), static_cast<int>(j));
        }
    }
    return out;
}

// The grid's pairs, with ids offset so that they are not positions.
Pairs GridPairs(BroadPhaseGrid& grid, const std::vector<Box>& boxes, bool onlyFlagged) {
    // The grid is reused between calls, so old boxes must go first. Build comes after the last Add
    // and before the query.
    grid.Clear();
    for (std::size_t i = 0; i < boxes.size(); ++i) grid.Add(static_cast<int>(i) + 100, boxes[i].box, boxes[i].flagged);
    grid.Build();
    Pairs out;
    grid.ForEachPair(onlyFlagged, [&](int a, int b) { out.emplace_back(a - 100, b - 100); });
    return out;
}

void ExpectSamePairs(const std::vector<Box>& boxes, const char* layout) {
    BroadPhaseGrid grid;
    // Both passes use the same grid, so boxes or pairs left over from the first would show up in
    // the second.
    for (bool onlyFlagged : {false, true}) {
        Pairs want = AllPairs(boxes, onlyFlagged);
        Pairs got = GridPairs(grid, boxes, onlyFlagged);
        // The sort below moves whole pairs and never swaps the two ids inside one, so their order
        // is checked here separately.
        for (const auto& [a, b] : got) EXPECT_LT(a, b) << layout << ": the earlier box comes first";
        std::set<std::pair<int, int>> unique(got.begin(), got.end());
        EXPECT_EQ(unique.size(), got.size()) << layout << ": a pair was reported twice";
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, want) << layout << (onlyFlagged ? " (flagged pairs)" : " (all pairs)");
    }
}

std::vector<Box> Layout(const char* name, int n, std::mt19937& rng) {
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    std::vector<Box> boxes;
    const std::string layout = name;
    for (int i = 0; i < n; ++i) {
        Box b;
        b.flagged = i % 3 == 0;
        if (layout == "row") {
            // Neighbours are 0.8 apart and 1 wide, so they share 0.2 in x, while y steps through
            // 0, 1, 2. Consecutive boxes therefore meet at most along an edge, which tests contact
            // without depth.
            b.box = At(static_cast<float>(i) * 0.8f, static_cast<float>(i % 3), 1.0f, 1.0f);
        } else if (layout == "columns") {
            // Eight towers of boxes touching their neighbours above and below.
            b.box = At(static_cast<float>(i % 8) * 3.0f, static_cast<float>(i / 8) * 1.0f, 1.0f, 1.0f);
        } else if (layout == "packed") {
            // Depth varies here too, so boxes that overlap in x and y can still be apart in z. C++
            // leaves the order of the random draws within the call open, but the expected pairs
            // come from the same boxes, whatever they are.
            b.box = At(u(rng) * 20.0f, u(rng) * 6.0f, 0.3f + u(rng), 0.3f + u(rng), u(rng) * 2.0f, 0.5f + u(rng));
        } else {  // "grounds": small boxes over a few long ground pieces and tall walls
            // One box in ten is long: multiples of 20 are grounds 30 wide, the others walls 12
            // tall.
            if (i % 10 == 0) {
                b.box = i % 20 == 0 ? At(u(rng) * 40.0f, u(rng) * 4.0f, 30.0f, 1.0f) : At(u(rng) * 40.0f, 2.0f, 0.5f, 12.0f);
            } else {
                b.box = At(u(rng) * 40.0f, u(rng) * 4.0f, 0.5f + u(rng), 0.5f + u(rng));
            }
        }
        boxes.push_back(b);
    }
    return boxes;
}

TEST(BroadPhaseGrid, FindsExactlyThePairsOfEveryLayout) {
    std::mt19937 rng(7);
    for (const char* layout : {"row", "columns", "packed", "grounds"}) {
        // One box can form no pair, and 300 make crowded layouts. The generator runs on from call
        // to call, so the random layouts differ between sizes.
        for (int n : {1, 2, 17, 300}) ExpectSamePairs(Layout(layout, n, rng), layout);
    }
}

TEST(BroadPhaseGrid, LongBoxesStayOutOfTheGridAndStillMeetEverything) {
    std::mt19937 rng(11);
    std::vector<Box> boxes = Layout("grounds", 200, rng);
    BroadPhaseGrid grid;
    // Called only to fill and build the grid; the pairs are not needed.
    GridPairs(grid, boxes, false);
    EXPECT_GT(grid.largeCount(), 0) << "the long grounds and walls are kept apart";
    // The layout holds 20 long boxes among 200, so a count of 40 or more would mean many small
    // boxes were kept out of the grid too.
    EXPECT_LT(grid.largeCount(), 40);
    // Only long boxes, overlapping and not.
    ExpectSamePairs({{At(0, 0, 100, 1), true}, {At(10, 0, 1, 50), false}, {At(0, 40, 100, 1), false}}, "long only");
}

TEST(BroadPhaseGrid, BoxesWithHugeOrBrokenCoordinatesNeitherCrashNorPair) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<Box> boxes = {
        {At(0, 0, 1, 1), true},
        {At(0.5f, 0, 1, 1), false},
        {At(1e30f, 1e30f, 1, 1), true},       // far away, finite
        {At(-1e30f, 0, 1e29f, 1), false},     // enormous, finite
        {{{nan, 0, 0}, {1, 1, 1}}, true},     // not a number
        {{{-inf, -inf, -inf}, {inf, inf, inf}}, true},  // everywhere
        {At(1e30f + 1e24f, 1e30f, 1e25f, 1e25f), false},
    };
    // At 1e30 neighbouring floats are far more than 1 apart, so the third box shrinks to a point
    // in x and y. It still lies inside the last box, whose 1e25 size survives rounding, and that
    // pair must be found.
    ExpectSamePairs(boxes, "hostile");
    BroadPhaseGrid grid;
    Pairs got = GridPairs(grid, boxes, false);
    int withInfinite = 0;
    for (const auto& [a, b] : got) {
        EXPECT_NE(a, 4) << "a box with a NaN overlaps nothing";
        EXPECT_NE(b, 4);
        if (a == 5 || b == 5) ++withInfinite;
    }
    // Seven boxes less the infinite one itself and the NaN one leaves five partners.
    EXPECT_EQ(withInfinite, 5) << "the box over all space meets every box but the broken one";
}

TEST(BroadPhaseGrid, RegionQueriesReturnEachOverlappingBoxOnce) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(-5.0f, 45.0f);
    for (const char* layout : {"columns", "packed", "grounds"}) {
        std::vector<Box> boxes = Layout(layout, 250, rng);
        BroadPhaseGrid grid;
        GridPairs(grid, boxes, false);
        for (int q = 0; q < 50; ++q) {
            // Small queries like a body's reach, large ones, and ones off the grid.
            float size = q % 5 == 0 ? 30.0f : 1.5f;
            Aabb query = At(u(rng), u(rng) * 0.3f, size, size);
            if (q % 7 == 0) query = At(1000.0f, -1000.0f, 2.0f, 2.0f);
            std::vector<int> want, got;
            for (std::size_t i = 0; i < boxes.size(); ++i) {
                // Indices are collected in rising order, so sorting the grid's answer is enough to
                // compare. A box reported twice would stay twice after the sort and fail the
                // equality, which covers the "once" in the test's name.
                if (boxes[i].box.Overlaps(query)) want.push_back(static_cast<int>(i));
            }
            grid.ForEachInBox(query, [&](int id) { got.push_back(id - 100); });
            std::sort(got.begin(), got.end());
            EXPECT_EQ(got, want) << layout << " query " << q;
        }
    }
}

TEST(BroadPhaseGrid, AnEmptyGridAnswersNothing) {
    BroadPhaseGrid grid;
    // Building with no boxes added must work, and both kinds of query must then make no calls.
    grid.Build();
    int calls = 0;
    grid.ForEachPair(false, [&](int, int) { ++calls; });
    grid.ForEachInBox(At(0, 0, 10, 10), [&](int) { ++calls; });
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(grid.boxCount(), 0);
}

}  // namespace
}  // namespace wobble
