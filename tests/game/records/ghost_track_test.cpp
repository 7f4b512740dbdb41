// The ghost's track: a run's poses kept as text and read back to the bit, a
// run too long for its 32 KB kept every few steps with the finish, and text
// that is not a track (hand-edited, cut short, foreign) refused without a crash.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "game/records/ghost_track.h"

namespace wobble {
namespace {

std::uint32_t Bits(float f) {
    std::uint32_t b = 0;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

void ExpectSameBits(const GhostPose& a, const GhostPose& b, std::size_t at) {
    for (int c = 0; c < GhostPose::kChannels; ++c) {
        ASSERT_EQ(Bits(a.channel(c)), Bits(b.channel(c))) << "pose " << at << " channel " << c;
    }
}

// A body rolling along with the wobble of a soft body: smooth motion with
// noise in the low bits, as a real run has.
std::vector<GhostPose> Rolling(std::size_t n, std::uint32_t seed = 1) {
    std::vector<GhostPose> poses(n);
    std::uint32_t s = seed;
    auto noise = [&] {
        s = s * 1664525u + 1013904223u;
        return (static_cast<float>(s >> 8) / 16777216.0f - 0.5f) * 2e-3f;
    };
    for (std::size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) * 0.02f;
        poses[i].x = 3.0f * t + 0.2f * std::sin(t * 3.0f) + noise();
        poses[i].y = 0.5f + 0.3f * std::fabs(std::sin(t * 1.7f)) + noise();
        poses[i].angle = -1.2f * t + noise();
        poses[i].width = 1.0f + 0.1f * std::sin(t * 9.0f) + noise();
        poses[i].height = 1.0f - 0.1f * std::sin(t * 9.0f) + noise();
    }
    return poses;
}

TEST(GhostTrackTest, ARunComesBackPoseForPoseToTheBit) {
    // Plain rolling, and values that trip up a careless codec: signs that
    // flip, negative zero, the smallest and largest floats, jumps.
    std::vector<GhostPose> odd = {
        {0.0f, -0.0f, 1.0f, 1.0f, 1.0f},
        {-0.0f, 0.0f, -1.0f, 1.0f, 1.0f},
        {std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::denorm_min(), 3.4e38f, 1e-30f, 2.5f},
        {-3.4e38f, 1e20f, -1e-20f, 0.5f, 0.5f},
        {123.456f, -987.654f, 6.2831853f, 1.0f, 1.0f},
        {-123.456f, 987.654f, -6.2831853f, 1.0f, 1.0f},
    };
    for (const std::vector<GhostPose>& run : {Rolling(900), odd, std::vector<GhostPose>(1)}) {
        SCOPED_TRACE(run.size());
        const std::string text = GhostTrack::Encode(run.data(), run.size(), 0x0123456789abcdefull, 17.5f);
        ASSERT_LE(text.size(), GhostTrack::kMaxTextBytes);
        GhostTrack back;
        std::string error;
        ASSERT_TRUE(GhostTrack::Parse(text, back, error)) << error;
        EXPECT_EQ(back.levelHash, 0x0123456789abcdefull);
        EXPECT_EQ(back.seconds, 17.5f);
        EXPECT_EQ(back.stride, 1);
        EXPECT_EQ(back.steps, static_cast<std::int64_t>(run.size()) - 1);
        ASSERT_EQ(back.poses.size(), run.size());
        for (std::size_t i = 0; i < run.size(); ++i) {
            ExpectSameBits(back.poses[i], run[i], i);
            ExpectSameBits(back.At(static_cast<std::int64_t>(i)), run[i], i);
        }
        std::uint64_t hash = 0;
        float seconds = 0.0f;
        ASSERT_TRUE(GhostTrack::PeekHeader(text, hash, seconds));
        EXPECT_EQ(hash, 0x0123456789abcdefull);
        EXPECT_EQ(seconds, 17.5f);
    }
}

TEST(GhostTrackTest, ARunTooLongForItsTextKeepsEveryFewStepsAndTheFinish) {
    // Four minutes at 50 steps a second cannot keep every pose in 32 KB.
    const std::vector<GhostPose> run = Rolling(12000, 7);
    const std::string text = GhostTrack::Encode(run.data(), run.size(), 42, 240.0f);
    EXPECT_LE(text.size(), GhostTrack::kMaxTextBytes);
    GhostTrack back;
    std::string error;
    ASSERT_TRUE(GhostTrack::Parse(text, back, error)) << error;
    ASSERT_GT(back.stride, 1);
    EXPECT_EQ(back.steps, 11999);
    // Every kept pose is the pose of its step, the finish included.
    for (std::size_t i = 0; i < back.poses.size(); ++i) {
        const std::int64_t step = back.StepOf(i);
        ExpectSameBits(back.poses[i], run[static_cast<std::size_t>(step)], i);
        ExpectSameBits(back.At(step), run[static_cast<std::size_t>(step)], i);
    }
    EXPECT_EQ(back.StepOf(back.poses.size() - 1), 11999);
    ExpectSameBits(back.At(11999), run.back(), 11999);
    ExpectSameBits(back.At(50000), run.back(), 50000);  // past the finish it waits there
    // Between two kept poses the ghost goes in a straight line.
    const std::int64_t mid = back.stride / 2 + 3 * back.stride;
    const GhostPose a = back.poses[3], b = back.poses[4];
    const float t = static_cast<float>(mid - 3 * back.stride) / static_cast<float>(back.stride);
    EXPECT_NEAR(back.At(mid).x, a.x + (b.x - a.x) * t, 1e-5f);
}

TEST(GhostTrackTest, TextThatIsNotATrackIsRefusedWithAReason) {
    const std::vector<GhostPose> run = Rolling(50);
    const std::string good = GhostTrack::Encode(run.data(), run.size(), 9, 1.0f);
    std::string nan;
    {
        std::vector<GhostPose> bad = run;
        bad[10].y = std::numeric_limits<float>::quiet_NaN();
        nan = GhostTrack::Encode(bad.data(), bad.size(), 9, 1.0f);
    }
    std::string recount = good;
    recount.replace(recount.find(" 49 1 50 "), 9, " 49 1 51 ");
    std::string nonBase64 = good;
    nonBase64[nonBase64.size() - 8] = '*';
    const std::string cases[] = {
        "",
        "hello",
        "ghost1",
        "ghost1 0000000000000009 3f800000 49 1 50 ",             // no payload for 50 poses
        good.substr(0, good.size() - 4),                          // cut short
        good + "AAAA",                                            // more than its poses
        recount,                                                  // a count that does not fit its steps
        nonBase64,
        nan,                                                      // a value no body has
        "ghost1 0000000000000009 7f800000 49 1 50 " + good.substr(good.rfind(' ') + 1),  // an infinite time
        "ghost1 0000000000000009 3f800000 49 0 50 " + good.substr(good.rfind(' ') + 1),  // a stride of 0
        "ghost1 000000000000000g 3f800000 49 1 50 " + good.substr(good.rfind(' ') + 1),
        good + std::string(GhostTrack::kMaxTextBytes, 'A'),
    };
    for (const std::string& text : cases) {
        GhostTrack out;
        std::string error;
        EXPECT_FALSE(GhostTrack::Parse(text, out, error)) << text.substr(0, 60);
        EXPECT_FALSE(error.empty()) << text.substr(0, 60);
    }
    GhostTrack out;
    std::string error;
    EXPECT_TRUE(GhostTrack::Parse(good, out, error)) << error;
    EXPECT_TRUE(GhostTrack::Encode(nullptr, 0, 1, 1.0f).empty());
}

}  // namespace
}  // namespace wobble
