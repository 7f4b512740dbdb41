// A launch checks only the scene it starts with before the first frame; the
// other scene files are checked one a frame from the second frame on. A bad
// file found then is logged with its file and place, and still refused when
// its scene is asked for; a bad first scene refuses the launch as before. The
// program's run ends with the files still unchecked checked, and fails on a bad one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/headless_platform.h"
#include "tests/support/test_support.h"

namespace wobble {
namespace {

// A scene whose one object names a component type nobody registered.
const char* const kBadObjects = R"([{"name": "Broken", "components": [{"type": "NoSuchComponent"}]}])";

class SceneCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        before = SetLogSink([this](LogSeverity s, const std::string& m) {
            if (s == LogSeverity::Error) errors.push_back(m);
        });
    }
    void TearDown() override { SetLogSink(before); }
    std::unique_ptr<Engine> NewEngine() { return std::make_unique<Engine>(std::make_unique<HeadlessPlatform>(90, 160), dir.path()); }

    testing::TempDir dir;
    LogSink before;
    std::vector<std::string> errors;
};

TEST_F(SceneCheckTest, TheOtherScenesAreCheckedOneAFrameAfterTheFirstFrame) {
    testing::WriteScenes(dir, {{2, kBadObjects}}, 4);
    LoadError full;
    EXPECT_FALSE(NewEngine()->LoadData(full)) << "a check of every scene finds the bad one at once";
    EXPECT_NE(full.ToString().find("s2.json"), std::string::npos) << full.ToString();

    auto engine = NewEngine();
    LoadError err;
    ASSERT_TRUE(engine->LoadDataCheckingLater(1, err)) << err.ToString();
    std::string bootError;
    ASSERT_TRUE(engine->Boot(1, bootError)) << bootError;
    EXPECT_EQ(engine->scenesLeftToCheck(), 3u);
    engine->RunFrame(1.0f / 60.0f);
    EXPECT_EQ(engine->scenesLeftToCheck(), 3u) << "the first frame waits for no other check";
    EXPECT_TRUE(errors.empty());
    for (std::size_t left : {2u, 1u, 0u}) {
        engine->RunFrame(1.0f / 60.0f);
        EXPECT_EQ(engine->scenesLeftToCheck(), left);
    }
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("scene 2"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("s2.json"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("NoSuchComponent"), std::string::npos) << errors[0];
    engine->RunFrame(1.0f / 60.0f);
    EXPECT_EQ(errors.size(), 1u) << "each file is checked once";
    // The bad scene is still refused whole when asked for.
    EXPECT_FALSE(engine->Boot(2, bootError));
    EXPECT_NE(bootError.find("s2.json"), std::string::npos) << bootError;
}

// Reached in play (the game moving on to it at the end of a frame), before
// its turn to be checked came or after: refused with its file named, no
// object of it built, and the frames go on.
TEST_F(SceneCheckTest, ABadSceneReachedInPlayIsRefusedAndTheFramesGoOn) {
    const char* const kGood = R"([{"name": "Keeper", "components": []}])";
    for (int framesBefore : {0, 1, 6}) {
        SCOPED_TRACE(framesBefore);
        testing::WriteScenes(dir, {{0, kGood}, {1, kGood}, {2, kBadObjects}}, 3);
        errors.clear();
        auto engine = NewEngine();
        LoadError err;
        ASSERT_TRUE(engine->LoadDataCheckingLater(0, err)) << err.ToString();
        std::string bootError;
        ASSERT_TRUE(engine->Boot(0, bootError)) << bootError;
        for (int i = 0; i < framesBefore; ++i) engine->RunFrame(1.0f / 60.0f);
        engine->world().LoadScene(2);
        engine->RunFrame(1.0f / 60.0f);
        EXPECT_NE(engine->world().lastSceneError().find("s2.json"), std::string::npos) << engine->world().lastSceneError();
        EXPECT_NE(engine->world().lastSceneError().find("NoSuchComponent"), std::string::npos);
        EXPECT_EQ(engine->world().FindObject("Broken"), nullptr) << "nothing of a refused scene is built";
        for (int i = 0; i < 8; ++i) engine->RunFrame(1.0f / 60.0f);
        EXPECT_EQ(engine->scenesLeftToCheck(), 0u);
        ASSERT_FALSE(errors.empty());
        for (const std::string& e : errors) EXPECT_NE(e.find("s2.json"), std::string::npos) << e;
        // A good scene still loads after it.
        engine->world().LoadScene(1);
        engine->RunFrame(1.0f / 60.0f);
        EXPECT_NE(engine->world().FindObject("Keeper"), nullptr);
    }
}

// A full check after a launch's (the editor's reload) leaves nothing waiting.
TEST_F(SceneCheckTest, AFullCheckLeavesNothingToCheckLater) {
    testing::WriteScenes(dir, {}, 3);
    auto engine = NewEngine();
    LoadError err;
    ASSERT_TRUE(engine->LoadDataCheckingLater(0, err)) << err.ToString();
    EXPECT_EQ(engine->scenesLeftToCheck(), 2u);
    ASSERT_TRUE(engine->LoadData(err)) << err.ToString();
    EXPECT_EQ(engine->scenesLeftToCheck(), 0u);
}

TEST_F(SceneCheckTest, ABadFirstSceneRefusesTheLaunch) {
    testing::WriteScenes(dir, {{0, kBadObjects}}, 3);
    auto engine = NewEngine();
    LoadError err;
    EXPECT_FALSE(engine->LoadDataCheckingLater(0, err));
    EXPECT_NE(err.ToString().find("s0.json"), std::string::npos) << err.ToString();
    // Started elsewhere, the same data launches and finds the fault later.
    auto other = NewEngine();
    EXPECT_TRUE(other->LoadDataCheckingLater(1, err)) << err.ToString();
    EXPECT_EQ(other->scenesLeftToCheck(), 2u);
    EXPECT_TRUE(other->laterCheckFault().empty());
    // A run that ends before their turn came still checks them all at its end.
    other->CheckRemainingScenes();
    EXPECT_EQ(other->scenesLeftToCheck(), 0u);
    EXPECT_NE(other->laterCheckFault().find("s0.json"), std::string::npos) << other->laterCheckFault();
}

}  // namespace
}  // namespace wobble
