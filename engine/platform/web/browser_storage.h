// The settings document in the browser's key-value storage (localStorage on
// the page; a map in tests). The browser replaces one key's value whole, and
// each value carries its length and checksum besides, so a value cut short or
// damaged is never read back as settings: the store finds it unreadable, sets
// it aside under a key of its own, warns, and starts from defaults.
//
//   auto storage = std::make_unique<BrowserStorage>(std::make_unique<LocalStorageBackend>(), "wobble/settings.json");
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

class BrowserStorage : public Storage {
public:
    BrowserStorage(std::unique_ptr<KeyValueBackend> backend, std::string key);

    bool Read(std::string& out) override;
    bool Write(const std::string& data) override;
    void SetAside() override;
    std::string Describe() const override;
    std::string LastWriteError() const override { return lastWriteError_; }

    KeyValueBackend& backend() { return *backend_; }
    const std::string& key() const { return key_; }

    // The stored form of a document, and back; Unwrap is false for a value
    // that is not whole (and its header, which Read then hands over, is not JSON).
    static std::string Wrap(const std::string& document);
    static bool Unwrap(const std::string& stored, std::string& document);

private:
    std::unique_ptr<KeyValueBackend> backend_;
    std::string key_;
    std::string lastWriteError_;
};

}  // namespace wobble
