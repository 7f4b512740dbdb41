// The settings store: kinds kept apart, throttled atomic writes, corrupt
// documents set aside, files that cannot be read left alone, two games on one
// file merging their progress, and a killed writer never leaving an
// unreadable file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/settings/file_storage.h"
#include "engine/settings/settings_store.h"
#include "tests/support/test_support.h"

namespace wobble {
namespace {

std::unique_ptr<SettingsStore> Open(const std::string& path, std::vector<std::string>* warnings = nullptr) {
    return std::make_unique<SettingsStore>(std::make_unique<FileStorage>(path), [warnings](const std::string& w) {
        if (warnings) warnings->push_back(w);
    });
}

TEST(SettingsStoreTest, ValuesSurviveAReopenWithTheirKinds) {
    testing::TempDir dir;
    std::string path = dir.File("settings.json");
    {
        auto s = Open(path);
        s->SetInt("t_lastPlayedStage", 3);
        s->SetFloat("qm_unlockPercentage", 0.25f);
        s->SetFloat("whole", 1.0f);
        s->SetString("name", "jelly \"one\"");
        EXPECT_TRUE(s->Flush());
    }
    auto s = Open(path);
    EXPECT_EQ(s->GetInt("t_lastPlayedStage", 0), 3);
    EXPECT_EQ(s->GetFloat("qm_unlockPercentage", 0), 0.25f);
    EXPECT_TRUE(s->HasFloat("whole"));  // 1.0 stays a float, not an int
    EXPECT_FALSE(s->HasInt("whole"));
    EXPECT_EQ(s->GetString("name"), "jelly \"one\"");
}

TEST(SettingsStoreTest, AValueOfTheWrongKindReadsAsMissing) {
    testing::TempDir dir;
    dir.Write("settings.json", R"({"t_Gold_count": 2.5, "qm_unlockIndex": "two", "t_cumulativeStages": 4})");
    std::vector<std::string> warnings;
    auto s = Open(dir.File("settings.json"), &warnings);
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(s->GetInt("t_Gold_count", 0), 0);
    EXPECT_FALSE(s->HasInt("t_Gold_count"));
    EXPECT_EQ(s->GetInt("qm_unlockIndex", 0), 0);
    EXPECT_EQ(s->GetFloat("t_cumulativeStages", -1.0f), -1.0f);
    EXPECT_EQ(s->GetInt("t_cumulativeStages", 1), 4);
}

TEST(SettingsStoreTest, ACorruptDocumentIsKeptAsideWithOneWarning) {
    // Only a document that cannot be read as a whole is set aside (a value
    // of a wrong kind or out of range costs only its own key: see below).
    const std::string bad[] = {"{\"t_Gold_count\": 12", "[1, 2]", "", "{\"a\": \"\xff\"}",
                               "{\"a\": \"" + std::string(kMaxSettingsDocumentBytes + 1, 'x') + "\"}"};
    for (const std::string& text : bad) {
        testing::TempDir dir;
        dir.Write("settings.json", text);
        std::vector<std::string> warnings;
        auto s = Open(dir.File("settings.json"), &warnings);
        EXPECT_EQ(warnings.size(), 1u) << text.substr(0, 40);
        EXPECT_TRUE(s->loadedCorrupt()) << text.substr(0, 40);
        EXPECT_EQ(s->GetInt("t_Gold_count", 7), 7);
        // The bad file was moved, not deleted.
        bool keptAside = false;
        for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
            if (e.path().filename().string().rfind("settings.json.corrupt-", 0) == 0) keptAside = true;
        }
        EXPECT_TRUE(keptAside) << text.substr(0, 40);
        s->SetInt("t_Gold_count", 1);
        EXPECT_TRUE(s->Flush());
        EXPECT_EQ(Open(dir.File("settings.json"))->GetInt("t_Gold_count", 0), 1);
    }
}

TEST(SettingsStoreTest, AHugeFileIsReadNoFurtherThanTheLimitAndKeptWhole) {
    testing::TempDir dir;
    const std::size_t huge = 24u << 20;
    dir.Write("settings.json", "{\"a\": \"" + std::string(huge, 'x') + "\"}");
    FileStorage storage(dir.File("settings.json"));
    std::string text;
    ASSERT_TRUE(storage.Read(text));
    EXPECT_EQ(text.size(), kMaxSettingsDocumentBytes + 1);

    // The store sees it is too big, sets the whole file aside and plays on.
    std::vector<std::string> warnings;
    auto s = Open(dir.File("settings.json"), &warnings);
    EXPECT_TRUE(s->loadedCorrupt());
    EXPECT_EQ(warnings.size(), 1u);
    std::uintmax_t keptSize = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        if (e.path().filename().string().rfind("settings.json.corrupt-", 0) == 0) keptSize = e.file_size();
    }
    EXPECT_GT(keptSize, huge);
}

TEST(SettingsStoreTest, AWrongKindOrOutOfRangeValueReadsAsMissingAndTheRestIsKept) {
    testing::TempDir dir;
    dir.Write("settings.json", R"({"t_Gold_count": 120, "t_skinName": "mint", "qm_unlockPercentage": 0.5,
        "yes": true, "nothing": null, "list": [7], "record": {"x": 1},
        "wrapped": 18446744073709551615, "signBit": 9223372036854775808, "belowInt": -2147483649,
        "aboveInt": 2147483648, "beyondFloat": 1e39, "belowFloat": -1e39, "deep": )" +
                                    std::string(100000, '[') + std::string(100000, ']') + "}");
    std::vector<std::string> warnings;
    auto s = Open(dir.File("settings.json"), &warnings);
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    EXPECT_FALSE(s->loadedCorrupt());
    EXPECT_EQ(s->GetInt("t_Gold_count", 0), 120);
    EXPECT_EQ(s->GetString("t_skinName"), "mint");
    EXPECT_EQ(s->GetFloat("qm_unlockPercentage", 0), 0.5f);
    for (const char* key : {"yes", "nothing", "list", "record", "wrapped", "signBit", "belowInt", "aboveInt", "beyondFloat",
                            "belowFloat", "deep"}) {
        EXPECT_FALSE(s->HasKey(key)) << key;
        EXPECT_EQ(s->GetInt(key, 3), 3) << key;
        EXPECT_EQ(s->GetFloat(key, 2.0f), 2.0f) << key;
        EXPECT_EQ(s->GetString(key, "none"), "none") << key;
    }
    // Saved and opened again: progress is there, and what could not be read
    // is kept as it was written until the game writes that key itself.
    s->SetInt("t_Gold_count", 121);
    s->SetInt("list", 4);
    ASSERT_TRUE(s->Flush());
    std::string saved = dir.Read("settings.json");
    // The stored null is kept as it was; nothing else became one.
    EXPECT_NE(saved.find("\"nothing\": null"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("null"), saved.rfind("null")) << saved;
    auto again = Open(dir.File("settings.json"), &warnings);
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    EXPECT_EQ(again->GetInt("t_Gold_count", 0), 121);
    EXPECT_EQ(again->GetInt("list", 0), 4);
    EXPECT_EQ(again->GetString("t_skinName"), "mint");
    EXPECT_NE(saved.find("18446744073709551615"), std::string::npos);
    EXPECT_NE(saved.find("1e+39"), std::string::npos);
    EXPECT_NE(saved.find("\"yes\": true"), std::string::npos);
    EXPECT_EQ(saved.find("deep"), std::string::npos);  // nested past any use: not carried along
}

TEST(SettingsStoreTest, AFloatBeyondFloatRangeNeverCostsTheNextLaunchItsProgress) {
    testing::TempDir dir;
    dir.Write("settings.json", R"({"qm_unlockPercentage": 1e39, "t_Gold_count": 5, "t_unlockedSkins": "mint,rose"})");
    {
        auto s = Open(dir.File("settings.json"));
        EXPECT_EQ(s->GetFloat("qm_unlockPercentage", 0.25f), 0.25f);  // missing, not infinity
        s->SetInt("t_Gold_count", 6);
        ASSERT_TRUE(s->Flush());
    }
    std::vector<std::string> warnings;
    auto s = Open(dir.File("settings.json"), &warnings);
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    EXPECT_FALSE(s->loadedCorrupt());
    EXPECT_EQ(s->GetInt("t_Gold_count", 0), 6);
    EXPECT_EQ(s->GetString("t_unlockedSkins"), "mint,rose");
    EXPECT_EQ(dir.Read("settings.json").find("null"), std::string::npos) << dir.Read("settings.json");
}

TEST(SettingsStoreTest, TickWritesAtMostOnceASecondWhileDirty) {
    auto storage = std::make_unique<testing::SharedMemoryStorage>();
    auto mem = storage->inner;
    SettingsStore s(std::move(storage));
    s.Tick(0.0);
    EXPECT_EQ(mem->writes, 0);  // nothing to write
    double now = 0.0;
    for (int i = 0; i < 300; ++i) {  // 5 s of frames, a change in each
        s.SetInt("k", i);
        s.Tick(now);
        now += 1.0 / 60.0;
    }
    EXPECT_GE(mem->writes, 5);
    EXPECT_LE(mem->writes, 6);
    s.Flush();
    SettingsStore reread(std::make_unique<MemoryStorage>(*mem));
    EXPECT_EQ(reread.GetInt("k", -1), 299);
    int before = mem->writes;
    s.SetInt("k", 299);  // same value: not dirty
    s.Tick(100.0);
    EXPECT_EQ(mem->writes, before);
}

TEST(SettingsStoreTest, NonFiniteFloatsAreNotWrittenIntoTheDocument) {
    auto storage = std::make_unique<testing::SharedMemoryStorage>();
    auto mem = storage->inner;
    SettingsStore s(std::move(storage));
    s.SetFloat("f", std::numeric_limits<float>::quiet_NaN());
    s.Flush();
    SettingsStore reread(std::make_unique<MemoryStorage>(*mem));
    EXPECT_FALSE(reread.loadedCorrupt());
    EXPECT_EQ(reread.GetFloat("f", 5.0f), 0.0f);
}

// A storage whose writes fail until told otherwise.
struct RefusingStorage : testing::SharedMemoryStorage {
    bool refuse = true;
    int attempts = 0;
    bool Write(const std::string& data) override {
        ++attempts;
        return !refuse && SharedMemoryStorage::Write(data);
    }
    std::string LastWriteError() const override { return refuse ? "the disk says no" : ""; }
};

TEST(SettingsStoreTest, FailingWritesWarnOnceKeepValuesInMemoryAndRetryQuietlyOnceASecond) {
    auto owned = std::make_unique<RefusingStorage>();
    RefusingStorage& storage = *owned;
    std::vector<std::string> warnings;
    SettingsStore s(std::move(owned), [&](const std::string& w) { warnings.push_back(w); });
    double now = 0.0;
    for (int i = 0; i < 600; ++i, now += 1.0 / 60.0) {  // ten seconds of play, a change a frame
        s.SetInt("t_cumulativeStages", i);
        s.Tick(now);
    }
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("the disk says no"), std::string::npos) << warnings[0];
    EXPECT_GE(storage.attempts, 9);   // retried about once a second, not every frame
    EXPECT_LE(storage.attempts, 11);
    EXPECT_EQ(s.GetInt("t_cumulativeStages", -1), 599);  // play goes on from memory
    EXPECT_TRUE(s.saveFailing());
    EXPECT_FALSE(s.Flush());
    EXPECT_EQ(warnings.size(), 1u);
    EXPECT_NE(s.saveFailure().find("the disk says no"), std::string::npos);

    // The folder comes back: the next retry saves everything, quietly.
    storage.refuse = false;
    s.Tick(now + 1.0);
    EXPECT_FALSE(s.saveFailing());
    EXPECT_FALSE(s.dirty());
    SettingsStore reread(std::make_unique<MemoryStorage>(*storage.inner));
    EXPECT_EQ(reread.GetInt("t_cumulativeStages", -1), 599);
    EXPECT_EQ(warnings.size(), 1u);
    // A later failure is a new story and is told once again.
    storage.refuse = true;
    s.SetInt("t_cumulativeStages", 600);
    EXPECT_FALSE(s.Flush());
    EXPECT_FALSE(s.Flush());
    EXPECT_EQ(warnings.size(), 2u);
}

TEST(SettingsStoreTest, AFileStorageMakesItsFolderAtTheFirstWriteAndFailsPlainlyWhereItCannot) {
    testing::TempDir dir;
    dir.Write("afile", "not a folder");
    dir.Write("taken/settings.json/inside", "a folder where the file should be");
    struct Case {
        std::string path;
        bool writes;
        const char* why;
    } cases[] = {
        {dir.File("new/deeper/settings.json"), true, ""},
        {dir.File("afile/settings.json"), false, "cannot be created"},
        {dir.File("afile/sub/settings.json"), false, "cannot be created"},
        {dir.File("taken/settings.json"), false, "cannot be replaced"},
    };
    for (const Case& c : cases) {
        FileStorage f(c.path);
        std::string text;
        EXPECT_FALSE(f.Read(text)) << c.path;  // nothing stored there yet
        EXPECT_EQ(f.Write("{}\n"), c.writes) << c.path;
        EXPECT_NE(f.LastWriteError().find(c.why), std::string::npos) << c.path << ": " << f.LastWriteError();
        if (c.writes) {
            EXPECT_TRUE(f.Read(text));
            EXPECT_EQ(text, "{}\n");
        }
    }
    EXPECT_EQ(dir.Read("afile"), "not a folder");  // what was in the way is left alone
    EXPECT_TRUE(dir.Exists("taken/settings.json/inside"));
}

// A writer is killed at random moments while it saves, over and over; the
// file it leaves must always load, with one of the values it wrote.
TEST(SettingsStoreTest, KillingTheWriterMidSaveNeverLeavesABadFile) {
    testing::TempDir dir;
    std::string path = dir.File("settings.json");
    {
        auto s = Open(path);
        s->SetInt("counter", 0);
        s->Flush();
    }
    unsigned seed = 12345;
    for (int round = 0; round < 25; ++round) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            auto s = Open(path);
            std::string big(2000, 'x');  // a document large enough to need several writes
            for (int i = 1;; ++i) {
                s->SetInt("counter", i);
                s->SetString("padding", big + std::to_string(i));
                s->Flush();
            }
        }
        seed = seed * 1103515245u + 12345u;
        usleep(1000 + (seed >> 16) % 20000);
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        std::vector<std::string> warnings;
        auto s = Open(path, &warnings);
        ASSERT_TRUE(warnings.empty()) << "round " << round << ": " << warnings.front();
        ASSERT_TRUE(s->HasInt("counter")) << "round " << round;
    }
}


// What a folder holds besides the settings file: copies set aside, and
// temporary files left behind.
std::vector<std::string> Leftovers(const testing::TempDir& dir) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        const std::string name = e.path().filename().string();
        if (name != "settings.json") out.push_back(name);
    }
    return out;
}

TEST(SettingsStoreTest, ANumberTooLargeForADoubleCostsOnlyItsOwnKey) {
    testing::TempDir dir;
    dir.Write("settings.json", R"({"t_Gold_count": 1e309, "t_cumulativeStages": 4, "below": -1e400, "tiny": 1e-400,
        "name": "1e309 \" 2e999", "list": [1, 2e999], "t_lastPlayedStage": 3})");
    std::vector<std::string> warnings;
    auto s = Open(dir.File("settings.json"), &warnings);
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    EXPECT_FALSE(s->loadedCorrupt());
    EXPECT_TRUE(Leftovers(dir).empty());
    EXPECT_EQ(s->GetInt("t_cumulativeStages", 0), 4);
    EXPECT_EQ(s->GetInt("t_lastPlayedStage", 0), 3);
    EXPECT_EQ(s->GetString("name"), "1e309 \" 2e999");  // inside a string it is only text
    EXPECT_EQ(s->GetFloat("tiny", 5.0f), 0.0f);
    for (const char* key : {"t_Gold_count", "below", "list"}) {
        EXPECT_FALSE(s->HasKey(key)) << key;
        EXPECT_EQ(s->GetInt(key, 7), 7) << key;
    }
    // Saved again, the document loads as it is; a number no one can hold is
    // not carried along at the top, and becomes null inside a value.
    s->SetInt("t_cumulativeStages", 5);
    ASSERT_TRUE(s->Flush());
    const std::string saved = dir.Read("settings.json");
    EXPECT_EQ(saved.find("t_Gold_count"), std::string::npos) << saved;
    EXPECT_EQ(nlohmann::json::parse(saved)["list"], nlohmann::json::parse("[1, null]")) << saved;
    auto again = Open(dir.File("settings.json"), &warnings);
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    EXPECT_EQ(again->GetInt("t_cumulativeStages", 0), 5);
    EXPECT_EQ(again->GetString("name"), "1e309 \" 2e999");
}

// Something is there, but the game cannot read it: that is not bad data.
// The game plays with its progress in memory, says why once, and neither
// moves nor writes over what is there. (Permission bits stop nobody running
// as root, so the cases below are ones that fail whoever runs them; the
// permission case runs too when the tests do not run as root.)
TEST(SettingsStoreTest, AFileThatCannotBeReadIsLeftWhereItIsAndProgressIsKeptInMemory) {
    struct Case {
        const char* what;
        void (*make)(const testing::TempDir&);
    } cases[] = {
        {"a folder in its place", [](const testing::TempDir& d) { d.Write("settings.json/inside", "kept"); }},
        {"a link to itself", [](const testing::TempDir& d) { ASSERT_EQ(::symlink("settings.json", d.File("settings.json").c_str()), 0); }},
        {"no permission to read", [](const testing::TempDir& d) {
             d.Write("settings.json", "{\"t_Gold_count\": 120}");
             ASSERT_EQ(::chmod(d.File("settings.json").c_str(), 0), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TempDir dir;
        c.make(dir);
        if (std::string(c.what) == "no permission to read" && std::ifstream(dir.File("settings.json")).is_open()) {
            std::printf("(the case \"%s\" is left out: this user reads files whatever their permission bits, as root does)\n", c.what);
            continue;
        }
        struct stat before {};
        ASSERT_EQ(::lstat(dir.File("settings.json").c_str(), &before), 0);
        std::vector<std::string> warnings;
        auto s = Open(dir.File("settings.json"), &warnings);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find("cannot be read"), std::string::npos) << warnings[0];
        EXPECT_EQ(warnings[0].find("kept aside"), std::string::npos) << warnings[0];
        EXPECT_EQ(warnings[0].find("JSON"), std::string::npos) << warnings[0];
        EXPECT_FALSE(s->loadedCorrupt());
        EXPECT_TRUE(s->memoryOnly());

        // Play goes on from memory; nothing is written, and nothing more is said.
        s->SetInt("t_Gold_count", 5);
        for (double now = 0.0; now < 5.0; now += 0.5) s->Tick(now);
        EXPECT_FALSE(s->Flush());
        EXPECT_EQ(s->GetInt("t_Gold_count", 0), 5);
        EXPECT_EQ(warnings.size(), 1u);
        EXPECT_TRUE(s->saveFailing());
        EXPECT_NE(s->saveFailure().find("cannot be read"), std::string::npos) << s->saveFailure();
        s.reset();  // a store going away saves nothing either

        struct stat after {};
        ASSERT_EQ(::lstat(dir.File("settings.json").c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << "the same file, where it was";
        EXPECT_TRUE(Leftovers(dir).empty()) << Leftovers(dir).front();
    }
}

// A storage whose bad document cannot be moved out of the way.
struct StuckStorage : testing::SharedMemoryStorage {
    bool SetAside() override { return false; }
};

TEST(SettingsStoreTest, ABadDocumentThatCannotBeMovedAsideIsNeitherSaidToBeKeptAsideNorWrittenOver) {
    auto owned = std::make_unique<StuckStorage>();
    auto mem = owned->inner;
    mem->Preset("{\"t_Gold_count\": 12");
    std::vector<std::string> warnings;
    SettingsStore s(std::move(owned), [&](const std::string& w) { warnings.push_back(w); });
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].find("kept aside"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("could not be moved aside"), std::string::npos) << warnings[0];
    s.SetInt("t_Gold_count", 1);
    EXPECT_FALSE(s.Flush());
    EXPECT_EQ(mem->data(), "{\"t_Gold_count\": 12");
    EXPECT_EQ(mem->writes, 0);
}

TEST(SettingsStoreTest, TheFileMovedAsideIsThereUnderItsNewName) {
    testing::TempDir dir;
    dir.Write("settings.json", "{not json");
    FileStorage f(dir.File("settings.json"));
    ASSERT_TRUE(f.SetAside());
    EXPECT_FALSE(dir.Exists("settings.json"));
    ASSERT_FALSE(f.asidePath().empty());
    std::ifstream kept(f.asidePath());
    std::stringstream text;
    text << kept.rdbuf();
    EXPECT_EQ(text.str(), "{not json");
    EXPECT_FALSE(f.SetAside()) << "nothing is there to move any more";
}

// Two games on one settings file, as two windows: each loads the same
// progress, then saves its own changes. Nothing one of them changed is lost
// to the other's later save; a key both changed takes the later save.
TEST(SettingsStoreTest, TwoStoresOnOneFileKeepEachOthersChanges) {
    testing::TempDir dir;
    dir.Write("settings.json", R"({"t_cumulativeStages": 5, "t_lastPlayedStage": 5, "t_Gold_count": 100,
        "t_musicOn": 1, "t_soundOn": 1})");
    std::vector<std::string> warningsA, warningsB;
    auto a = Open(dir.File("settings.json"), &warningsA);
    auto b = Open(dir.File("settings.json"), &warningsB);
    // A wins a level and turns the music off; B earns a little gold.
    a->SetInt("t_cumulativeStages", 6);
    a->SetInt("t_lastPlayedStage", 6);
    a->SetInt("t_Gold_count", 160);
    a->SetInt("t_musicOn", 0);
    ASSERT_TRUE(a->Flush());
    b->SetInt("t_Gold_count", 110);
    b->SetInt("t_soundOn", 0);
    ASSERT_TRUE(b->Flush());
    EXPECT_TRUE(warningsA.empty()) << warningsA.front();
    // The second game is told, once, that it shares the file.
    ASSERT_EQ(warningsB.size(), 1u);
    EXPECT_NE(warningsB[0].find("another game saved"), std::string::npos) << warningsB[0];

    auto c = Open(dir.File("settings.json"));
    EXPECT_EQ(c->GetInt("t_cumulativeStages", 0), 6) << "A's win is kept";
    EXPECT_EQ(c->GetInt("t_lastPlayedStage", 0), 6);
    EXPECT_EQ(c->GetInt("t_Gold_count", 0), 110) << "the gold of the later save";
    EXPECT_EQ(c->GetInt("t_musicOn", 1), 0);
    EXPECT_EQ(c->GetInt("t_soundOn", 1), 0);
    // B plays on with what it merged, and A's next save keeps B's change.
    EXPECT_EQ(b->GetInt("t_cumulativeStages", 0), 6);
    a->SetInt("t_Gold_count", 170);
    ASSERT_TRUE(a->Flush());
    auto d = Open(dir.File("settings.json"));
    EXPECT_EQ(d->GetInt("t_soundOn", 1), 0);
    EXPECT_EQ(d->GetInt("t_Gold_count", 0), 170);
    EXPECT_EQ(warningsB.size(), 1u);
}

// Progress that only grows goes whole to the game that is further on,
// whichever saved last: the level number with the level to load, the skins
// bought with the bar towards the next.
TEST(SettingsStoreTest, TwoStoresOnOneFileKeepTheFurthestStageAndTheMostSkinsBought) {
    testing::TempDir dir;
    dir.Write("settings.json", R"({"t_cumulativeStages": 5, "t_lastPlayedStage": 5, "t_randomizeStages": 0,
        "qm_unlockIndex": 1, "qm_unlockPercentage": 0.5, "t_Gold_count": 100})");
    auto open = [&] {
        auto s = Open(dir.File("settings.json"));
        s->MergeByLargest("t_cumulativeStages", {"t_lastPlayedStage", "t_randomizeStages"});
        s->MergeByLargest("qm_unlockIndex", {"qm_unlockPercentage"});
        return s;
    };
    auto a = open();
    auto b = open();
    // A goes on three levels into random order and buys a skin; B wins one
    // level and fills its bar, and saves last.
    a->SetInt("t_cumulativeStages", 8);
    a->SetInt("t_lastPlayedStage", 4);
    a->SetInt("t_randomizeStages", 1);
    a->SetInt("qm_unlockIndex", 2);
    a->SetFloat("qm_unlockPercentage", 0.0f);
    ASSERT_TRUE(a->Flush());
    b->SetInt("t_cumulativeStages", 6);
    b->SetInt("t_lastPlayedStage", 6);
    b->SetFloat("qm_unlockPercentage", 0.75f);
    b->SetInt("t_Gold_count", 130);
    ASSERT_TRUE(b->Flush());
    auto c = open();
    EXPECT_EQ(c->GetInt("t_cumulativeStages", 0), 8);
    EXPECT_EQ(c->GetInt("t_lastPlayedStage", 0), 4) << "the level to load goes with the level number";
    EXPECT_EQ(c->GetInt("t_randomizeStages", 0), 1);
    EXPECT_EQ(c->GetInt("qm_unlockIndex", 0), 2);
    EXPECT_EQ(c->GetFloat("qm_unlockPercentage", -1.0f), 0.0f) << "the bar goes with the skins bought";
    EXPECT_EQ(c->GetInt("t_Gold_count", 0), 130);

    // B goes on from the level number it counted before it merged: its next
    // save does not take the stored lead back.
    EXPECT_EQ(b->GetInt("qm_unlockIndex", 0), 2);
    b->SetInt("t_cumulativeStages", 7);
    b->SetInt("t_lastPlayedStage", 7);
    ASSERT_TRUE(b->Flush());
    EXPECT_EQ(b->GetInt("t_cumulativeStages", 0), 8) << "what it plays with is the stored progress again";
    auto d = open();
    EXPECT_EQ(d->GetInt("t_cumulativeStages", 0), 8);
    EXPECT_EQ(d->GetInt("t_lastPlayedStage", 0), 4);

    // A tie goes to the later save.
    auto x = open();
    auto y = open();
    x->SetFloat("qm_unlockPercentage", 0.25f);
    ASSERT_TRUE(x->Flush());
    y->SetFloat("qm_unlockPercentage", 0.5f);
    ASSERT_TRUE(y->Flush());
    EXPECT_EQ(open()->GetFloat("qm_unlockPercentage", -1.0f), 0.5f);
}

// A record that improves by getting smaller (a best time) goes whole, with
// what belongs to it, to the game that has the smaller one, whichever saved
// last; a game without one, or with a value of another kind, has none to keep.
TEST(SettingsStoreTest, TwoStoresOnOneFileKeepTheSmallerRecordWithWhatGoesWithIt) {
    testing::TempDir dir;
    dir.Write("settings.json", R"({"best": 30.0, "run": "thirty"})");
    auto open = [&] {
        auto s = Open(dir.File("settings.json"));
        s->MergeBySmallest("best", {"run"});
        s->MergeBySmallest("other", {"otherRun"});
        return s;
    };
    auto a = open();
    auto b = open();
    a->SetFloat("best", 21.0f);
    a->SetString("run", "twenty-one");
    ASSERT_TRUE(a->Flush());
    b->SetFloat("best", 26.0f);
    b->SetString("run", "twenty-six");
    b->SetFloat("other", 9.0f);  // a record only B has
    b->SetString("otherRun", "nine");
    ASSERT_TRUE(b->Flush());
    auto c = open();
    EXPECT_EQ(c->GetFloat("best", -1.0f), 21.0f);
    EXPECT_EQ(c->GetString("run"), "twenty-one");
    EXPECT_EQ(c->GetFloat("other", -1.0f), 9.0f);
    EXPECT_EQ(c->GetString("otherRun"), "nine");
    // A record of the wrong kind is no record: the real one stays.
    auto x = open();
    auto y = open();
    x->SetString("best", "fast");
    ASSERT_TRUE(x->Flush());
    y->SetString("run", "kept");
    ASSERT_TRUE(y->Flush());
    EXPECT_EQ(open()->GetFloat("best", -1.0f), 21.0f);
}

// Two real games saving into one folder as fast as they can, while a third
// reads the file: every read finds a whole document, no save fails for any
// reason but waiting its turn (and that one is saved on a later try), and at
// the end each game's own progress is there.
TEST(SettingsStoreTest, TwoProcessesSavingAtOnceNeverTearTheFileNorLoseEachOthersProgress) {
    testing::TempDir dir;
    const std::string path = dir.File("settings.json");
    dir.Write("settings.json", "{\"t_Gold_count\": 0}\n");
    constexpr int kSaves = 150;
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            int unexpected = 0;
            auto s = std::make_unique<SettingsStore>(std::make_unique<FileStorage>(path), [&](const std::string& w) {
                // Told that the other game saved (and merged with it), or
                // that it held the folder past the wait on a busy machine,
                // after which the save is tried again: neither loses anything.
                if (w.find("another game saved") == std::string::npos &&
                    w.find("another game saving") == std::string::npos)
                    ++unexpected;
            });
            const std::string own = c == 0 ? "a_levels" : "b_levels";
            std::string padding(3000, c == 0 ? 'a' : 'b');  // long enough to need several writes
            for (int i = 1; i <= kSaves; ++i) {
                s->SetInt(own, i);
                s->SetInt("t_Gold_count", i);
                s->SetString(own + "_note", padding + std::to_string(i));
                s->Flush();
            }
            for (int tries = 0; s->dirty() && tries < 100; ++tries) s->Flush();
            _exit(std::min(unexpected + (s->dirty() ? 1 : 0), 100));
        }
    }
    int reads = 0;
    int torn = 0;
    std::string example;
    int running = 2;
    int statuses[2] = {-1, -1};
    while (running > 0) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        ++reads;
        nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
        if (!doc.is_object()) {
            ++torn;
            if (example.empty()) example = text.str().substr(0, 80) + "...";
        }
        for (int c = 0; c < 2; ++c) {
            int st = 0;
            if (statuses[c] == -1 && waitpid(children[c], &st, WNOHANG) == children[c]) {
                statuses[c] = WIFEXITED(st) ? WEXITSTATUS(st) : 200;
                --running;
            }
        }
    }
    EXPECT_EQ(statuses[0], 0) << "the first game had saves fail";
    EXPECT_EQ(statuses[1], 0) << "the second game had saves fail";
    EXPECT_EQ(torn, 0) << torn << " of " << reads << " reads found no whole document, e.g. " << example;
    std::vector<std::string> warnings;
    auto s = Open(path, &warnings);
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    EXPECT_EQ(s->GetInt("a_levels", 0), kSaves);
    EXPECT_EQ(s->GetInt("b_levels", 0), kSaves);
    EXPECT_EQ(s->GetInt("t_Gold_count", 0), kSaves);
    EXPECT_TRUE(Leftovers(dir).empty()) << Leftovers(dir).front();
}

// A save waits its turn while another game holds the folder, and gives up
// (to try again later) rather than hang when that game never lets go.
TEST(SettingsStoreTest, ASaveWaitsForTheFolderAndRetriesWhenAnotherGameHoldsIt) {
    testing::TempDir dir;
    FileStorage holder(dir.File("settings.json"));
    ASSERT_EQ(holder.Acquire(), Storage::Hold::Held);
    std::vector<std::string> warnings;
    auto s = Open(dir.File("settings.json"), &warnings);
    s->SetInt("t_Gold_count", 3);
    EXPECT_FALSE(s->Flush());
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("another game saving"), std::string::npos) << warnings[0];
    EXPECT_FALSE(dir.Exists("settings.json"));
    holder.Release();
    EXPECT_TRUE(s->Flush());
    EXPECT_EQ(Open(dir.File("settings.json"))->GetInt("t_Gold_count", 0), 3);
}

// A game killed mid-save leaves its temporary file; the next game to save
// into the folder clears it away.
TEST(SettingsStoreTest, TemporaryFilesOfGamesThatDiedMidSaveAreClearedAway) {
    testing::TempDir dir;
    dir.Write("settings.json.tmp-99999999", "{\"half\": ");
    dir.Write("settings.json.tmp-notapid", "not ours to remove");
    auto s = Open(dir.File("settings.json"));
    s->SetInt("k", 1);
    ASSERT_TRUE(s->Flush());
    EXPECT_FALSE(dir.Exists("settings.json.tmp-99999999"));
    EXPECT_TRUE(dir.Exists("settings.json.tmp-notapid"));
}

}  // namespace
}  // namespace wobble
