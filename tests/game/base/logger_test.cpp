// The game's Logger hands every message to the engine's log, at its level and
// with the object it concerns; and so a second copy of a single-instance
// manager is reported there as it destroys itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/base/logger.h"
#include "game/base/mono_singleton.h"

namespace wobble {
namespace {

struct Logged {
    LogSeverity severity;
    std::string text;
};

// Catches the engine's log for the test's length.
class LogCapture {
public:
    LogCapture() {
        old_ = SetLogSink([this](LogSeverity s, const std::string& m) { lines.push_back({s, m}); });
    }
    ~LogCapture() { SetLogSink(old_); }
    std::vector<Logged> lines;

private:
    LogSink old_;
};

TEST(LoggerTest, EachOverloadReachesTheEngineLogAtItsLevel) {
    LogCapture log;
    World world;
    GameObject* crate = world.CreateObject("Crate");
    Logger::Log("plain");
    Logger::Log("careful", Logger::LogLevel::Warning);
    Logger::Log("broken", Logger::LogLevel::Error, crate);
    Logger::Log("noted", Logger::LogLevel::Info, nullptr);
    ASSERT_EQ(log.lines.size(), 4u);
    EXPECT_EQ(log.lines[0].severity, LogSeverity::Info);
    EXPECT_EQ(log.lines[0].text, "plain");
    EXPECT_EQ(log.lines[1].severity, LogSeverity::Warning);
    EXPECT_EQ(log.lines[1].text, "careful");
    EXPECT_EQ(log.lines[2].severity, LogSeverity::Error);
    EXPECT_EQ(log.lines[2].text, "broken (object \"Crate\")");
    EXPECT_EQ(log.lines[3].text, "noted");
}

class SoloManager : public MonoSingleton<SoloManager> {};

TEST(LoggerTest, ASecondSingleInstanceManagerIsReportedAsItGoes) {
    LogCapture log;
    World world;
    world.BeginBuild();
    world.CreateObject("First")->AddComponent<SoloManager>();
    world.CreateObject("Second")->AddComponent<SoloManager>();
    world.EndBuild();
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].severity, LogSeverity::Warning);
    EXPECT_EQ(log.lines[0].text, "Duplicate singleton found for First. Destroying this: Second");
    world.ProcessDestroys();
    EXPECT_EQ(world.FindObject("Second"), nullptr);
    EXPECT_EQ(SoloManager::instance->gameObject().name, "First");
}

}  // namespace
}  // namespace wobble
