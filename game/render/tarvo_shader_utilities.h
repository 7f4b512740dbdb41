// TarvoShaderUtilities: the game's handle on its toon shader: the two
// variants, found by name once on first use, and the property identifiers
// that code writes, grouped as the shader groups them (its own properties,
// the outline pass, and the standard lit shader's base map and colour).
#pragma once

#include "engine/render/shader.h"

namespace wobble {

class TarvoShaderUtilities {
public:
    // Null when no shader of that name exists.
    static const Shader* transparentShader() { return Shaders().transparent; }
    static const Shader* opaqueShader() { return Shaders().opaque; }

    struct TarvoToonKeywords {
        static inline const int tint = Shader::PropertyToID("_tint");
        static inline const int texture = Shader::PropertyToID("_tex");
        static inline const int maskColor = Shader::PropertyToID("_alphaOverride");
        static inline const int exposure = Shader::PropertyToID("_exposure");
        static inline const int alpha = Shader::PropertyToID("_alpha");
        static inline const int pulse = Shader::PropertyToID("_pulse");
        static inline const int pulseColor = Shader::PropertyToID("_pulseColor");
    };

    struct TarvoPassKeywords {
        static inline const int outlineColor = Shader::PropertyToID("_outlineColor");
        static inline const int outlineThickness = Shader::PropertyToID("_outlineThickness");
        static inline const int outlineAlpha = Shader::PropertyToID("_outlineAlpha");
    };

    struct StandardKeywords {
        static inline const int baseMap = Shader::PropertyToID("_BaseMap");
        static inline const int baseColor = Shader::PropertyToID("_BaseColor");
    };

    static constexpr const char* kTransparentShaderName = "Shader Graphs/Toon-v5-Transparent";
    static constexpr const char* kOpaqueShaderName = "Shader Graphs/Toon-v5";

private:
    struct Resolved {
        const Shader* transparent;
        const Shader* opaque;
    };
    static const Resolved& Shaders() {
        // Transparent first, then opaque, as the fields are declared.
        static const Resolved resolved{Shader::Find(kTransparentShaderName), Shader::Find(kOpaqueShaderName)};
        return resolved;
    }
};

}  // namespace wobble
