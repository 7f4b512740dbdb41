#include "engine/settings/settings_store.h"

#include <cmath>
#include <cstdint>
#include <limits>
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

}  // namespace

void SettingsStore::Load() {
    std::string text;
    if (!storage_->Read(text)) return;
    Json doc;
    std::string problem;
    if (text.size() > kMaxDocumentBytes) {
        problem = "it is larger than " + std::to_string(kMaxDocumentBytes >> 20) + " MB";
    } else {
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
        doc = Json::parse(text, keepShallow, false);
        for (const std::string& k : tooDeep) {
            if (doc.is_object()) doc.erase(k);
        }
        if (doc.is_discarded()) {
            problem = "it is not valid JSON";
        } else if (!doc.is_object()) {
            problem = "its top level is not an object";
        }
    }
    if (!problem.empty()) {
        loadedCorrupt_ = true;
        storage_->SetAside();
        if (warn_) {
            warn_("settings: " + storage_->Describe() + " could not be used (" + problem +
                  "); it was kept aside and defaults are in use");
        }
        return;
    }
    // A value the store cannot read costs only its own key: it reads as
    // missing, and is written back as it was until the game sets that key.
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        Value v;
        switch (ReadValue(it.value(), v)) {
            case Reading::Value: values_[it.key()] = std::move(v); break;
            case Reading::Unreadable: unreadable_[it.key()] = it.value().dump(); break;
            case Reading::Dropped: break;
        }
    }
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

std::string SettingsStore::Serialize() const {
    Json doc = Json::object();
    for (const auto& [k, raw] : unreadable_) doc[k] = Json::parse(raw, nullptr, false);
    for (const auto& [k, v] : values_) {
        if (const int* i = std::get_if<int>(&v)) {
            doc[k] = *i;
        } else if (const float* f = std::get_if<float>(&v)) {
            doc[k] = static_cast<double>(*f);
        } else {
            doc[k] = std::get<std::string>(v);
        }
    }
    // A string the game set that is not UTF-8 is written with replacement
    // characters rather than failing the save.
    return doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

void SettingsStore::Tick(double nowSeconds) {
    if (!dirty_) return;
    if (everWritten_ && nowSeconds - lastWrite_ < kMinSecondsBetweenWrites) return;
    lastWrite_ = nowSeconds;
    everWritten_ = true;
    Flush();
}

bool SettingsStore::Flush() {
    if (!dirty_) return true;
    if (!storage_->Write(Serialize())) {
        // Once per run of failures: the retries that follow stay quiet.
        if (!writeFailing_ && warn_) {
            warn_("settings: progress cannot be saved to " + saveFailure() +
                  "; it is kept in memory and saving is retried");
        }
        writeFailing_ = true;
        return false;
    }
    writeFailing_ = false;
    dirty_ = false;
    ++writeCount_;
    return true;
}

std::string SettingsStore::saveFailure() const {
    std::string why = storage_->LastWriteError();
    return storage_->Describe() + (why.empty() ? std::string() : " (" + why + ")");
}

}  // namespace wobble
