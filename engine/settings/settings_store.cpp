#include "engine/settings/settings_store.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <set>

#include <nlohmann/json.hpp>

namespace wobble {

SettingsStore::SettingsStore(std::unique_ptr<Storage> storage, Warn warn)
    : storage_(std::move(storage)), warn_(std::move(warn)) {
    Load();
}

SettingsStore::~SettingsStore() = default;

namespace {

using Json = nlohmann::json;
using Document = SettingsStore::Document;

// Larger than any settings document the game writes by far.
constexpr std::size_t kMaxDocumentBytes = kMaxSettingsDocumentBytes;
// Values nested deeper are not kept (the game stores flat values only).
constexpr int kMaxKeptDepth = 16;

enum class Reading { Value, Unreadable, Dropped };

// One stored value as the store's kinds: a whole number that fits an int, a
// number that fits a float, a string. Anything else is Unreadable (kept as
// written), or Dropped when writing it back could not reproduce it.
Reading ReadValue(const Json& v, SettingsStore::Value& out) {
    if (v.is_number_unsigned()) {
        if (v.get<std::uint64_t>() > static_cast<std::uint64_t>(INT32_MAX)) return Reading::Unreadable;
        out = static_cast<int>(v.get<std::uint64_t>());
        return Reading::Value;
    }
    if (v.is_number_integer()) {
        auto n = v.get<std::int64_t>();
        if (n < INT32_MIN || n > INT32_MAX) return Reading::Unreadable;
        out = static_cast<int>(n);
        return Reading::Value;
    }
    if (v.is_number_float()) {
        double d = v.get<double>();
        if (!std::isfinite(d)) return Reading::Dropped;  // JSON cannot hold it: it would come back as null
        if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) return Reading::Unreadable;
        out = static_cast<float>(d);
        return Reading::Value;
    }
    if (v.is_string()) {
        out = v.get<std::string>();
        return Reading::Value;
    }
    return v.is_discarded() ? Reading::Dropped : Reading::Unreadable;
}

Json JsonOf(const SettingsStore::Value& v) {
    if (const int* i = std::get_if<int>(&v)) return *i;
    if (const float* f = std::get_if<float>(&v)) return static_cast<double>(*f);
    return std::get<std::string>(v);
}

// A value as the document would hold it, to tell whether two sides agree.
std::optional<std::string> TextOf(const Document& doc, const std::string& key) {
    auto v = doc.values.find(key);
    if (v != doc.values.end()) return JsonOf(v->second).dump(-1, ' ', false, Json::error_handler_t::replace);
    auto u = doc.unreadable.find(key);
    if (u != doc.unreadable.end()) return u->second;
    return std::nullopt;
}

void CopyKey(const Document& from, const std::string& key, Document& to) {
    to.values.erase(key);
    to.unreadable.erase(key);
    auto v = from.values.find(key);
    if (v != from.values.end()) to.values[key] = v->second;
    auto u = from.unreadable.find(key);
    if (u != from.unreadable.end()) to.unreadable[key] = u->second;
}

// A number too large for a double ("1e309") makes the JSON parser refuse the
// whole text. Such a number at the top level is swapped for `marker` (a
// string the text does not hold) so that only its key is lost; deeper inside
// a value it becomes null, which keeps that value's shape.
std::string TameOverflowingNumbers(const std::string& text, const std::string& marker, bool& changed) {
    changed = false;
    std::string out;
    int depth = 0;
    std::size_t copied = 0;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                if (text[i] == '\\') ++i;
            }
            ++i;
            continue;
        }
        if (c == '{' || c == '[') ++depth;
        if (c == '}' || c == ']') --depth;
        if (c != '-' && (c < '0' || c > '9')) {
            ++i;
            continue;
        }
        std::size_t end = text.find_first_not_of("0123456789+-.eE", i);
        if (end == std::string::npos) end = text.size();
        const std::string token = text.substr(i, end - i);
        const double v = std::strtod(token.c_str(), nullptr);
        if (std::isinf(v)) {
            if (!changed) out.reserve(text.size());
            changed = true;
            out.append(text, copied, i - copied);
            out += depth == 1 ? "\"" + marker + "\"" : std::string("null");
            copied = end;
        }
        i = end;
    }
    if (changed) out.append(text, copied, std::string::npos);
    return out;
}

// Reads a stored document; false with `problem` when it cannot be used as a whole.
bool ParseDocument(const std::string& raw, Document& out, std::string& problem) {
    out = {};
    if (raw.size() > kMaxDocumentBytes) {
        problem = "it is larger than " + std::to_string(kMaxDocumentBytes >> 20) + " MB";
        return false;
    }
    std::string marker = "wobble: a number too large to keep";
    while (raw.find(marker) != std::string::npos) marker += "!";
    bool tamed = false;
    const std::string tamedText = TameOverflowingNumbers(raw, marker, tamed);
    const std::string& text = tamed ? tamedText : raw;
    // Containers nested past any use are skipped while parsing (the parser
    // itself keeps no stack of its own), and the key holding one is
    // dropped whole, so nothing deep is ever copied or written back.
    std::string key;
    std::set<std::string> tooDeep;
    auto keepShallow = [&](int depth, Json::parse_event_t event, Json& parsed) {
        if (event == Json::parse_event_t::key && depth == 1) key = parsed.get<std::string>();
        bool deep = (event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
                    depth > kMaxKeptDepth;
        if (deep) tooDeep.insert(key);
        return !deep;
    };
    Json doc = Json::parse(text, keepShallow, false);
    if (doc.is_discarded()) {
        problem = "it is not valid JSON";
        return false;
    }
    if (!doc.is_object()) {
        problem = "its top level is not an object";
        return false;
    }
    for (const std::string& k : tooDeep) doc.erase(k);
    // A value the store cannot read costs only its own key: it reads as
    // missing, and is written back as it was until the game sets that key.
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (tamed && it.value().is_string() && it.value().get_ref<const std::string&>() == marker) continue;
        SettingsStore::Value v;
        switch (ReadValue(it.value(), v)) {
            case Reading::Value: out.values[it.key()] = std::move(v); break;
            case Reading::Unreadable: out.unreadable[it.key()] = it.value().dump(); break;
            case Reading::Dropped: break;
        }
    }
    return true;
}

}  // namespace

void SettingsStore::Load() {
    std::string text;
    if (!storage_->Read(text)) {
        const std::string why = storage_->ReadError();
        if (!why.empty()) {
            KeepInMemory("it cannot be read: " + why, "settings: " + storage_->Describe() + " cannot be read (" + why +
                                                          "); it is left as it is, and progress is kept in memory for this run");
        }
        return;
    }
    Document doc;
    std::string problem;
    if (!ParseDocument(text, doc, problem)) {
        loadedCorrupt_ = true;
        if (!storage_->SetAside()) {
            // Writing over it would lose it: it stays, and nothing is saved.
            KeepInMemory("it could not be used (" + problem + ") nor moved aside",
                         "settings: " + storage_->Describe() + " could not be used (" + problem +
                             ") and could not be moved aside; it is left as it is, and progress is kept in memory for this run");
            return;
        }
        if (warn_) {
            warn_("settings: " + storage_->Describe() + " could not be used (" + problem +
                  "); it was kept aside and defaults are in use");
        }
        return;
    }
    values_ = doc.values;
    unreadable_ = doc.unreadable;
    base_ = std::move(doc);
    syncedText_ = std::move(text);
    synced_ = true;
}

void SettingsStore::KeepInMemory(const std::string& why, const std::string& message) {
    memoryOnly_ = true;
    failure_ = why;
    if (warn_) warn_(message);
}

bool SettingsStore::HasInt(const std::string& key) const {
    auto it = values_.find(key);
    return it != values_.end() && std::holds_alternative<int>(it->second);
}

bool SettingsStore::HasFloat(const std::string& key) const {
    auto it = values_.find(key);
    return it != values_.end() && std::holds_alternative<float>(it->second);
}

int SettingsStore::GetInt(const std::string& key, int fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (const int* v = std::get_if<int>(&it->second)) return *v;
    return fallback;
}

float SettingsStore::GetFloat(const std::string& key, float fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (const float* v = std::get_if<float>(&it->second)) return *v;
    return fallback;
}

std::string SettingsStore::GetString(const std::string& key, const std::string& fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (const std::string* v = std::get_if<std::string>(&it->second)) return *v;
    return fallback;
}

void SettingsStore::Set(const std::string& key, Value v) {
    if (unreadable_.erase(key) != 0) dirty_ = true;
    auto it = values_.find(key);
    if (it != values_.end() && it->second == v) return;
    values_[key] = std::move(v);
    dirty_ = true;
}

void SettingsStore::SetInt(const std::string& key, int value) { Set(key, value); }

void SettingsStore::SetFloat(const std::string& key, float value) {
    // JSON has no NaN or infinity; keep the document loadable.
    if (!std::isfinite(value)) value = 0.0f;
    Set(key, value);
}

void SettingsStore::SetString(const std::string& key, const std::string& value) { Set(key, value); }

void SettingsStore::DeleteKey(const std::string& key) {
    if (values_.erase(key) + unreadable_.erase(key) != 0) dirty_ = true;
}

void SettingsStore::MergeByLargest(const std::string& lead, std::vector<std::string> followers) {
    MergeGroup g;
    g.lead = lead;
    g.keys.push_back(lead);
    for (std::string& k : followers) g.keys.push_back(std::move(k));
    AddMergeGroup(std::move(g));
}

void SettingsStore::MergeBySmallest(const std::string& lead, std::vector<std::string> followers) {
    MergeGroup g;
    g.lead = lead;
    g.keys.push_back(lead);
    for (std::string& k : followers) g.keys.push_back(std::move(k));
    g.smallest = true;
    AddMergeGroup(std::move(g));
}

void SettingsStore::AddMergeGroup(MergeGroup g) {
    // Asked again (each level scene asks), the group is replaced, not added twice.
    for (MergeGroup& old : groups_) {
        if (old.lead == g.lead) {
            old = std::move(g);
            return;
        }
    }
    groups_.push_back(std::move(g));
}

void SettingsStore::Merge(const Document& theirs) {
    // Three sides: `base_` (the document as this game last saw it), ours (in
    // memory) and theirs (what is stored now: another game's save, or this
    // game's own last one). A key only one side changed keeps that change;
    // one both changed keeps ours, the later save. A group goes whole to the
    // side whose lead is larger.
    const Document ours{values_, unreadable_};
    Document merged = ours;
    std::set<std::string> inGroup;
    for (const MergeGroup& g : groups_) {
        bool oursChanged = false;
        bool theirsChanged = false;
        for (const std::string& k : g.keys) {
            inGroup.insert(k);
            oursChanged = oursChanged || TextOf(ours, k) != TextOf(base_, k);
            theirsChanged = theirsChanged || TextOf(theirs, k) != TextOf(base_, k);
        }
        // An int lead for the largest, a float one for the smallest; a side
        // without one (or with another kind) has the worst there is.
        auto lead = [&](const Document& d) {
            constexpr double kNone = std::numeric_limits<double>::infinity();
            auto it = d.values.find(g.lead);
            if (it != d.values.end()) {
                if (const int* v = std::get_if<int>(&it->second); v != nullptr && !g.smallest) return static_cast<double>(*v);
                if (const float* f = std::get_if<float>(&it->second); f != nullptr && g.smallest) return static_cast<double>(*f);
            }
            return g.smallest ? kNone : -kNone;
        };
        // The lead only improves: the side further on (or faster) wins, and a
        // save never takes it back (not even this game's own, when what it
        // merged in was better than what it plays with). On a tie, the side that changed.
        const double leadTheirs = lead(theirs);
        const double leadOurs = lead(ours);
        const bool better = g.smallest ? leadTheirs < leadOurs : leadTheirs > leadOurs;
        const bool takeTheirs = better || (leadTheirs == leadOurs && theirsChanged && !oursChanged);
        if (takeTheirs) {
            for (const std::string& k : g.keys) CopyKey(theirs, k, merged);
        }
    }
    std::set<std::string> keys;
    for (const Document* d : {&ours, static_cast<const Document*>(&base_), &theirs}) {
        for (const auto& kv : d->values) keys.insert(kv.first);
        for (const auto& kv : d->unreadable) keys.insert(kv.first);
    }
    for (const std::string& k : keys) {
        if (inGroup.count(k) != 0) continue;
        if (TextOf(ours, k) == TextOf(base_, k)) CopyKey(theirs, k, merged);
    }
    values_ = std::move(merged.values);
    unreadable_ = std::move(merged.unreadable);
}

std::string SettingsStore::Serialize() const {
    Json doc = Json::object();
    for (const auto& [k, raw] : unreadable_) doc[k] = Json::parse(raw, nullptr, false);
    for (const auto& [k, v] : values_) doc[k] = JsonOf(v);
    // A string the game set that is not UTF-8 is written with replacement
    // characters rather than failing the save.
    return doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

void SettingsStore::Tick(double nowSeconds) {
    if (!dirty_ || memoryOnly_) return;
    if (everWritten_ && nowSeconds - lastWrite_ < kMinSecondsBetweenWrites) return;
    // A save that waits for an answer (whether this tab may save) is tried
    // again next frame, not a second later.
    if (Save() == Saved::Deferred) return;
    lastWrite_ = nowSeconds;
    everWritten_ = true;
}

bool SettingsStore::Flush() { return Save() == Saved::Written; }

void SettingsStore::FailWrite(const std::string& why) {
    failure_ = why;
    // Once per run of failures: the retries that follow stay quiet.
    if (!writeFailing_ && warn_) {
        warn_("settings: progress cannot be saved to " + saveFailure() + "; it is kept in memory and saving is retried");
    }
    writeFailing_ = true;
}

SettingsStore::Saved SettingsStore::Save() {
    if (!dirty_) return Saved::Written;
    if (memoryOnly_) return Saved::Failed;
    switch (storage_->Acquire()) {
        case Storage::Hold::Held: break;
        case Storage::Hold::NotYet: return Saved::Deferred;
        case Storage::Hold::Refused: FailWrite(storage_->LastWriteError()); return Saved::Failed;
    }
    // Another game may have saved since this one last looked: read what is
    // there (nobody can change it while it is held) and merge with it.
    std::string current;
    if (storage_->Read(current)) {
        if (synced_ && current == syncedText_) {
            Merge(base_);  // no one else saved: only a group's lead going back is undone
        } else {
            Document theirs;
            std::string problem;
            if (ParseDocument(current, theirs, problem)) {
                Merge(theirs);
                ++mergeCount_;
                if (!toldOfMerge_ && warn_) {
                    warn_("settings: another game saved to " + storage_->Describe() +
                          " while this one played; their progress and this one's were merged");
                }
                toldOfMerge_ = true;
            } else if (storage_->SetAside()) {
                if (warn_) {
                    warn_("settings: " + storage_->Describe() + " was replaced by something that could not be used (" + problem +
                          "); it was kept aside and this game's progress is saved in its place");
                }
            } else {
                storage_->Release();
                FailWrite("it holds something that could not be used (" + problem + ") nor moved aside");
                return Saved::Failed;
            }
        }
    } else if (!storage_->ReadError().empty()) {
        // What is there now cannot be seen, so it is not written over.
        storage_->Release();
        FailWrite("it cannot be read: " + storage_->ReadError());
        return Saved::Failed;
    }
    std::string text = Serialize();
    const bool ok = storage_->Write(text);
    storage_->Release();
    if (!ok) {
        FailWrite(storage_->LastWriteError());
        return Saved::Failed;
    }
    writeFailing_ = false;
    failure_.clear();
    dirty_ = false;
    ++writeCount_;
    syncedText_ = std::move(text);
    synced_ = true;
    base_.values = values_;
    base_.unreadable = unreadable_;
    return Saved::Written;
}

std::string SettingsStore::saveFailure() const {
    return storage_->Describe() + (failure_.empty() ? std::string() : " (" + failure_ + ")");
}

}  // namespace wobble
