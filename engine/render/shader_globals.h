// Global shader parameters: values every material sees unless it sets its
// own (the level's sky, horizon, shadow and fog). They stay in force until
// set again; the renderer uploads them once per frame.
#pragma once

#include <string>

#include "engine/render/property_sheet.h"
#include "engine/render/shader.h"

namespace wobble {

class ShaderGlobals {
public:
    static void SetFloat(int id, float v) { Sheet().SetFloat(id, v); }
    static void SetColor(int id, const Rgba& c) { Sheet().SetColor(id, c); }
    static void SetVector(int id, const Rgba& v) { Sheet().SetVector(id, v); }
    static void SetTexture(int id, const Texture* t) { Sheet().SetTexture(id, t); }
    static void SetFloat(const std::string& name, float v) { SetFloat(Shader::PropertyToID(name), v); }
    static void SetColor(const std::string& name, const Rgba& c) { SetColor(Shader::PropertyToID(name), c); }

    // Zero when never set.
    static float GetFloat(int id) {
        const PropertyValue* p = Sheet().Find(id);
        return p != nullptr ? p->value.r : 0.0f;
    }
    static Rgba GetColor(int id) {
        const PropertyValue* p = Sheet().Find(id);
        return p != nullptr ? p->value : Rgba{};
    }
    static float GetFloat(const std::string& name) { return GetFloat(Shader::PropertyToID(name)); }
    static Rgba GetColor(const std::string& name) { return GetColor(Shader::PropertyToID(name)); }
    static bool Has(int id) { return Sheet().Has(id); }

    static const PropertySheet& values() { return Sheet(); }
    // Forgets every value (tests start from a clean slate).
    static void Clear() { Sheet().Clear(); }

private:
    static PropertySheet& Sheet() {
        static PropertySheet sheet;
        return sheet;
    }
};

}  // namespace wobble
