// The settings store: ints, floats and strings by key, kept as one JSON
// document in a Storage. Changes mark it dirty; Tick() writes at most once a
// second while dirty, Flush() writes at once (at exit). A document that does
// not parse (or is over 4 MB) is set aside, defaults are used, and one
// warning is logged. A single value of another kind or out of range (a
// number past an int or a float) reads as missing and costs no other key.
// When writes fail (a folder that cannot be made or refuses files) play goes
// on with the values in memory: one warning, then quiet retries at the same pace.
// A document that is there but cannot be read (no permission), or a bad one
// that cannot be moved aside, is left exactly where it is: the game plays with
// its progress in memory and says why, once.
//
// Two games may share the stored document (two windows on one folder, two
// tabs). Each save holds the storage, reads what is there and, when another
// game saved meanwhile, merges before writing: a key only one game changed
// keeps that change, a key both changed takes the later save, and a group
// registered with MergeByLargest goes whole to the game that is further on
// (and is never taken back by a save); one registered with MergeBySmallest to
// the game with the smaller lead (a best time, with the run that made it).
//
//   store.MergeByLargest("t_cumulativeStages", {"t_lastPlayedStage", "t_randomizeStages"});
//   store.MergeBySmallest("rec_level7_best", {"rec_level7_ghost"});
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/settings/storage.h"

namespace wobble {

class SettingsStore {
public:
    using Value = std::variant<int, float, std::string>;
    using Warn = std::function<void(const std::string&)>;

    explicit SettingsStore(std::unique_ptr<Storage> storage, Warn warn = nullptr);
    ~SettingsStore();

    // A key that holds another kind of value reads as missing.
    bool HasKey(const std::string& key) const { return values_.count(key) != 0; }
    bool HasInt(const std::string& key) const;
    bool HasFloat(const std::string& key) const;
    int GetInt(const std::string& key, int fallback = 0) const;
    float GetFloat(const std::string& key, float fallback = 0.0f) const;
    std::string GetString(const std::string& key, const std::string& fallback = {}) const;
    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);
    void DeleteKey(const std::string& key);

    // These keys go together, to whichever of this game's values and the
    // stored ones has the larger int under `lead` (the level reached, the
    // skins bought: numbers that only grow): a save never takes the lead
    // back, whoever saved last. A tie goes to the side that changed them,
    // the later save when both did. Asking again for the same lead replaces
    // its group.
    void MergeByLargest(const std::string& lead, std::vector<std::string> followers = {});
    // The same for a record that only improves by getting smaller (a best
    // time): the keys go to the side with the smaller float under `lead`; a
    // side without one has none to keep.
    void MergeBySmallest(const std::string& lead, std::vector<std::string> followers = {});

    // Called every frame with wall-clock seconds; writes when dirty and a second has passed.
    void Tick(double nowSeconds);
    // Writes now if dirty. Returns false when the write failed.
    bool Flush();
    // True while changes are held in memory because the latest write failed
    // (or because the stored document may not be written over this run).
    bool saveFailing() const { return dirty_ && (writeFailing_ || memoryOnly_); }
    // Why the latest write failed, for the message at exit.
    std::string saveFailure() const;
    // True when the stored document is left alone for this run (it could not
    // be read, or was bad and could not be moved aside): nothing is written.
    bool memoryOnly() const { return memoryOnly_; }
    // How many saves found another game's save there and merged with it.
    int mergeCount() const { return mergeCount_; }

    // Every key and its value, in key order (for hashing and inspection).
    const std::map<std::string, Value>& values() const { return values_; }
    bool dirty() const { return dirty_; }
    int writeCount() const { return writeCount_; }
    Storage& storage() { return *storage_; }
    // Set when the stored document could not be used at load.
    bool loadedCorrupt() const { return loadedCorrupt_; }

    static constexpr double kMinSecondsBetweenWrites = 1.0;

    // The document as the store holds it: values it can read, and the ones it
    // cannot (as JSON text, kept as written until the game sets their key).
    struct Document {
        std::map<std::string, Value> values;
        std::map<std::string, std::string> unreadable;
    };

private:
    enum class Saved { Written, Deferred, Failed };
    struct MergeGroup {
        std::string lead;
        std::vector<std::string> keys;  // the lead first
        bool smallest = false;          // the smaller float lead wins (else the larger int)
    };
    void AddMergeGroup(MergeGroup g);

    void Load();
    Saved Save();
    void Merge(const Document& theirs);
    void KeepInMemory(const std::string& why, const std::string& message);
    void FailWrite(const std::string& why);
    std::string Serialize() const;
    void Set(const std::string& key, Value v);

    std::unique_ptr<Storage> storage_;
    Warn warn_;
    std::map<std::string, Value> values_;
    // Stored values the store cannot read, as written (JSON text): kept in
    // the document until the game sets or deletes their key.
    std::map<std::string, std::string> unreadable_;
    // The document as this store last read or wrote it, in the storage's own
    // text and as values: what another game's save is told apart from and
    // what a merge compares both sides with.
    std::string syncedText_;
    bool synced_ = false;
    Document base_;
    std::vector<MergeGroup> groups_;
    bool dirty_ = false;
    bool loadedCorrupt_ = false;
    bool memoryOnly_ = false;
    bool writeFailing_ = false;  // the latest write failed; warned once for this run of failures
    bool toldOfMerge_ = false;
    std::string failure_;         // why the latest save failed
    bool everWritten_ = false;
    double lastWrite_ = 0.0;
    int writeCount_ = 0;
    int mergeCount_ = 0;
};

}  // namespace wobble
