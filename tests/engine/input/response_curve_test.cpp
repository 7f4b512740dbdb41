// Response curves: straight and smooth segments, the held ends, and the way
// level data writes them.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/scene_io/json_fields.h"
#include "engine/scene_io/load_context.h"

namespace wobble {
namespace {

// Checks how a ResponseCurve turns keys into values, and how ReadField fills one from level JSON.
// Linear curves interpolate between points, while Hermite curves also use the slopes stored in
// each key. Input outside the first and last key gives the value at that end. A rejected curve
// leaves the JSON path of the part at fault in the LoadContext.
TEST(ResponseCurveTest, LinearSegmentsInterpolateAndTheEndsHold) {
    ResponseCurve identity;
    EXPECT_EQ(identity.Evaluate(0.25f), 0.25f);
    ResponseCurve c = ResponseCurve::Linear({{0.0f, 0.0f}, {0.5f, 0.8f}, {1.0f, 1.0f}});
    EXPECT_FLOAT_EQ(c.Evaluate(0.25f), 0.4f);
    // Halfway from 0.5 to 1 in time, so halfway from 0.8 to 1 in value.
    EXPECT_FLOAT_EQ(c.Evaluate(0.75f), 0.9f);
    EXPECT_EQ(c.Evaluate(0.5f), 0.8f);
    EXPECT_EQ(c.Evaluate(-3.0f), 0.0f);
    EXPECT_EQ(c.Evaluate(7.0f), 1.0f);
    EXPECT_EQ(ResponseCurve::Constant(0.6f).Evaluate(0.3f), 0.6f);
    EXPECT_FLOAT_EQ(c.MaxValue(), 1.0f);
}

TEST(ResponseCurveTest, SmoothSegmentsFollowTheKeysTangents) {
    // Tangent 1 at both ends of a 0..1 segment from 0 to 1 is the straight line.
    ResponseCurve straight = ResponseCurve::Hermite({{0, 0, 1, 1}, {1, 1, 1, 1}});
    EXPECT_NEAR(straight.Evaluate(0.3f), 0.3f, 1e-6f);
    // Flat tangents give the smoothstep curve.
    ResponseCurve smooth = ResponseCurve::Hermite({{0, 0, 0, 0}, {1, 1, 0, 0}});
    // 3t^2 - 2t^3 at 0.25 is 0.1875 - 0.03125.
    EXPECT_NEAR(smooth.Evaluate(0.25f), 0.15625f, 1e-6f);
    EXPECT_NEAR(smooth.Evaluate(0.5f), 0.5f, 1e-6f);
    // Tangents are slopes per unit of time, whatever the segment's length.
    ResponseCurve wide = ResponseCurve::Hermite({{0, 0, 0.5f, 0.5f}, {2, 1, 0.5f, 0.5f}});
    EXPECT_NEAR(wide.Evaluate(1.0f), 0.5f, 1e-6f);
    ResponseCurve bulge = ResponseCurve::Hermite({{0, 0, 4, 4}, {1, 1, 0, 0}});
    // This curve is 2t^3 - 5t^2 + 4t, which peaks near 1.037 at t = 2/3, so looking at the key
    // values alone would miss the maximum.
    EXPECT_GT(bulge.MaxValue(), 1.0f);
}

TEST(ResponseCurveTest, LevelDataWritesPointsOrKeysAndBadCurvesAreRefused) {
    World w;
    LoadContext ctx(w, ".");
    ctx.SetFile("level.json");
    ResponseCurve c;
    ASSERT_TRUE(ReadField(Json::parse(R"({"linear": [[0, 0], [1, 0.5]]})"), c, ctx, "/curve"));
    EXPECT_TRUE(c.linear);
    EXPECT_FLOAT_EQ(c.Evaluate(0.5f), 0.25f);
    // The same curve is read into again, so the keys must replace the points and switch linear
    // off.
    ASSERT_TRUE(ReadField(Json::parse(R"({"keys": [[0, 0, 0, 0], [1, 1, 0, 0]]})"), c, ctx, "/curve"));
    EXPECT_FALSE(c.linear);
    EXPECT_NEAR(c.Evaluate(0.25f), 0.15625f, 1e-6f);

    // Times must rise strictly: 0 after 0 and 0.2 after 0.5 both fail at the second point's time,
    // /1/0. A curve that gives both forms, or neither, is blamed as a whole.
    struct Case {
        const char* json;
        const char* path;
    } cases[] = {
        {R"([[0, 0], [1, 1]])", "/curve"},
        {R"({"linear": []})", "/curve/linear"},
        {R"({"linear": [[0, 0], [0, 1]]})", "/curve/linear/1/0"},
        {R"({"linear": [[0.5, 0], [0.2, 1]]})", "/curve/linear/1/0"},
        {R"({"keys": [[0, 0]]})", "/curve/keys/0"},
        {R"({"linear": [[0, "a"]]})", "/curve/linear/0/1"},
        {R"({"linear": [[0, 0]], "keys": [[0, 0, 0, 0]]})", "/curve"},
        {R"({"spline": [[0, 0]]})", "/curve"},
    };
    for (const Case& k : cases) {
        LoadContext bad(w, ".");
        bad.SetFile("level.json");
        ResponseCurve out;
        EXPECT_FALSE(ReadField(Json::parse(k.json), out, bad, "/curve")) << k.json;
        EXPECT_EQ(bad.error().path, k.path) << k.json << ": " << bad.error().ToString();
    }
}

}  // namespace
}  // namespace wobble
