// Scripted fingers: the timeline format, its faults, playing it into the
// headless platform, and recording fingers back into the same format.
#include <gtest/gtest.h>

#include <string>

#include "engine/input/finger_script.h"
#include "engine/platform/headless_platform.h"
#include "tests/support/test_support.h"

namespace wobble {
namespace {

// Times end up as frame numbers, positions as pixels or fractions. A bare number is already a
// frame, while seconds count sixty frames each, so 0.5s becomes frame 30 and 1s becomes frame 60.
// Blank lines and comments yield no event.
TEST(FingerScriptTest, TimesInFramesOrSecondsAndPositionsInPixelsOrPercentages) {
    FingerScript s;
    std::string err;
    ASSERT_TRUE(s.Parse("# a comment\n"
                        "\n"
                        "  0 press 1 270 480   # trailing comment\n"
                        "0.5s move 1 50% 25%\n"
                        "31 release 1\n"
                        "1s tap 2 10 20\n",
                        "t.txt", err))
        << err;
    const auto& ev = s.events();
    // Four script lines give five events, because the tap expands into a press and a release.
    ASSERT_EQ(ev.size(), 5u);
    EXPECT_EQ(ev[0].frame, 0);
    EXPECT_EQ(ev[0].kind, FingerEvent::Kind::Press);
    EXPECT_EQ(ev[0].x, 270.0f);
    EXPECT_EQ(ev[1].frame, 30);
    EXPECT_TRUE(ev[1].xPercent);
    // A percentage is stored as a fraction, 25% as 0.25, with a flag telling it from a pixel
    // value. The screen size is not needed while parsing.
    EXPECT_FLOAT_EQ(ev[1].y, 0.25f);
    EXPECT_EQ(ev[2].kind, FingerEvent::Kind::Release);
    EXPECT_EQ(ev[3].frame, 60);
    EXPECT_EQ(ev[4].frame, 61);  // a tap lifts a frame later
    EXPECT_EQ(ev[4].kind, FingerEvent::Kind::Release);
    EXPECT_EQ(s.lastFrame(), 61);
}

TEST(FingerScriptTest, PlayingAScriptDrivesTheHeadlessFingersFrameByFrame) {
    FingerScript s;
    std::string err;
    // The drag spans frames 1 to 6, so finger 5's press and release fall in the middle of it.
    // Events from different lines have to be merged by frame for both fingers to play at their
    // right times.
    ASSERT_TRUE(s.Parse("1 drag 0 100 100 200 480 4\n3 press 5 1 2\n4 release 5\n", "d.txt", err)) << err;
    HeadlessPlatform p(540, 960);
    std::vector<Vec2> path;
    int fingersAtFrame3 = 0;
    for (std::int64_t frame = 0; frame < 10; ++frame) {
        // Apply comes before PollEvents so that the events of this frame already show in the
        // fingers read below.
        s.Apply(frame, p);
        p.PollEvents();
        for (const Finger& f : p.fingers()) {
            if (f.id == 0) path.push_back(f.position);
        }
        if (frame == 3) fingersAtFrame3 = static_cast<int>(p.fingers().size());
    }
    // The last event is the release at frame 6, so the loop's ten frames also cover the poll after
    // it, when the lifted finger has gone from the list.
    EXPECT_TRUE(s.finished());
    // Pressed at frame 1, four moves to (200, 480), released at frame 6.
    std::vector<Vec2> expected = {{100, 100}, {125, 195}, {150, 290}, {175, 385}, {200, 480}, {200, 480}};
    // Each move adds a quarter of the way, (25, 95). The end point appears twice since a released
    // finger is still listed, at its last position, in the frame of its release: one press, four
    // moves and one release make six points.
    ASSERT_EQ(path.size(), expected.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        EXPECT_NEAR(path[i].x, expected[i].x, 1e-3f) << i;
        EXPECT_NEAR(path[i].y, expected[i].y, 1e-3f) << i;
    }
    EXPECT_EQ(fingersAtFrame3, 2);
    EXPECT_TRUE(p.fingers().empty());
}

TEST(FingerScriptTest, FaultsAreReportedWithTheirLineAndLeaveAnEmptyScript) {
    struct Case {
        const char* text;
        // The message has to start with this: the name handed to Parse, then the line number
        // counted from one.
        const char* where;
        const char* words;
    } cases[] = {
        {"0 press 0 1 2\n5 jump 0\n", "f:2:", "unknown action"},
        {"x press 0 1 2\n", "f:1:", "expected a time"},
        {"-1 press 0 1 2\n", "f:1:", "negative"},
        {"1.5 press 0 1 2\n", "f:1:", "whole"},
        {"0 press 64 1 2\n", "f:1:", "finger number"},
        {"0 press 0 1\n", "f:1:", "press <finger> <x> <y>"},
        {"0 press 0 1 2 3\n", "f:1:", "press <finger> <x> <y>"},
        {"0 press 0 nan 2\n", "f:1:", "position"},
        {"0 press 0 1e9 2\n", "f:1:", "far off"},
        {"0 press 0 120% 2\n", "f:1:", "percentage"},
        {"0 press 0 1 2\n1 press 0 1 2\n", "f:2:", "already down (since line 1)"},
        {"3 move 2 1 1\n", "f:1:", "not down"},
        {"0 press 1 1 1\n4 release 1\n2 release 1\n", "f:2:", "not down"},  // line 3 comes first in time
        {"0 drag 0 1 1 2 2 0\n", "f:1:", "length in frames"},
        {"0 drag 0 1 1 50% 2 3\n", "f:1:", "same units"},
        {"999999999999 press 0 1 1\n", "f:1:", "too far"},
        {"0 press\n", "f:1:", "expected"},
        {"0x10 press 0 1 2\n", "f:1:", "expected a time"},
        {"0 press 0 0x1p4 2\n", "f:1:", "position"},
        {"0 press 0 1 infinity\n", "f:1:", "position"},
    };
    for (const Case& c : cases) {
        FingerScript s;
        std::string err;
        EXPECT_FALSE(s.Parse(c.text, "f", err)) << c.text;
        EXPECT_EQ(err.rfind(c.where, 0), 0u) << c.text << " -> " << err;
        EXPECT_NE(err.find(c.words), std::string::npos) << c.text << " -> " << err;
        EXPECT_TRUE(s.events().empty());
    }
    FingerScript s;
    std::string err;
    // The explicit length of 14 keeps the zero byte in the string. Built from the bare literal,
    // the text would end after 13 characters and be a valid press.
    EXPECT_FALSE(s.Parse(std::string("0 press 0 1 2\0", 14), "bin", err));
    // The whole text is one long comment, which would be fine at a smaller size, so the byte limit
    // is what refuses it.
    EXPECT_FALSE(s.Parse(std::string(FingerScript::kMaxBytes + 1, '#'), "big", err));
    EXPECT_NE(err.find("larger"), std::string::npos);
    // A long token is shown cut short.
    EXPECT_FALSE(s.Parse("0 " + std::string(500000, 'p') + " 0 1 2\n", "long", err));
    EXPECT_NE(err.find("unknown action \"ppp"), std::string::npos) << err.substr(0, 200);
    EXPECT_LT(err.size(), 200u);
}

// A script saved by an editor that opens UTF-8 files with a byte-order mark
// plays as the same script without one; a mark (or any byte that does not
// show) anywhere else is refused with a message in which it can be seen.
TEST(FingerScriptTest, AByteOrderMarkIsAcceptedAtTheStartAndShownWhereverElseItIs) {
    // Kept apart and joined at run time: written in one literal, a digit right after the last
    // escape would be read as part of it.
    const std::string bom = "\xEF\xBB\xBF";
    FingerScript plain, marked;
    std::string err;
    ASSERT_TRUE(plain.Parse("0 tap 0 10 20\n5 press 1 50% 50%\n", "plain", err)) << err;
    ASSERT_TRUE(marked.Parse(bom + "0 tap 0 10 20\n5 press 1 50% 50%\n", "marked", err)) << err;
    ASSERT_EQ(marked.events().size(), plain.events().size());
    for (std::size_t i = 0; i < plain.events().size(); ++i) {
        EXPECT_EQ(marked.events()[i].frame, plain.events()[i].frame) << i;
        EXPECT_EQ(marked.events()[i].x, plain.events()[i].x) << i;
    }
    struct Case {
        std::string text;
        // The mark is expected as escaped bytes attached to the token it precedes. With two marks
        // at the start, the first is skipped and the second is reported together with the 0.
        const char* shown;
    } cases[] = {
        {"0 tap 0 1 1\n" + bom + "5 tap 0 1 1\n", "got \"\\xEF\\xBB\\xBF5\""},
        {bom + bom + "0 tap 0 1 1\n", "got \"\\xEF\\xBB\\xBF0\""},
        {"0 ta\x01p 0 1 1\n", "unknown action \"ta\\x01p\""},
    };
    for (const Case& c : cases) {
        FingerScript s;
        EXPECT_FALSE(s.Parse(c.text, "f", err));
        EXPECT_NE(err.find(c.shown), std::string::npos) << err;
        // Holds for signed and unsigned char alike: a byte of 0x80 or above is either negative and
        // fails the first test, or too large and fails the second.
        for (char ch : err) EXPECT_TRUE(ch >= 0x20 && ch < 0x7f) << "an invisible byte in: " << err;
    }
}

TEST(FingerScriptTest, ShortLinesThatExpandIntoMillionsOfEventsAreRefused) {
    // Each drag line is a press, a move a frame and a release: a few of the
    // longest ones would fill tens of megabytes.
    std::string text;
    // A drag of 100000 frames takes 100002 frames with its press and release, so each line starts
    // on the frame after the previous release. The finger is never down twice, and the event count
    // is left as the sole fault.
    for (int i = 0; i < 20; ++i) text += std::to_string(i * 100002) + " drag 0 1 1 500 500 100000\n";
    FingerScript s;
    std::string err;
    EXPECT_FALSE(s.Parse(text, "bomb", err));
    EXPECT_EQ(err.rfind("bomb:2:", 0), 0u) << err;
    EXPECT_NE(err.find("more than " + std::to_string(FingerScript::kMaxEvents) + " events"), std::string::npos) << err;
    EXPECT_TRUE(s.events().empty());
    // A long drag alone is fine.
    EXPECT_TRUE(s.Parse("0 drag 0 1 1 500 500 100000\n", "one", err)) << err;
    // Press at 0, moves at 1 to 100000, release at 100001.
    EXPECT_EQ(s.lastFrame(), 100001);
}

TEST(FingerScriptTest, LoadingNamesTheFileAndRefusesWhatIsNotAReadableFile) {
    testing::TempDir dir;
    dir.Write("ok.txt", "0 tap 0 1 1\n");
    dir.Write("bad.txt", "0 tap 0 1\n");
    FingerScript s;
    std::string err;
    EXPECT_TRUE(s.Load(dir.File("ok.txt"), err)) << err;
    EXPECT_FALSE(s.Load(dir.File("bad.txt"), err));
    EXPECT_EQ(err.rfind(dir.File("bad.txt") + ":1:", 0), 0u) << err;
    EXPECT_FALSE(s.Load(dir.File("missing.txt"), err));
    EXPECT_FALSE(s.Load(dir.path(), err));
    // The same object held the tap from ok.txt, so a failed Load also clears what was loaded
    // before.
    EXPECT_TRUE(s.events().empty());
}

TEST(FingerRecorderTest, RecordedFingersPlayBackTheSameWay) {
    FingerScript original;
    std::string err;
    ASSERT_TRUE(original.Parse("2 press 0 10 10\n4 move 0 30 40\n5 press 1 7 7\n6 release 0\n8 release 1\n", "o", err)) << err;
    HeadlessPlatform a;
    FingerRecorder rec;
    for (std::int64_t f = 0; f < 12; ++f) {
        original.Apply(f, a);
        a.PollEvents();
        // Observed after the poll, once in each frame, including those where nothing changes. The
        // equal event counts below show that a finger holding still adds no line.
        rec.Observe(f, a.fingers());
    }
    FingerScript replay;
    ASSERT_TRUE(replay.Parse(rec.text(), "recorded", err)) << err << "\n" << rec.text();
    ASSERT_EQ(replay.events().size(), original.events().size()) << rec.text();
    for (std::size_t i = 0; i < replay.events().size(); ++i) {
        const FingerEvent& x = original.events()[i];
        const FingerEvent& y = replay.events()[i];
        EXPECT_EQ(x.frame, y.frame) << i;
        EXPECT_EQ(x.kind, y.kind) << i;
        EXPECT_EQ(x.finger, y.finger) << i;
        // A release line carries no position, so there is none to compare.
        if (x.kind != FingerEvent::Kind::Release) {
            EXPECT_EQ(x.x, y.x) << i;
            EXPECT_EQ(x.y, y.y) << i;
        }
    }
}

// A recording says its screen and its positions to the last bit of a float,
// so a replay on that screen touches exactly where the fingers were.
TEST(FingerRecorderTest, KeepsTheScreenAndExactPositions) {
    HeadlessPlatform a(1280, 800);
    FingerRecorder rec;
    rec.NoteScreen(a.screenWidth(), a.screenHeight());
    // Six significant digits would write x as 123.457, which reads back as a different float. The
    // exact comparisons below therefore fail if the recorder rounds its numbers that way.
    const Vec2 at{123.456789f, 654.321f};
    a.Press(0, at);
    a.PollEvents();
    rec.Observe(0, a.fingers());
    a.Move(0, {at.x + 0.01f, at.y});
    a.PollEvents();
    rec.Observe(1, a.fingers());
    FingerScript replay;
    std::string err;
    ASSERT_TRUE(replay.Parse(rec.text(), "recorded", err)) << err;
    EXPECT_EQ(replay.screenWidth(), 1280);
    EXPECT_EQ(replay.screenHeight(), 800);
    // The finger is never lifted, so the recording is a press and a move, and a script that ends
    // with a finger down still parses.
    ASSERT_EQ(replay.events().size(), 2u) << rec.text();
    EXPECT_EQ(replay.events()[0].x, at.x);
    EXPECT_EQ(replay.events()[0].y, at.y);
    EXPECT_EQ(replay.events()[1].x, at.x + 0.01f);
    // A script without the line says nothing of its screen; a bad line is a fault with its place.
    ASSERT_TRUE(replay.Parse("0 tap 0 1 1\n", "t", err)) << err;
    // The replay object held 1280 from the recording, so each Parse starts with the screen unset.
    EXPECT_EQ(replay.screenWidth(), 0);
    // In turn: a size too small, a missing height, a width that is not whole, and a second screen
    // line, refused even though it repeats the same values.
    for (const char* bad : {"screen 10 10\n", "screen 100\n", "screen 1280.5 800\n", "screen 540 960\nscreen 540 960\n"}) {
        EXPECT_FALSE(replay.Parse(bad, "s", err)) << bad;
        EXPECT_EQ(err.rfind("s:", 0), 0u) << err;
    }
}

}  // namespace
}  // namespace wobble
