// PropertySheet: shader property values by identifier (floats, colours,
// vectors, textures). Materials, property blocks and the global parameters
// each keep one; a handful of entries, searched in order.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/rgba.h"

namespace wobble {

class Texture;

enum class PropertyKind : std::uint8_t { Float, Color, Vector, Texture };

struct PropertyValue {
    int id = -1;
    PropertyKind kind = PropertyKind::Float;
    Rgba value{};  // a float lives in value.r; a vector in r, g, b, a
    const Texture* texture = nullptr;
};

class PropertySheet {
public:
    void SetFloat(int id, float v) { Put(id, PropertyKind::Float).value = {v, 0, 0, 0}; }
    void SetColor(int id, const Rgba& c) { Put(id, PropertyKind::Color).value = c; }
    void SetVector(int id, const Rgba& v) { Put(id, PropertyKind::Vector).value = v; }
    void SetTexture(int id, const Texture* t) { Put(id, PropertyKind::Texture).texture = t; }

    const PropertyValue* Find(int id) const {
        for (const PropertyValue& p : values_) {
            if (p.id == id) return &p;
        }
        return nullptr;
    }
    bool Has(int id) const { return Find(id) != nullptr; }
    const std::vector<PropertyValue>& values() const { return values_; }
    bool empty() const { return values_.empty(); }
    void Clear() { values_.clear(); }

private:
    PropertyValue& Put(int id, PropertyKind kind) {
        for (PropertyValue& p : values_) {
            if (p.id == id) {
                p.kind = kind;
                return p;
            }
        }
        values_.push_back({id, kind, {}, nullptr});
        return values_.back();
    }
    std::vector<PropertyValue> values_;
};

}  // namespace wobble
