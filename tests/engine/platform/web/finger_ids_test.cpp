// Browser touch identifiers become the game's small finger ids: stable while
// a touch is down, never the mouse's 0, and not handed out again at once.
#include <gtest/gtest.h>

#include <set>

#include "engine/platform/web/finger_ids.h"

namespace wobble {
namespace {

TEST(FingerIdsTest, EachTouchKeepsItsIdUntilItEnds) {
    FingerIds ids;
    // Safari's identifiers are large and arbitrary, Chrome's small.
    int a = ids.Begin(2893741);
    int b = ids.Begin(0);
    EXPECT_GE(a, 1);
    EXPECT_GE(b, 1);
    EXPECT_NE(a, b);
    EXPECT_EQ(ids.Find(2893741), a);
    EXPECT_EQ(ids.Find(0), b);
    EXPECT_EQ(ids.Begin(2893741), a) << "a repeated start of a live touch is the same finger";
    EXPECT_EQ(ids.liveCount(), 2);
    EXPECT_EQ(ids.End(2893741), a);
    EXPECT_EQ(ids.Find(2893741), -1);
    EXPECT_EQ(ids.End(2893741), -1) << "an end for a touch already ended is ignored";
    EXPECT_EQ(ids.Find(0), b);
    EXPECT_EQ(ids.Find(77), -1);
}

TEST(FingerIdsTest, AnIdJustLiftedIsNotGivenToTheNextTouch) {
    FingerIds ids;
    int first = ids.Begin(5);
    ids.End(5);
    // The browser reuses identifier 5 at once; the game must see a new finger,
    // not the one that ended in this same frame.
    int second = ids.Begin(5);
    EXPECT_NE(second, first);
}

TEST(FingerIdsTest, IdsWrapAroundPastLiveOnesAndRunOutCleanly) {
    FingerIds ids;
    std::set<int> seen;
    for (long t = 0; t < FingerIds::kMaxFingerId; ++t) {
        int id = ids.Begin(1000 + t);
        ASSERT_GE(id, 1);
        ASSERT_LE(id, FingerIds::kMaxFingerId);
        seen.insert(id);
    }
    EXPECT_EQ(static_cast<int>(seen.size()), FingerIds::kMaxFingerId);
    EXPECT_EQ(ids.Begin(99999), -1) << "every id is in use";
    // Free one in the middle: the next touch gets exactly that one.
    int freed = ids.End(1040);
    EXPECT_EQ(ids.Begin(99999), freed);
    ids.Clear();
    EXPECT_EQ(ids.liveCount(), 0);
    EXPECT_EQ(ids.Find(99999), -1);
    EXPECT_GE(ids.Begin(1), 1);
}

}  // namespace
}  // namespace wobble
