// The settings document in browser storage: kept whole through the store,
// and a value cut short, damaged or refused never read back as settings.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/web/browser_storage.h"
#include "engine/settings/settings_store.h"

namespace wobble {
namespace {

// localStorage as a map the test can look into and make refuse writes.
struct MapBackend : KeyValueBackend {
    // Not owned: the map belongs to the test and outlives the backend, which lets a second store
    // open on what the first one left, as after a reload.
    std::map<std::string, std::string>* values;
    // Blocks Set alone; reading and removing still work, as with a storage that is full.
    bool refuse = false;
    explicit MapBackend(std::map<std::string, std::string>* v) : values(v) {}
    bool Get(const std::string& key, std::string& out) override {
        auto it = values->find(key);
        if (it == values->end()) return false;
        out = it->second;
        return true;
    }
    bool Set(const std::string& key, const std::string& value) override {
        if (refuse) return false;
        (*values)[key] = value;
        return true;
    }
    void Remove(const std::string& key) override { values->erase(key); }
    bool Has(const std::string& key) override { return values->count(key) != 0; }
    std::string Name() const override { return "the test's map"; }
};

constexpr const char* kKey = "wobble/settings.json";

// The store owns the storage, which owns the backend, so the backend pointer is good only while
// the store lives.
struct Opened {
    std::unique_ptr<SettingsStore> store;
    MapBackend* backend = nullptr;
    std::vector<std::string> warnings;
};

// Stands for one page load: each call builds a new store over the same map, and the store reads
// the saved value while it is being built.
std::unique_ptr<Opened> Open(std::map<std::string, std::string>& values) {
    auto o = std::make_unique<Opened>();
    auto backend = std::make_unique<MapBackend>(&values);
    o->backend = backend.get();
    // The store can warn from within its constructor, before Open returns. The callback holds the
    // address of the heap object, which stays the same when the unique_ptr is handed to the
    // caller.
    Opened* raw = o.get();
    o->store = std::make_unique<SettingsStore>(std::make_unique<BrowserStorage>(std::move(backend), kKey),
                                               [raw](const std::string& w) { raw->warnings.push_back(w); });
    return o;
}

TEST(BrowserStorageTest, ProgressSurvivesAReload) {
    std::map<std::string, std::string> values;
    {
        auto o = Open(values);
        o->store->SetInt("t_Gold_count", 120);
        o->store->SetInt("t_lastPlayedStage", 2);
        // Quotes need escaping in JSON and the last two bytes are one UTF-8 character; both must
        // come back byte for byte.
        o->store->SetString("name", "jelly \"one\" \xc3\xa9");
        ASSERT_TRUE(o->store->Flush());
    }
    ASSERT_EQ(values.count(kKey), 1u);
    auto o = Open(values);
    EXPECT_TRUE(o->warnings.empty());
    EXPECT_EQ(o->store->GetInt("t_Gold_count"), 120);
    EXPECT_EQ(o->store->GetInt("t_lastPlayedStage"), 2);
    EXPECT_EQ(o->store->GetString("name"), "jelly \"one\" \xc3\xa9");
}

TEST(BrowserStorageTest, AValueCutShortAnywhereIsNeverReadBack) {
    std::map<std::string, std::string> good;
    {
        auto o = Open(good);
        o->store->SetInt("t_Gold_count", 120);
        o->store->SetFloat("qm_unlockPercentage", 0.5f);
        ASSERT_TRUE(o->store->Flush());
    }
    const std::string whole = good[kKey];
    // Starts at 0, so an empty value is tried too: a key that is present but empty counts as
    // damaged, unlike a missing key, which opens without a warning.
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        std::map<std::string, std::string> values{{kKey, whole.substr(0, cut)}};
        auto o = Open(values);
        // The default of -1 was never saved, so getting it back shows that nothing was taken from
        // the cut value.
        EXPECT_EQ(o->store->GetInt("t_Gold_count", -1), -1);
        EXPECT_TRUE(o->store->loadedCorrupt());
        EXPECT_EQ(o->warnings.size(), 1u);
        // Kept aside, not lost; the key itself is free for the next save.
        EXPECT_EQ(values.count(kKey), 0u);
        ASSERT_EQ(values.count(std::string(kKey) + ".corrupt-1"), 1u);
        EXPECT_EQ(values[std::string(kKey) + ".corrupt-1"], whole.substr(0, cut));
    }
}

TEST(BrowserStorageTest, ADamagedByteOrAForeignValueIsSetAside) {
    std::map<std::string, std::string> good;
    {
        auto o = Open(good);
        o->store->SetInt("t_Gold_count", 120);
        ASSERT_TRUE(o->store->Flush());
    }
    std::string flipped = good[kKey];
    // Turns 120 into 190. The length stays the same, so a check of length or of JSON syntax alone
    // would let it through.
    flipped[flipped.find("120") + 1] = '9';  // still valid JSON, but not what was written
    // The others are a whole value with one extra byte, a header with a letter where a number
    // belongs, and valid JSON without the header.
    const std::string cases[] = {flipped, good[kKey] + " ", "wobble:1:x:00000000\n{}", "[1, 2, 3]"};
    for (const std::string& stored : cases) {
        SCOPED_TRACE(stored);
        std::map<std::string, std::string> values{{kKey, stored}};
        auto o = Open(values);
        EXPECT_EQ(o->store->GetInt("t_Gold_count", -1), -1);
        EXPECT_EQ(o->warnings.size(), 1u);
        EXPECT_EQ(values[std::string(kKey) + ".corrupt-1"], stored);
    }
}

TEST(BrowserStorageTest, EveryUnreadableCopyIsKeptUnderAKeyOfItsOwn) {
    std::map<std::string, std::string> values{{kKey, "first"}};
    // The returned store is dropped at once; opening it is enough to move the bad value aside. The
    // second time the name ending in 1 is taken, so the copy goes to 2 instead of replacing the
    // first.
    Open(values);
    values[kKey] = "second";
    Open(values);
    EXPECT_EQ(values[std::string(kKey) + ".corrupt-1"], "first");
    EXPECT_EQ(values[std::string(kKey) + ".corrupt-2"], "second");
}

TEST(BrowserStorageTest, ARefusedWriteIsReportedAndLosesNothing) {
    std::map<std::string, std::string> values;
    auto o = Open(values);
    o->store->SetInt("t_Gold_count", 5);
    ASSERT_TRUE(o->store->Flush());
    const std::string saved = values[kKey];
    // Set only after a good save, so there is an older value that the failed write could have
    // harmed.
    o->backend->refuse = true;  // storage full
    o->store->SetInt("t_Gold_count", 6);
    EXPECT_FALSE(o->store->Flush());
    EXPECT_TRUE(o->store->dirty()) << "the change waits for a later save";
    EXPECT_EQ(values[kKey], saved);
    // This single warning is for the failed save; opening the empty storage gave none.
    EXPECT_EQ(o->warnings.size(), 1u);
    EXPECT_TRUE(o->store->saveFailing());
    EXPECT_NE(o->store->saveFailure().find("refused"), std::string::npos) << o->store->saveFailure();
    o->backend->refuse = false;
    EXPECT_TRUE(o->store->Flush());
    // Reads through a new store, since the old one would answer 6 from memory even if nothing had
    // been written.
    EXPECT_EQ(Open(values)->store->GetInt("t_Gold_count"), 6);
}

TEST(BrowserStorageTest, AnUnreadableValueThatCannotBeCopiedStaysWhereItIs) {
    std::map<std::string, std::string> values{{kKey, "not whole"}};
    auto backend = std::make_unique<MapBackend>(&values);
    backend->refuse = true;
    BrowserStorage storage(std::move(backend), kKey);
    // Moving aside is a copy followed by a removal. With the copy refused the original must stay,
    // or the only copy would be gone.
    EXPECT_FALSE(storage.SetAside());
    EXPECT_EQ(values[kKey], "not whole");
    EXPECT_EQ(values.size(), 1u);

    // Through the store (the storage full as it opens): it is not said to be
    // kept aside, and the game's saves do not write over it once the storage
    // has room again.
    auto o = std::make_unique<Opened>();
    auto full = std::make_unique<MapBackend>(&values);
    // Must be set before the store is built, because the store tries to move the bad value during
    // construction. Open would hand back the backend too late for that.
    full->refuse = true;
    MapBackend* fullRaw = full.get();
    Opened* raw = o.get();
    o->store = std::make_unique<SettingsStore>(std::make_unique<BrowserStorage>(std::move(full), kKey),
                                               [raw](const std::string& w) { raw->warnings.push_back(w); });
    ASSERT_EQ(o->warnings.size(), 1u);
    EXPECT_EQ(o->warnings[0].find("kept aside"), std::string::npos) << o->warnings[0];
    EXPECT_NE(o->warnings[0].find("could not be moved aside"), std::string::npos) << o->warnings[0];
    fullRaw->refuse = false;
    o->store->SetInt("t_Gold_count", 3);
    // Still fails although writes are accepted again: a save now would replace the one copy of the
    // unreadable value.
    EXPECT_FALSE(o->store->Flush());
    EXPECT_EQ(values[kKey], "not whole");
    EXPECT_EQ(values.size(), 1u);
}

// The page's lock between tabs as a test sets it.
struct TestTabLock : TabLock {
    // Points at the test's variable, so the answer can change after the lock has been moved into
    // the storage.
    State* now;
    explicit TestTabLock(State* s) : now(s) {}
    State state() override { return *now; }
};

// Two tabs of the page on one storage: only the one that owns the progress
// saves. The other plays from memory, is told why once, and when the owner
// has gone and the lock comes to it, saves its changes merged with what the
// owner left.
TEST(BrowserStorageTest, OnlyTheTabThatOwnsTheProgressSavesAndTheOtherMergesWhenItsTurnComes) {
    std::map<std::string, std::string> values;
    {
        auto first = Open(values);
        first->store->SetInt("t_Gold_count", 40);
        first->store->SetInt("t_soundOn", 1);
        ASSERT_TRUE(first->store->Flush());
    }
    // Like Open, but with a tab lock. Stores made by Open have none and save freely, which is how
    // the test seeds and inspects the map.
    auto open = [&](TabLock::State* state) {
        auto o = std::make_unique<Opened>();
        Opened* raw = o.get();
        auto backend = std::make_unique<MapBackend>(&values);
        o->backend = backend.get();
        o->store = std::make_unique<SettingsStore>(
            std::make_unique<BrowserStorage>(std::move(backend), kKey, std::make_unique<TestTabLock>(state)),
            [raw](const std::string& w) { raw->warnings.push_back(w); });
        return o;
    };
    TabLock::State ownerState = TabLock::State::Owner;
    TabLock::State guestState = TabLock::State::Guest;
    auto owner = open(&ownerState);
    auto guest = open(&guestState);

    guest->store->SetInt("t_soundOn", 0);
    // About three seconds of frames, followed by an explicit flush, give the store many chances to
    // repeat its warning.
    for (double now = 0.0; now < 3.0; now += 1.0 / 60.0) guest->store->Tick(now);
    EXPECT_FALSE(guest->store->Flush());
    ASSERT_EQ(guest->warnings.size(), 1u) << "told once";
    EXPECT_NE(guest->warnings[0].find("another tab of the game holds the progress"), std::string::npos) << guest->warnings[0];
    EXPECT_TRUE(guest->store->saveFailing());
    EXPECT_EQ(Open(values)->store->GetInt("t_soundOn", -1), 1) << "nothing of the guest's reached the storage";

    // The guest loaded 40 before this and still holds it in memory. If it later wrote its whole
    // document instead of merging its own changes, the gold would fall from 90 back to 40.
    owner->store->SetInt("t_Gold_count", 90);
    ASSERT_TRUE(owner->store->Flush());
    EXPECT_TRUE(owner->warnings.empty());

    // The owner's tab closes; the lock comes to the other.
    owner.reset();
    guestState = TabLock::State::Owner;
    // One tick has to notice the new owner state, merge and save; no flush is called.
    guest->store->Tick(10.0);
    EXPECT_FALSE(guest->store->dirty());
    auto after = Open(values);
    EXPECT_EQ(after->store->GetInt("t_soundOn", -1), 0) << "the guest's change";
    EXPECT_EQ(after->store->GetInt("t_Gold_count", -1), 90) << "the owner's gold, kept";
}

// Until the browser has answered whether this tab owns the progress, a save
// waits without a word, and goes the moment the answer comes.
TEST(BrowserStorageTest, ASaveWaitsQuietlyForTheBrowsersAnswer) {
    std::map<std::string, std::string> values;
    TabLock::State state = TabLock::State::Asking;
    // Declared before the store, as are the map and the lock state, so everything the store refers
    // to outlives it.
    std::vector<std::string> warnings;
    auto backend = std::make_unique<MapBackend>(&values);
    SettingsStore store(std::make_unique<BrowserStorage>(std::move(backend), kKey, std::make_unique<TestTabLock>(&state)),
                        [&](const std::string& w) { warnings.push_back(w); });
    store.SetInt("t_lastPlayedStage", 1);
    store.Tick(0.0);
    store.Tick(0.02);
    // An unanswered lock holds the save back as a guest's does, but does not count as a failure.
    EXPECT_TRUE(values.empty());
    EXPECT_FALSE(store.saveFailing());
    state = TabLock::State::Owner;
    store.Tick(0.04);  // the next frame, not a second later
    EXPECT_FALSE(store.dirty());
    EXPECT_EQ(values.count(kKey), 1u);
    EXPECT_TRUE(warnings.empty());
}

TEST(BrowserStorageTest, WrapAndUnwrapAgreeAndRejectWhatIsNotWhole) {
    // Covers an empty document, a line break at the end, an escaped null character and a body of
    // 3000 bytes.
    for (const std::string& doc : {std::string(), std::string("{}\n"), std::string("{\"a\": \"\\u0000\"}"), std::string(3000, 'x')}) {
        std::string back;
        ASSERT_TRUE(BrowserStorage::Unwrap(BrowserStorage::Wrap(doc), back));
        EXPECT_EQ(back, doc);
    }
    std::string out = "untouched";
    // Headers that stop early, a negative number, another number after the first colon, and one
    // too large for 64 bits.
    for (const char* bad : {"", "wobble:1:", "wobble:1:2:", "wobble:1:-2:00000000\n{}", "wobble:2:2:00000000\n{}",
                            "wobble:1:99999999999999999999:00000000\n{}"}) {
        EXPECT_FALSE(BrowserStorage::Unwrap(bad, out)) << bad;
    }
    // The same string went through every failed call, so a partial write by any of them would show
    // here.
    EXPECT_EQ(out, "untouched");
    // The null map is never reached: describing the storage needs only the backend's name and the
    // key.
    EXPECT_EQ(BrowserStorage(std::make_unique<MapBackend>(nullptr), kKey).Describe(),
              "the test's map \"wobble/settings.json\"");
}

}  // namespace
}  // namespace wobble
