// Material: a shader plus property values and a draw-order queue. Materials
// are assets: the shared ones come from level data (data/materials/NAME.json
// or written inline) and live for the whole run; a renderer's private copy
// (RendererComponent::material()) is made on first ask and destroyed with
// Material::Destroy by whoever asked for it, or with its renderer.
// Stored references are Ref<Material>, which tests false once destroyed.
//
//   data/materials/jelly.json:
//   {"shader": "Shader Graphs/Toon-v5", "renderQueue": 2000,
//    "properties": {"_tint": "#66dd88", "_exposure": 1.1, "_tex": "white"}}
#pragma once

#include <cstddef>
#include <string>

#include "engine/core/fields/field_traits.h"
#include "engine/core/object_table.h"
#include "engine/core/ref.h"
#include "engine/render/property_sheet.h"
#include "engine/render/shader.h"

namespace wobble {

class Texture;

class Material : public Object {
public:
    // Owned by the material store until Destroy.
    static Material* Create(const Shader* shader, std::string name = {});
    // A copy of source: same shader, queue and values, named "<name> (Instance)".
    static Material* Instantiate(const Material& source);
    // Frees a material made by Create or Instantiate; authored shared
    // materials are assets and stay (a warning is logged).
    static void Destroy(Material* material);
    static std::size_t LiveCount();
    // Forgets which materials were read from which files, so the next load
    // reads them again (the editor's hot reload). Materials already handed
    // out stay valid.
    static void ForgetAssetFiles();

    // Shared materials (assets) by key: a data file's path, or an inline
    // description. Share turns a material made by Create into the asset kept
    // under key for the whole run.
    static Material* FindShared(const std::string& key);
    static void Share(Material* material, const std::string& key);
    // The key a shared material was kept under; empty for any other material.
    static std::string SharedKey(const Material* material);

    std::string name;

    const Shader* shader() const { return shader_; }
    // Keeps every value; properties the new shader does not declare are ignored when drawing.
    void SetShader(const Shader* shader) { shader_ = shader; }

    // The queue set on the material, or its shader's when none was set.
    int renderQueue() const;
    void SetRenderQueue(int queue) { renderQueue_ = queue; }

    // Getters return the value set, else the shader's declared default, else zero (white for textures).
    float GetFloat(int id) const;
    Rgba GetColor(int id) const;
    Rgba GetVector(int id) const;
    const Texture* GetTexture(int id) const;
    void SetFloat(int id, float v) { values_.SetFloat(id, v); }
    void SetColor(int id, const Rgba& c) { values_.SetColor(id, c); }
    void SetVector(int id, const Rgba& v) { values_.SetVector(id, v); }
    void SetTexture(int id, const Texture* t) { values_.SetTexture(id, t); }
    // Declared by the material's shader.
    bool HasProperty(int id) const { return shader_ != nullptr && shader_->HasProperty(id); }

    const PropertySheet& values() const { return values_; }
    bool isAsset() const { return isAsset_; }

private:
    Material() = default;
    Material(const Material&) = default;
    friend struct MaterialStoreAccess;

    const Shader* shader_ = nullptr;
    int renderQueue_ = -1;
    PropertySheet values_;
    bool isAsset_ = false;
};

// A material field: "name" (data/materials/name.json), an inline
// {"shader": ..., "properties": {...}} (both read in scene_io/), or null.
// By name alone it finds only materials already loaded.
template <>
struct FieldTraits<Ref<Material>> {
    static const FieldType& Type();
};

}  // namespace wobble
