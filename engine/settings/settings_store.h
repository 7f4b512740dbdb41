// The settings store: ints, floats and strings by key, kept as one JSON
// document in a Storage. Changes mark it dirty; Tick() writes at most once a
// second while dirty, Flush() writes at once (at exit). A document that does
// not parse (or is over 4 MB) is set aside, defaults are used, and one
// warning is logged. A single value of another kind or out of range (a
// number past an int or a float) reads as missing and costs no other key.
// When writes fail (a folder that cannot be made or refuses files) play goes
// on with the values in memory: one warning, then quiet retries at the same pace.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>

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

    // Called every frame with wall-clock seconds; writes when dirty and a second has passed.
    void Tick(double nowSeconds);
    // Writes now if dirty. Returns false when the write failed.
    bool Flush();
    // True while changes are held in memory because the latest write failed.
    bool saveFailing() const { return dirty_ && writeFailing_; }
    // Why the latest write failed, for the message at exit.
    std::string saveFailure() const;

    // Every key and its value, in key order (for hashing and inspection).
    const std::map<std::string, Value>& values() const { return values_; }
    bool dirty() const { return dirty_; }
    int writeCount() const { return writeCount_; }
    Storage& storage() { return *storage_; }
    // Set when the stored document could not be used at load.
    bool loadedCorrupt() const { return loadedCorrupt_; }

    static constexpr double kMinSecondsBetweenWrites = 1.0;

private:
    void Load();
    std::string Serialize() const;
    void Set(const std::string& key, Value v);

    std::unique_ptr<Storage> storage_;
    Warn warn_;
    std::map<std::string, Value> values_;
    // Stored values the store cannot read, as written (JSON text): kept in
    // the document until the game sets or deletes their key.
    std::map<std::string, std::string> unreadable_;
    bool dirty_ = false;
    bool loadedCorrupt_ = false;
    bool writeFailing_ = false;  // the latest write failed; warned once for this run of failures
    bool everWritten_ = false;
    double lastWrite_ = 0.0;
    int writeCount_ = 0;
};

}  // namespace wobble
