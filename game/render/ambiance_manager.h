// AmbianceManager: the level's sky, horizon, shadow and fog settings,
// published as the toon shader's twelve global parameters at create (and on
// demand with ApplyParams). Horizon, sky and fog colours are decoded from
// sRGB to linear on the way; the shadow colour is passed as authored, and the
// horizon shift reaches the shader negated.
#pragma once

#include <string>

#include "engine/math/rgba.h"
#include "game/base/mono_singleton.h"

namespace wobble {

class AmbianceManager : public MonoSingleton<AmbianceManager> {
public:
    Rgba shadowColor{0, 0, 0, 0};
    // Skybox
    Rgba horizonColor{0, 0, 0, 0};
    Rgba skyColor{0, 0, 0, 0};
    float horizonLength = 0.0f;   // 0.01 .. 1 in the editor
    float horizonShift = 0.0f;    // -1 .. 1 in the editor
    // Fog
    Rgba fogColor{0, 0, 0, 0};
    float linearFogStart = 100.0f;
    float linearFogDepth = 100.0f;
    float linearFogBlend = 1.0f;  // 0.1 .. 15 in the editor
    float verticalFogStart = -1.0f;
    float verticalFogDepth = 10.0f;
    float verticalFogBlend = 1.0f;  // 0.1 .. 15 in the editor

    static inline const std::string shadowColorName = "_tarvoAmbiance_shadowColor";
    static inline const std::string horizonColorName = "_tarvoAmbiance_horizonColor";
    static inline const std::string skyColorName = "_tarvoAmbiance_skyColor";
    static inline const std::string horizonLengthName = "_tarvoAmbiance_horizonLength";
    static inline const std::string horizonShiftName = "_tarvoAmbiance_horizonShift";
    static inline const std::string fogColorName = "_tarvoAmbiance_fogColor";
    static inline const std::string linearFogStartName = "_tarvoAmbiance_linearFogStart";
    static inline const std::string linearFogDepthName = "_tarvoAmbiance_linearFogDepth";
    static inline const std::string linearFogBlendName = "_tarvoAmbiance_linearFogBlend";
    static inline const std::string verticalFogStartHeightName = "_tarvoAmbiance_verticalFogStartHeight";
    static inline const std::string verticalFogDepthName = "_tarvoAmbiance_verticalFogDepth";
    static inline const std::string verticalFogBlendName = "_tarvoAmbiance_verticalFogBlend";

    void OnCreate() override;
    void OnEditorValidate() override { ApplyParams(); }

    // Publishes all twelve parameters.
    void ApplyParams();
};

}  // namespace wobble
