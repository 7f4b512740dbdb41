// The program as a player launches it: runs of the built binary sharing one
// settings folder, and refusals of bad options and bad data.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/scene_io/scene_list.h"
#include "engine/settings/file_storage.h"
#include "game/core/game_manager.h"
#include "tests/support/test_support.h"

namespace wobble {
namespace {

using RunResult = testing::ProgramRun;

RunResult RunWobble(const std::string& args) { return testing::RunProgram(args); }

const std::string kData = std::string(WOBBLE_SOURCE_DIR) + "/data";

// How the program names scene `index` in its summary: its number and its name in the scene list.
std::string Scene(int index) {
    SceneList list;
    LoadError err;
    EXPECT_TRUE(LoadSceneList(kData, list, err)) << err.ToString();
    if (index >= list.count()) return "no such scene";
    return "scene " + std::to_string(index) + " \"" + list.scenes[static_cast<std::size_t>(index)].name + "\"";
}

TEST(WobbleProgramTest, FirstLaunchOpensLevelOneAndTheNextLaunchResumesProgress) {
    testing::TempDir save;
    RunResult first = RunWobble("--headless --frames 20 --data-dir " + save.path());
    ASSERT_EQ(first.status, 0) << first.output;
    EXPECT_NE(first.output.find(Scene(1) + " level waiting after 20 frames"), std::string::npos) << first.output;
    EXPECT_NE(save.Read("settings.json").find("\"t_lastPlayedStage\": 1"), std::string::npos);

    // A launch in which the player finishes level 1: NextStage writes the progress.
    {
        auto e = testing::MakeEngine(kData);
        e.engine->AttachSettings(std::make_unique<SettingsStore>(std::make_unique<FileStorage>(save.File("settings.json"))));
        std::string err;
        ASSERT_TRUE(e.engine->Boot(0, err)) << err;
        e.Frames(20);
        ASSERT_EQ(e.world().activeSceneIndex(), 1);
        GameManager::instance->NextStage();
        e.Frames(1);
        ASSERT_EQ(e.world().activeSceneIndex(), 2);
        e.engine->Shutdown();
    }

    RunResult again = RunWobble("--headless --frames 20 --data-dir " + save.path());
    ASSERT_EQ(again.status, 0) << again.output;
    EXPECT_NE(again.output.find(Scene(2)), std::string::npos) << again.output;
    // Before 0.25 s of game time the entry scene is still showing.
    RunResult early = RunWobble("--headless --frames 10 --data-dir " + save.path());
    EXPECT_NE(early.output.find("scene 0 \"Entry\" level none"), std::string::npos) << early.output;
}

TEST(WobbleProgramTest, BadOptionsAndBadDataExitWithTwoAndLeaveSettingsAlone) {
    testing::TempDir save;
    const std::string kept = "{\n  \"t_lastPlayedStage\": 2\n}\n";
    save.Write("settings.json", kept);
    testing::TempDir broken;
    testing::WriteScenes(broken, {{1, R"([{"components": [{"type": "GameManager", "speed": 3}]}])"}}, 4);
    struct Case {
        std::string args;
        std::string words;
    } cases[] = {
        {"--frames", "needs a value"},
        {"--frames ten", "--frames expects"},
        {"--frames ' 5'", "--frames expects"},
        {"--frames '5 '", "--frames expects"},
        {"--frames +5", "--frames expects"},
        {"--size ' 540x960'", "--size expects"},
        {"--size '540x 960'", "--size expects"},
        {"--level -1", "--level expects"},
        {"--level 999", "outside the scene list"},
        {"--nonsense", "unknown option"},
        {"--data-dir ''", "--data-dir expects a folder"},
        {"--data ''", "--data expects a folder"},
        {"--data /nonexistent/folder", "scenes.json"},
        {"--data " + broken.path(), "scenes/s1.json: /objects/0/components/0/speed: unknown field"},
    };
    for (const Case& c : cases) {
        RunResult r = RunWobble("--headless --frames 5 --data-dir " + save.path() + " " + c.args);
        EXPECT_EQ(r.status, 2) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.words), std::string::npos) << c.args << "\n" << r.output;
        EXPECT_EQ(save.Read("settings.json"), kept) << c.args;
    }
    RunResult help = RunWobble("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("--data-dir"), std::string::npos);
}

// A settings folder that cannot be used does not stop the game: it plays with
// its progress in memory, warns once (not once a second) and says at exit
// that the progress was not saved.
TEST(WobbleProgramTest, AnUnusableSettingsFolderPlaysWarnsOnceAndSaysProgressWasNotSaved) {
    testing::TempDir dir;
    dir.Write("afile", "in the way");
    const std::string folders[] = {dir.File("afile"), dir.File("afile/deeper")};
    for (const std::string& folder : folders) {
        // Five seconds of play reach level 1 and give the store five chances to write.
        RunResult r = RunWobble("--headless --frames 300 --data-dir " + folder);
        EXPECT_EQ(r.status, 0) << folder << "\n" << r.output;
        EXPECT_NE(r.output.find(Scene(1) + " level waiting after 300 frames"), std::string::npos) << r.output;
        std::size_t first = r.output.find("progress cannot be saved to " + folder);
        EXPECT_NE(first, std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("progress cannot be saved", first + 1), std::string::npos) << "warned twice:\n" << r.output;
        EXPECT_NE(r.output.find("progress was not saved: " + folder), std::string::npos) << r.output;
    }
    EXPECT_EQ(dir.Read("afile"), "in the way");

    // A folder that does not exist yet is made, and nothing is said about it.
    RunResult fresh = RunWobble("--headless --frames 30 --data-dir " + dir.File("new/deeper"));
    EXPECT_EQ(fresh.status, 0) << fresh.output;
    EXPECT_EQ(fresh.output.find("saved"), std::string::npos) << fresh.output;
    EXPECT_TRUE(dir.Exists("new/deeper/settings.json"));
}

// A settings file the game cannot read (here a folder stands in its place,
// which stops every user, root too) is not bad data: the game plays with its
// progress in memory, says why once, and leaves what is there alone.
TEST(WobbleProgramTest, ASettingsFileThatCannotBeReadIsLeftAloneWhileTheGamePlaysFromMemory) {
    testing::TempDir dir;
    dir.Write("settings.json/inside", "a folder where the file should be");
    RunResult r = RunWobble("--headless --frames 300 --data-dir " + dir.path());
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find(Scene(1) + " level waiting after 300 frames"), std::string::npos) << r.output;
    const std::string why = dir.File("settings.json") + " cannot be read (it is a folder, not a file)";
    const std::size_t told = r.output.find(why);
    EXPECT_NE(told, std::string::npos) << r.output;
    EXPECT_EQ(r.output.find(why, told + 1), std::string::npos) << "said twice:\n" << r.output;
    EXPECT_EQ(r.output.find("kept aside"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("cannot be saved"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("progress was not saved: " + dir.File("settings.json")), std::string::npos) << r.output;
    EXPECT_EQ(dir.Read("settings.json/inside"), "a folder where the file should be");
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        EXPECT_EQ(e.path().filename(), "settings.json") << "nothing else is made beside it";
    }
}

// A game asked to stop by a signal (the terminal closed, a shutdown, Ctrl+C)
// finishes its frame and leaves as it always does: the exit save, the summary,
// status 0. The route bot plays meanwhile, so progress is being made.
TEST(WobbleProgramTest, ClosingTheTerminalOrAskingToStopEndsWithTheExitSave) {
    for (int sig : {SIGHUP, SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(sig));
        testing::TempDir save;
        const std::string log = save.File("output.txt");
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            std::FILE* out = std::freopen(log.c_str(), "w", stdout);
            if (out == nullptr || dup2(fileno(stdout), 2) < 0) _exit(126);
            execl(WOBBLE_BINARY, WOBBLE_BINARY, "--headless", "--autoplay", "--frames", "100000000", "--data-dir",
                  save.path().c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        // The first save comes with the first level, after the game listens for signals.
        for (int waited = 0; !save.Exists("settings.json") && waited < 60000; waited += 5) usleep(5000);
        ASSERT_TRUE(save.Exists("settings.json"));
        usleep(200000);  // a moment of play
        ASSERT_EQ(kill(pid, sig), 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_FALSE(WIFSIGNALED(status)) << "ended by the signal itself, without the exit save";
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        const std::string output = save.Read("output.txt");
        const std::size_t at = output.find("wobble: scene ");
        ASSERT_NE(at, std::string::npos) << output;
        // The level it stopped in is the one the next launch opens.
        const int scene = std::atoi(output.c_str() + at + 14);
        auto stored = std::make_unique<SettingsStore>(std::make_unique<FileStorage>(save.File("settings.json")));
        EXPECT_EQ(stored->GetInt(GameManager::lastPlayedStageKey, -1), scene) << output;
        EXPECT_FALSE(stored->loadedCorrupt());
    }
}

TEST(WobbleProgramTest, ALevelChosenOnTheCommandLineOpensAtOnce) {
    testing::TempDir save;
    RunResult r = RunWobble("--headless --frames 3 --level 3 --data-dir " + save.path());
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find(Scene(3) + " level waiting after 3 frames"), std::string::npos) << r.output;
}

TEST(WobbleProgramTest, ASceneOpenedByFileLeavesThePlayersSavedGameAlone) {
    // The currency test scene pays gold every two seconds; the player's own
    // settings folder (found through HOME) must not see it, nor the scene's
    // place outside the scene list.
    testing::TempDir home;
    const std::string env = "env HOME=" + home.path() + " XDG_DATA_HOME=" + home.path() + "/xdg ";
    const std::string cmd = env + WOBBLE_BINARY + " --headless --frames 400 --scene scenes/tests/resource_example.json 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string output;
    char buf[512];
    while (fgets(buf, sizeof buf, p) != nullptr) output += buf;
    const int st = pclose(p);
    ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << output;
    for (const auto& e : std::filesystem::recursive_directory_iterator(home.path())) {
        EXPECT_NE(e.path().filename(), "settings.json") << e.path();
    }

    // Named explicitly, a folder does take the run's settings.
    testing::TempDir save;
    RunResult named = RunWobble("--headless --frames 400 --scene scenes/tests/resource_example.json --data-dir " + save.path());
    ASSERT_EQ(named.status, 0) << named.output;
    EXPECT_TRUE(save.Exists("settings.json"));
}

TEST(WobbleProgramTest, RunsAreDeterministic) {
    testing::TempDir a, b;
    RunResult ra = RunWobble("--headless --frames 120 --data-dir " + a.path());
    RunResult rb = RunWobble("--headless --frames 120 --data-dir " + b.path());
    EXPECT_EQ(ra.output, rb.output);
    EXPECT_EQ(a.Read("settings.json"), b.Read("settings.json"));
}

}  // namespace
}  // namespace wobble
