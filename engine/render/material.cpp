#include "engine/render/material.h"

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/texture.h"
#include "engine/scene_io/scene_list.h"

namespace wobble {

struct MaterialStoreAccess {
    static Material* New() { return new Material(); }
    static Material* Copy(const Material& m) { return new Material(m); }
    static void SetAsset(Material& m) { m.isAsset_ = true; }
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

Material* Adopt(Material* m) {
    Pool().emplace_back(m);
    return m;
}

// Fills a material from its description; error and errorPath (relative to the description) on failure.
bool Describe(Material& m, const Json& j, LoadContext& ctx, const std::string& path) {
    if (!j.is_object()) return ctx.Fail(path, "expected a material {\"shader\": ..., \"properties\": {...}}, got " + JsonKindName(j));
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (it.key() != "shader" && it.key() != "renderQueue" && it.key() != "properties" && it.key() != "name") {
            return ctx.Fail(path + "/" + it.key(), "unknown field \"" + it.key() + "\"; expected shader, renderQueue, properties or name");
        }
    }
    if (!j.contains("shader") || !j["shader"].is_string()) return ctx.Fail(path + "/shader", "expected a shader name");
    const Shader* shader = Shader::Find(j["shader"].get<std::string>());
    if (shader == nullptr) return ctx.Fail(path + "/shader", "no shader is named \"" + j["shader"].get<std::string>() + "\"");
    m.SetShader(shader);
    if (j.contains("name")) {
        if (!ReadField(j["name"], m.name, ctx, path + "/name")) return false;
    }
    if (j.contains("renderQueue")) {
        int q = 0;
        if (!ReadField(j["renderQueue"], q, ctx, path + "/renderQueue")) return false;
        if (q < 0 || q > 5000) return ctx.Fail(path + "/renderQueue", "expected a queue from 0 to 5000");
        m.SetRenderQueue(q);
    }
    if (j.contains("properties")) {
        const Json& props = j["properties"];
        if (!props.is_object()) return ctx.Fail(path + "/properties", "expected an object of property values");
        for (auto it = props.begin(); it != props.end(); ++it) {
            std::string p = path + "/properties/" + it.key();
            int id = Shader::PropertyToID(it.key());
            const ShaderPropertyDecl* decl = shader->FindProperty(id);
            if (decl == nullptr) return ctx.Fail(p, "the shader \"" + shader->name() + "\" has no property \"" + it.key() + "\"");
            switch (decl->kind) {
                case PropertyKind::Float: {
                    float v = 0;
                    if (!ReadField(it.value(), v, ctx, p)) return false;
                    m.SetFloat(id, v);
                    break;
                }
                case PropertyKind::Color: {
                    Rgba c;
                    if (!ReadField(it.value(), c, ctx, p)) return false;
                    m.SetColor(id, c);
                    break;
                }
                case PropertyKind::Vector: {
                    Rgba c;
                    if (!ReadField(it.value(), c, ctx, p)) return false;
                    m.SetVector(id, c);
                    break;
                }
                case PropertyKind::Texture: {
                    const Texture* t = nullptr;
                    if (!ReadField(it.value(), t, ctx, p)) return false;
                    m.SetTexture(id, t);
                    break;
                }
            }
        }
    }
    return true;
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
        it = it->first.rfind("inline:", 0) == 0 ? std::next(it) : cache.erase(it);
    }
}

int Material::renderQueue() const {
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
    if (const PropertyValue* p = values_.Find(id); p != nullptr && p->texture != nullptr) return p->texture;
    return Texture::White();
}

namespace {

Material* LoadDescribed(const std::string& key, const Json& description, LoadContext& ctx, const std::string& path) {
    auto& cache = AssetCache();
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    Material* m = MaterialStoreAccess::New();
    std::unique_ptr<Material> guard(m);
    if (!Describe(*m, description, ctx, path)) return nullptr;
    MaterialStoreAccess::SetAsset(*m);
    Adopt(guard.release());
    cache.emplace(key, m);
    return m;
}

}  // namespace

bool FieldTraits<Ref<Material>>::Read(const Json& j, Ref<Material>& out, LoadContext& ctx, const std::string& path) {
    out.reset();
    if (j.is_null()) return true;
    if (j.is_object()) {
        Material* m = LoadDescribed("inline:" + j.dump(), j, ctx, path);
        if (m == nullptr) return false;
        if (m->name.empty()) m->name = "inline material";
        out = Ref<Material>(m);
        return true;
    }
    if (!j.is_string()) return ctx.Fail(path, "expected a material name, an inline material or null, got " + JsonKindName(j));
    std::string name = j.get<std::string>();
    std::string file = "materials/" + name + ".json";
    if (!IsSafeDataPath(file)) return ctx.Fail(path, "expected a material name under materials/, got \"" + name + "\"");
    std::string key = ctx.dataDir() + "/" + file;
    auto& cache = AssetCache();
    if (auto it = cache.find(key); it != cache.end()) {
        out = Ref<Material>(it->second);
        return true;
    }
    std::ifstream in(key, std::ios::binary);
    if (!in) return ctx.Fail(path, "no material \"" + name + "\" (" + file + " cannot be opened)");
    std::stringstream ss;
    ss << in.rdbuf();
    Json doc = Json::parse(ss.str(), nullptr, false);
    if (doc.is_discarded()) return ctx.Fail(path, file + " is not valid JSON");
    // Errors inside the material file name that file.
    std::string saveFile = ctx.file();
    ctx.SetFile(file);
    Material* m = LoadDescribed(key, doc, ctx, "");
    ctx.SetFile(saveFile);
    if (m == nullptr) return false;
    if (m->name.empty()) m->name = name;
    out = Ref<Material>(m);
    return true;
}

}  // namespace wobble
