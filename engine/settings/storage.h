// Where the settings store keeps its one document: a file on the desktop,
// the browser's storage on the web, memory in tests. Writes must be atomic:
// after a crash the previous document or the new one is there, never a mix.
// Several games may share one place (two windows, two tabs): a save holds the
// place (Acquire) while it reads what is there, merges and writes, then lets
// it go (Release).
#pragma once

#include <cstddef>
#include <string>

namespace wobble {

// The largest settings document the store reads; a bigger one is set aside.
// Storages need read no more than one byte past it to show that it is too big.
// The game's own documents stay well inside it: progress is a few hundred
// bytes, and each level's records at most 33 KB (its ghost 32 KB), some 1.3
// MB for forty levels.
constexpr std::size_t kMaxSettingsDocumentBytes = std::size_t{4} << 20;

class Storage {
public:
    enum class Hold {
        Held,     // this game may save now; call Release after
        NotYet,   // not known yet whether this game may save (asked, no answer): try later, nothing to tell
        Refused,  // another game holds the place; LastWriteError says so
    };

    virtual ~Storage() = default;
    // False when there is nothing stored yet, or when something is there that
    // cannot be read: then ReadError() says why ("permission denied").
    virtual bool Read(std::string& out) = 0;
    // Why the latest Read found something it could not read; empty when
    // there was simply nothing there (or it was read).
    virtual std::string ReadError() const { return {}; }
    virtual bool Write(const std::string& data) = 0;
    // Moves an unreadable document out of the way, keeping it for inspection.
    // False when it could not be moved: then it is still where it was.
    virtual bool SetAside() = 0;
    // Names the place in messages (a file path, a storage key).
    virtual std::string Describe() const = 0;
    // Why the latest Write (or Acquire) failed, in a few words ("the folder cannot be created"); empty if unknown.
    virtual std::string LastWriteError() const { return {}; }
    // Keeps the other games that share this place from saving until Release.
    virtual Hold Acquire() { return Hold::Held; }
    virtual void Release() {}
};

class MemoryStorage : public Storage {
public:
    bool Read(std::string& out) override {
        if (!has_) return false;
        out = data_;
        return true;
    }
    bool Write(const std::string& data) override {
        data_ = data;
        has_ = true;
        ++writes;
        return true;
    }
    bool SetAside() override {
        asideData = data_;
        has_ = false;
        data_.clear();
        return true;
    }
    std::string Describe() const override { return "memory"; }

    void Preset(const std::string& data) {
        data_ = data;
        has_ = true;
    }
    const std::string& data() const { return data_; }
    bool has() const { return has_; }

    int writes = 0;
    std::string asideData;

private:
    std::string data_;
    bool has_ = false;
};

}  // namespace wobble
