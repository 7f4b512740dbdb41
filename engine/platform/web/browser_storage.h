// The settings document in the browser's key-value storage (localStorage on
// the page; a map in tests). The browser replaces one key's value whole, and
// each value carries its length and checksum besides, so a value cut short or
// damaged is never read back as settings: the store finds it unreadable, sets
// it aside under a key of its own, warns, and starts from defaults.
// Tabs of one page share that storage: a TabLock says whether this tab owns
// the progress. Only the owner saves; another tab plays with its progress in
// memory (the store says so once), and saves, merged with what the owner
// left, once the owner has gone and the lock has come to it.
//
//   auto storage = std::make_unique<BrowserStorage>(std::make_unique<LocalStorageBackend>(), "wobble/settings.json",
//                                                   std::make_unique<WebTabLock>("wobble/settings.json"));
#pragma once

#include <memory>
#include <string>

#include "engine/settings/storage.h"

namespace wobble {

// One key-value store of strings, as browsers offer it.
class KeyValueBackend {
public:
    virtual ~KeyValueBackend() = default;
    virtual bool Get(const std::string& key, std::string& out) = 0;
    // False when the browser refused (storage full, storage turned off).
    virtual bool Set(const std::string& key, const std::string& value) = 0;
    virtual void Remove(const std::string& key) = 0;
    virtual bool Has(const std::string& key) = 0;
    virtual std::string Name() const = 0;
};

// Which tab of the page owns the progress (the browser's lock between tabs).
class TabLock {
public:
    enum class State {
        Asking,  // asked the browser, no answer yet
        Owner,   // this tab holds the lock until it closes
        Guest,   // another tab holds it; this one waits in line for it
    };
    virtual ~TabLock() = default;
    virtual State state() = 0;
};

class BrowserStorage : public Storage {
public:
    // Without a lock the tab counts as the owner.
    BrowserStorage(std::unique_ptr<KeyValueBackend> backend, std::string key, std::unique_ptr<TabLock> lock = nullptr);

    bool Read(std::string& out) override;
    bool Write(const std::string& data) override;
    bool SetAside() override;
    std::string Describe() const override;
    std::string LastWriteError() const override { return lastWriteError_; }
    Hold Acquire() override;

    KeyValueBackend& backend() { return *backend_; }
    const std::string& key() const { return key_; }

    // The stored form of a document, and back; Unwrap is false for a value
    // that is not whole (and its header, which Read then hands over, is not JSON).
    static std::string Wrap(const std::string& document);
    static bool Unwrap(const std::string& stored, std::string& document);

private:
    std::unique_ptr<KeyValueBackend> backend_;
    std::string key_;
    std::unique_ptr<TabLock> lock_;
    std::string lastWriteError_;
};

}  // namespace wobble
