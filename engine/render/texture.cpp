#include "engine/render/texture.h"

#include <filesystem>
#include <map>
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/core/data_path.h"
#include "engine/core/log.h"
#include "engine/core/asset_paths.h"

namespace wobble {

namespace {

std::uint64_t NextUid() {
    static std::uint64_t next = 1;
    return next++;
}

// Kept for the whole run and never torn down: textures are assets, and GPU
// caches key on their addresses.
std::map<std::string, std::unique_ptr<Texture>>& Store() {
    static auto* store = new std::map<std::string, std::unique_ptr<Texture>>();
    return *store;
}

ImageRgba8 SolidImage(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    ImageRgba8 img;
    img.width = w;
    img.height = h;
    // Four bytes per pixel, with the sides widened before multiplying so the product is not worked
    // out in int; 4 by 4 gives 64 bytes.
    img.pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    for (std::size_t i = 0; i < img.pixels.size(); i += 4) {
        img.pixels[i] = r;
        img.pixels[i + 1] = g;
        img.pixels[i + 2] = b;
        img.pixels[i + 3] = a;
    }
    return img;
}

}  // namespace

Texture::Texture() : uid_(NextUid()) {}

void Texture::EnsureLoaded(bool tell) const {
    if (loaded_) return;
    loaded_ = true;
    std::string bytes;
    if (!file_.empty() && ReadAssetFile(file_, bytes) && DecodePng(bytes, image_)) {
        fromFile_ = true;
        std::string meta;
        std::string metaFile = file_.substr(0, file_.size() - 4) + ".json";
        if (ReadAssetFile(metaFile, meta)) {
            // The picture's own sidecar, shipped with the game's assets.
            nlohmann::json j = nlohmann::json::parse(meta, nullptr, false);
            if (j.is_object() && j.contains("wrap") && j["wrap"] == "repeat") wrap = Wrap::Repeat;
            if (j.is_object() && j.contains("border") && j["border"].is_array() && j["border"].size() == 4) {
                for (std::size_t i = 0; i < 4; ++i) {
                    if (j["border"][i].is_number()) border_[i] = j["border"][i].get<float>();
                }
            }
        }
        return;
    }
    if (!file_.empty() && !AssetRoot().empty()) {
        std::error_code ec;
        problem_ = std::filesystem::is_regular_file(AssetFile(file_), ec) ? "is not a PNG picture that can be read" : "is missing";
        if (tell) EngineLog(LogSeverity::Warning, "texture " + file_ + " " + problem_);
    }
    // A missing picture draws as plain white rather than failing the frame.
    image_ = SolidImage(1, 1, 255, 255, 255, 255);
}

int Texture::width() const {
    EnsureLoaded();
    return image_.width;
}

int Texture::height() const {
    EnsureLoaded();
    return image_.height;
}

const std::vector<std::uint8_t>& Texture::pixels() const {
    EnsureLoaded();
    if (released_) {
        released_ = false;
        std::string bytes;
        ImageRgba8 again;
        if (ReadAssetFile(file_, bytes) && DecodePng(bytes, again) && again.width == image_.width && again.height == image_.height) {
            image_ = std::move(again);
        } else {
            // Gone or changed since it was first read: drawn as plain white, its size kept.
            EngineLog(LogSeverity::Warning, "texture " + file_ + " cannot be read again");
            image_ = SolidImage(image_.width, image_.height, 255, 255, 255, 255);
            fromFile_ = false;
        }
    }
    return image_.pixels;
}

void Texture::ReleasePixels() const {
    if (!loaded_ || !fromFile_ || released_) return;
    std::vector<std::uint8_t>().swap(image_.pixels);
    released_ = true;
}

const float* Texture::border() const {
    EnsureLoaded();
    return border_;
}

bool Texture::HasBorder() const {
    const float* b = border();
    return b[0] > 0 || b[1] > 0 || b[2] > 0 || b[3] > 0;
}

void Texture::SetPixels(ImageRgba8 image) {
    image_ = std::move(image);
    loaded_ = true;
    released_ = false;
    fromFile_ = false;
    ++version_;
}

const Texture* Texture::White() {
    static const Texture* white = Create("$white", SolidImage(4, 4, 255, 255, 255, 255));
    return white;
}

const Texture* Texture::Find(const std::string& name) {
    // Known names first: the overlay asks every frame, and that must not allocate.
    auto& store = Store();
    auto it = store.find(name);
    if (it != store.end()) return it->second.get();
    std::string file = "images/" + name + ".png";
    // A refused name is not stored. An accepted one gets a texture even if its file is missing,
    // and that shows up when it is first read.
    if (!IsSafeDataPath(file)) return nullptr;
    auto t = std::unique_ptr<Texture>(new Texture());
    t->name_ = name;
    t->file_ = file;
    Texture* raw = t.get();
    store.emplace(name, std::move(t));
    return raw;
}

Texture* Texture::Create(const std::string& name, ImageRgba8 image) {
    auto t = std::unique_ptr<Texture>(new Texture());
    t->name_ = name;
    t->image_ = std::move(image);
    t->loaded_ = true;
    Texture* raw = t.get();
    // Made-in-code textures are kept under a unique key so names may repeat.
    Store().emplace("$" + std::to_string(raw->uid_) + ":" + name, std::move(t));
    return raw;
}

bool Texture::Probe(const std::string& name, std::string& why) {
    const Texture* t = Find(name);
    if (t == nullptr) {
        why = "expected a picture name under assets/images/, got \"" + name + "\"";
        return false;
    }
    if (AssetRoot().empty() || t->file_.empty()) return true;
    // Read as it is for drawing, with its sidecar; a bad one is the loader's
    // to report (with the level's file and place), not the log's.
    t->EnsureLoaded(false);
    if (t->problem_.empty()) {
        // Known good: its pixels are read again when a frame draws it.
        t->ReleasePixels();
        return true;
    }
    why = "assets/" + t->file_ + " " + t->problem_;
    return false;
}

const FieldType& FieldTraits<const Texture*>::Type() {
    static const AssetType type = [] {
        AssetType t(FieldKind::Asset, typeid(const Texture*), "a texture name or null");
        t.assetKind = "texture";
        t.name = [](const void* v) -> std::string {
            const Texture* tex = *static_cast<const Texture* const*>(v);
            return tex != nullptr ? tex->name() : std::string();
        };
        t.setByName = [](void* v, const std::string& name, std::string& why) {
            const Texture*& out = *static_cast<const Texture**>(v);
            if (name.empty()) {
                out = nullptr;
                return true;
            }
            if (!IsSafeDataPath("images/" + name + ".png")) {
                why = "expected a texture name under assets/images/, got \"" + name + "\"";
                return false;
            }
            std::string problem;
            if (!Texture::Probe(name, problem)) {
                why = "texture \"" + name + "\": " + problem;
                return false;
            }
            out = Texture::Find(name);
            return true;
        };
        return t;
    }();
    return type;
}

}  // namespace wobble
