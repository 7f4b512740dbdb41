/*
 * Keeps materials in two tables: a pool that owns them and a cache that maps asset keys to
 * pointers into that pool. Create and Instantiate add to the pool, Share marks a material as an
 * asset and files it under a key, and Destroy frees only those not so marked. Value lookups try
 * the material first and then fall back. The field type at the end resolves names against the
 * cache alone and loads nothing.
 */
#include "engine/render/material.h"

#include <iterator>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/texture.h"

namespace wobble {

// Material's constructors are private; this friend lets the file-local helpers and factories reach
// them.
struct MaterialStoreAccess {
    static Material* New() { return new Material(); }
    static Material* Copy(const Material& m) { return new Material(m); }
};

namespace {

// Never torn down, so materials outlive every static that might point at them.
std::vector<std::unique_ptr<Material>>& Pool() {
    static auto* pool = new std::vector<std::unique_ptr<Material>>();
    return *pool;
}

std::map<std::string, Material*>& AssetCache() {
    static auto* cache = new std::map<std::string, Material*>();
    return *cache;
}

// Hands ownership to the pool; the returned pointer stays valid until Destroy removes its entry.
Material* Adopt(Material* m) {
    Pool().emplace_back(m);
    return m;
}

}  // namespace

Material* Material::Create(const Shader* shader, std::string name) {
    Material* m = Adopt(MaterialStoreAccess::New());
    m->shader_ = shader;
    m->name = std::move(name);
    return m;
}

Material* Material::Instantiate(const Material& source) {
    Material* m = Adopt(MaterialStoreAccess::Copy(source));
    // The copy carries the source's asset flag along; left set, it would make Destroy refuse to
    // free the instance.
    m->isAsset_ = false;
    m->name = source.name + " (Instance)";
    return m;
}

void Material::Destroy(Material* material) {
    if (material == nullptr) return;
    if (material->isAsset_) {
        EngineLog(LogSeverity::Warning, "material \"" + material->name + "\" is a shared asset and is not destroyed");
        return;
    }
    auto& pool = Pool();
    for (std::size_t i = 0; i < pool.size(); ++i) {
        if (pool[i].get() == material) {
            // Fills the gap with the last entry instead of shifting the rest, and the overwritten
            // unique_ptr frees the material. If the match is itself the last entry, pop_back frees
            // it.
            pool[i] = std::move(pool.back());
            pool.pop_back();
            return;
        }
    }
}

std::size_t Material::LiveCount() { return Pool().size(); }

void Material::ForgetAssetFiles() {
    // Inline materials are keyed by their own text and stay right.
    auto& cache = AssetCache();
    for (auto it = cache.begin(); it != cache.end();) {
        // Erasing drops only the lookup entry: the pool goes on owning the material, and its asset
        // flag stays set.
        it = it->first.rfind("inline:", 0) == 0 ? std::next(it) : cache.erase(it);
    }
}

int Material::renderQueue() const {
    // Negative means that no queue was set, so 0 is a real choice.
    if (renderQueue_ >= 0) return renderQueue_;
    return shader_ != nullptr ? shader_->renderQueue() : render_queue::kGeometry;
}

float Material::GetFloat(int id) const {
    if (const PropertyValue* p = values_.Find(id)) return p->value.r;
    if (shader_ != nullptr) {
        if (const ShaderPropertyDecl* d = shader_->FindProperty(id)) return d->defaultValue.r;
    }
    return 0.0f;
}

Rgba Material::GetColor(int id) const {
    if (const PropertyValue* p = values_.Find(id)) return p->value;
    if (shader_ != nullptr) {
        if (const ShaderPropertyDecl* d = shader_->FindProperty(id)) return d->defaultValue;
    }
    return {};
}

Rgba Material::GetVector(int id) const { return GetColor(id); }

const Texture* Material::GetTexture(int id) const {
    // An entry that holds a null texture is treated like a missing one.
    if (const PropertyValue* p = values_.Find(id); p != nullptr && p->texture != nullptr) return p->texture;
    return Texture::White();
}

Material* Material::FindShared(const std::string& key) {
    auto& cache = AssetCache();
    auto it = cache.find(key);
    return it != cache.end() ? it->second : nullptr;
}

void Material::Share(Material* material, const std::string& key) {
    if (material == nullptr) return;
    material->isAsset_ = true;
    // A key already in use is pointed at the new material; the earlier one stays in the pool,
    // still marked as an asset.
    AssetCache()[key] = material;
}

std::string Material::SharedKey(const Material* material) {
    if (material == nullptr || !material->isAsset_) return {};
    // Keys lead to materials and not back, so this searches the whole cache. An asset whose key
    // was forgotten gives an empty string.
    for (const auto& [key, m] : AssetCache()) {
        if (m == material) return key;
    }
    return {};
}

const FieldType& FieldTraits<Ref<Material>>::Type() {
    static const AssetType type = [] {
        AssetType t(FieldKind::Asset, typeid(Ref<Material>), "a material name, an inline material or null");
        t.assetKind = "material";
        t.name = [](const void* v) -> std::string {
            const Material* m = static_cast<const Ref<Material>*>(v)->get();
            return m != nullptr ? m->name : std::string();
        };
        t.setByName = [](void* v, const std::string& name, std::string& why) {
            auto& ref = *static_cast<Ref<Material>*>(v);
            if (name.empty()) {
                ref.reset();
                return true;
            }
            // Loaded materials are kept under their file's path.
            const std::string tail = "materials/" + name + ".json";
            for (const auto& [key, m] : AssetCache()) {
                // The match must start at a path separator. For "jelly" the tail has 20
                // characters, so "data/materials/jelly.json" (25) matches because its character 4
                // is '/', while "oldmaterials/jelly.json" does not.
                if (key.size() >= tail.size() && key.compare(key.size() - tail.size(), tail.size(), tail) == 0 &&
                    (key.size() == tail.size() || key[key.size() - tail.size() - 1] == '/')) {
                    ref = Ref<Material>(m);
                    return true;
                }
            }
            why = "no material \"" + name + "\" has been loaded";
            return false;
        };
        return t;
    }();
    return type;
}

}  // namespace wobble
