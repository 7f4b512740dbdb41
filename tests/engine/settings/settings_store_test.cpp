// The settings store: kinds kept apart, throttled atomic writes, corrupt
// documents set aside, and a killed writer never leaving an unreadable file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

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

}  // namespace
}  // namespace wobble
