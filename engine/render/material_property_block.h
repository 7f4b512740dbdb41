// MaterialPropertyBlock: per-renderer overrides of shader properties. A
// renderer draws with its material's values, then the block's on top, without
// copying the material. Hand a block to a renderer with SetPropertyBlock.
#pragma once

#include "engine/render/property_sheet.h"

namespace wobble {

class MaterialPropertyBlock {
public:
    void SetFloat(int id, float v) { values_.SetFloat(id, v); }
    void SetColor(int id, const Rgba& c) { values_.SetColor(id, c); }
    void SetVector(int id, const Rgba& v) { values_.SetVector(id, v); }
    void SetTexture(int id, const Texture* t) { values_.SetTexture(id, t); }
    float GetFloat(int id) const {
        const PropertyValue* p = values_.Find(id);
        return p != nullptr ? p->value.r : 0.0f;
    }
    Rgba GetColor(int id) const {
        const PropertyValue* p = values_.Find(id);
        return p != nullptr ? p->value : Rgba{};
    }
    bool Has(int id) const { return values_.Has(id); }
    bool empty() const { return values_.empty(); }
    void Clear() { values_.Clear(); }
    const PropertySheet& values() const { return values_; }

private:
    PropertySheet values_;
};

}  // namespace wobble
