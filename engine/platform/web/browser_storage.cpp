#include "engine/platform/web/browser_storage.h"

#include <cstdint>
#include <cstdio>

namespace wobble {

namespace {

// "wobble:1:<byte length>:<FNV-1a of the bytes, 8 hex digits>\n", then the document.
constexpr const char* kMagic = "wobble:1:";

std::uint32_t Fnv1a(const std::string& bytes) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

std::string Hex8(std::uint32_t v) {
    char buf[9];
    std::snprintf(buf, sizeof(buf), "%08x", static_cast<unsigned>(v));
    return buf;
}

}  // namespace

BrowserStorage::BrowserStorage(std::unique_ptr<KeyValueBackend> backend, std::string key, std::unique_ptr<TabLock> lock)
    : backend_(std::move(backend)), key_(std::move(key)), lock_(std::move(lock)) {}

Storage::Hold BrowserStorage::Acquire() {
    if (!lock_) return Hold::Held;
    switch (lock_->state()) {
        case TabLock::State::Owner: return Hold::Held;
        case TabLock::State::Asking: return Hold::NotYet;
        case TabLock::State::Guest: break;
    }
    lastWriteError_ = "another tab of the game holds the progress; this tab keeps its own in memory until that tab is closed";
    return Hold::Refused;
}

std::string BrowserStorage::Wrap(const std::string& document) {
    return std::string(kMagic) + std::to_string(document.size()) + ":" + Hex8(Fnv1a(document)) + "\n" + document;
}

bool BrowserStorage::Unwrap(const std::string& stored, std::string& document) {
    const std::string magic = kMagic;
    if (stored.compare(0, magic.size(), magic) != 0) return false;
    std::size_t colon = stored.find(':', magic.size());
    std::size_t newline = stored.find('\n', magic.size());
    if (colon == std::string::npos || newline == std::string::npos || colon > newline) return false;
    const std::string length = stored.substr(magic.size(), colon - magic.size());
    if (length.empty() || length.size() > 12 || length.find_first_not_of("0123456789") != std::string::npos) return false;
    const std::size_t size = static_cast<std::size_t>(std::stoull(length));
    const std::string sum = stored.substr(colon + 1, newline - colon - 1);
    if (stored.size() - newline - 1 != size) return false;
    std::string body = stored.substr(newline + 1);
    if (sum != Hex8(Fnv1a(body))) return false;
    document = std::move(body);
    return true;
}

bool BrowserStorage::Read(std::string& out) {
    std::string stored;
    if (!backend_->Get(key_, stored)) return false;
    // A value that is not whole goes to the store as it is kept: its header is
    // not JSON, so the store sets it aside, warns and starts from defaults.
    if (!Unwrap(stored, out)) out = std::move(stored);
    return true;
}

bool BrowserStorage::Write(const std::string& data) {
    const bool ok = backend_->Set(key_, Wrap(data));
    lastWriteError_ = ok ? std::string() : "the browser refused to keep it (its storage is full or turned off)";
    return ok;
}

bool BrowserStorage::SetAside() {
    std::string stored;
    if (!backend_->Get(key_, stored)) return true;  // nothing left to keep
    // Keep every unreadable copy, each under a key of its own.
    std::string aside;
    for (int i = 1; i <= 10000; ++i) {
        aside = key_ + ".corrupt-" + std::to_string(i);
        if (!backend_->Has(aside)) break;
    }
    // When the copy cannot be kept (storage full) the original stays where it
    // is: it is never thrown away.
    if (!backend_->Set(aside, stored)) return false;
    backend_->Remove(key_);
    return true;
}

std::string BrowserStorage::Describe() const { return backend_->Name() + " \"" + key_ + "\""; }

}  // namespace wobble
