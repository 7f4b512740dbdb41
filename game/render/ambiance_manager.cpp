/*
 * Sends the authored shadow, horizon, sky and fog settings to the global shader properties. The
 * property names are turned into identifiers on first use and kept, and creating the component
 * pushes its values once. A field changed afterwards reaches the shaders only when ApplyParams
 * runs again.
 */
#include "game/render/ambiance_manager.h"

#include "engine/core/fields/component_registry.h"
#include "engine/render/shader_globals.h"

namespace wobble {

WOBBLE_COMPONENT(AmbianceManager) {
    t.Field("shadowColor", &AmbianceManager::shadowColor);
    t.Field("horizonColor", &AmbianceManager::horizonColor);
    t.Field("skyColor", &AmbianceManager::skyColor);
    t.Field("horizonLength", &AmbianceManager::horizonLength);
    t.Field("horizonShift", &AmbianceManager::horizonShift);
    t.Field("fogColor", &AmbianceManager::fogColor);
    t.Field("linearFogStart", &AmbianceManager::linearFogStart);
    t.Field("linearFogDepth", &AmbianceManager::linearFogDepth);
    t.Field("linearFogBlend", &AmbianceManager::linearFogBlend);
    t.Field("verticalFogStart", &AmbianceManager::verticalFogStart);
    t.Field("verticalFogDepth", &AmbianceManager::verticalFogDepth);
    t.Field("verticalFogBlend", &AmbianceManager::verticalFogBlend);
}

namespace {
// Identifiers resolved once.
struct Ids {
    // Members carry the names of the component's fields; a new property needs an entry here, a
    // line in ApplyParams and, to be authored, a field registration.
    int shadowColor = Shader::PropertyToID(AmbianceManager::shadowColorName);
    int horizonColor = Shader::PropertyToID(AmbianceManager::horizonColorName);
    int skyColor = Shader::PropertyToID(AmbianceManager::skyColorName);
    int horizonLength = Shader::PropertyToID(AmbianceManager::horizonLengthName);
    int horizonShift = Shader::PropertyToID(AmbianceManager::horizonShiftName);
    int fogColor = Shader::PropertyToID(AmbianceManager::fogColorName);
    int linearFogStart = Shader::PropertyToID(AmbianceManager::linearFogStartName);
    int linearFogDepth = Shader::PropertyToID(AmbianceManager::linearFogDepthName);
    int linearFogBlend = Shader::PropertyToID(AmbianceManager::linearFogBlendName);
    int verticalFogStart = Shader::PropertyToID(AmbianceManager::verticalFogStartHeightName);
    int verticalFogDepth = Shader::PropertyToID(AmbianceManager::verticalFogDepthName);
    int verticalFogBlend = Shader::PropertyToID(AmbianceManager::verticalFogBlendName);
};
const Ids& Get() {
    // A function-local static is built on the first call, not at program start, so the name
    // lookups wait until ApplyParams first needs them.
    static const Ids ids;
    return ids;
}
}  // namespace

void AmbianceManager::OnCreate() {
    // This override replaces the base's OnCreate, so the singleton's own setup runs only because
    // it is called here.
    MonoSingleton<AmbianceManager>::OnCreate();
    ApplyParams();
}

void AmbianceManager::ApplyParams() {
    const Ids& id = Get();
    // The shadow colour goes out as authored; the horizon, sky and fog colours are converted with
    // ToLinear first.
    ShaderGlobals::SetColor(id.shadowColor, shadowColor);
    ShaderGlobals::SetColor(id.horizonColor, horizonColor.ToLinear());
    ShaderGlobals::SetColor(id.skyColor, skyColor.ToLinear());
    ShaderGlobals::SetFloat(id.horizonLength, horizonLength);
    // The sign flips here, so an authored shift of 2 is set as -2.
    ShaderGlobals::SetFloat(id.horizonShift, -horizonShift);
    ShaderGlobals::SetColor(id.fogColor, fogColor.ToLinear());
    ShaderGlobals::SetFloat(id.linearFogStart, linearFogStart);
    ShaderGlobals::SetFloat(id.linearFogDepth, linearFogDepth);
    ShaderGlobals::SetFloat(id.linearFogBlend, linearFogBlend);
    ShaderGlobals::SetFloat(id.verticalFogStart, verticalFogStart);
    ShaderGlobals::SetFloat(id.verticalFogDepth, verticalFogDepth);
    ShaderGlobals::SetFloat(id.verticalFogBlend, verticalFogBlend);
}

}  // namespace wobble
