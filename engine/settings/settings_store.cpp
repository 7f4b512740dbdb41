#include "engine/settings/settings_store.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace wobble {

SettingsStore::SettingsStore(std::unique_ptr<Storage> storage, Warn warn)
    : storage_(std::move(storage)), warn_(std::move(warn)) {
    Load();
}

SettingsStore::~SettingsStore() = default;

void SettingsStore::Load() {
    std::string text;
    if (!storage_->Read(text)) return;
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    std::string problem;
    if (doc.is_discarded()) {
        problem = "it is not valid JSON";
    } else if (!doc.is_object()) {
        problem = "its top level is not an object";
    }
    std::map<std::string, Value> loaded;
    if (problem.empty()) {
        for (auto it = doc.begin(); it != doc.end(); ++it) {
            const auto& v = it.value();
            if (v.is_number_integer()) {
                auto n = v.get<long long>();
                if (n < INT32_MIN || n > INT32_MAX) {
                    problem = "the value of \"" + it.key() + "\" is out of range";
                    break;
                }
                loaded[it.key()] = static_cast<int>(n);
            } else if (v.is_number_float()) {
                loaded[it.key()] = v.get<float>();
            } else if (v.is_string()) {
                loaded[it.key()] = v.get<std::string>();
            } else {
                problem = "the value of \"" + it.key() + "\" is neither a number nor a string";
                break;
            }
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
    values_ = std::move(loaded);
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
    if (values_.erase(key) != 0) dirty_ = true;
}

std::string SettingsStore::Serialize() const {
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [k, v] : values_) {
        if (const int* i = std::get_if<int>(&v)) {
            doc[k] = *i;
        } else if (const float* f = std::get_if<float>(&v)) {
            doc[k] = static_cast<double>(*f);
        } else {
            doc[k] = std::get<std::string>(v);
        }
    }
    return doc.dump(2) + "\n";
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
