/*
 * Fades a renderer's alpha with a routine that writes one value a frame. Fade reads the starting
 * alpha and starts FadeRoutine, which moves the material to the transparent variant, steps the
 * alpha and then runs the callback; FadeOutAndDestroy is the same fade with AfterFadingOut as that
 * callback.
 */
#include "game/render/tarvo_render_extensions.h"

#include "engine/core/routine.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/render/material.h"
#include "engine/render/renderer_component.h"
#include "game/core/game_manager.h"
#include "game/render/tarvo_shader_utilities.h"

namespace wobble {

namespace {

using Keys = TarvoShaderUtilities::TarvoToonKeywords;

// Parameters are taken by value because the routine goes on after Fade has returned.
Routine FadeRoutine(Ref<RendererComponent> renderer, float from, float to, float duration,
                    std::function<void(RendererComponent*)> callback) {
    // A renderer destroyed under a running fade ends the fade quietly.
    if (!renderer) co_return;
    World& world = renderer->world();
    Ref<Material> material(renderer->material());
    TarvoExtensions::SetTarvoShader(material.get(), TarvoShaderType::Transparent);
    float elapsed = 0.0f;
    while (elapsed < duration) {
        if (!material) co_return;
        // The first write is `from`, as elapsed is still 0. Fading 1 to 0 over 1 second at 0.25 a
        // frame writes 1, 0.75, 0.5, 0.25, then 0 after the loop. A duration of 0 skips the loop,
        // so nothing divides by it.
        float r = mathf::Clamp01(elapsed / duration);
        material->SetFloat(Keys::alpha, from + (to - from) * r);
        elapsed += world.time().deltaTime;
        co_await NextFrame();
    }
    if (!material) co_return;
    material->SetFloat(Keys::alpha, to);
    if (to > 1.0f || mathf::Approximately(1.0f, to)) TarvoExtensions::SetTarvoShader(material.get(), TarvoShaderType::Opaque);
    co_await NextFrame();
    // The renderer may have gone during the frame just waited, so it is tested again.
    if (callback && renderer) callback(renderer.get());
}

void AfterFadingOut(RendererComponent* renderer) {
    // Read before the object is destroyed, while the renderer can still be used. A material shared
    // with other objects gives null here and is left alone.
    Material* privateCopy = renderer->HasPrivateMaterial() ? renderer->sharedMaterial.get() : nullptr;
    renderer->world().Destroy(&renderer->gameObject());
    if (privateCopy != nullptr) Material::Destroy(privateCopy);
}

}  // namespace

namespace TarvoExtensions {

void SetTarvoShader(Material* material, TarvoShaderType shaderType) {
    if (material == nullptr) return;
    switch (shaderType) {
        case TarvoShaderType::Transparent:
            material->SetShader(TarvoShaderUtilities::transparentShader());
            break;
        case TarvoShaderType::Opaque:
            material->SetShader(TarvoShaderUtilities::opaqueShader());
            break;
        default:
            break;
    }
}

void Fade(RendererComponent* renderer, float to, float duration, std::function<void(RendererComponent*)> callback) {
    if (renderer == nullptr) return;
    Material* material = renderer->material();
    float from = material != nullptr ? material->GetFloat(Keys::alpha) : 1.0f;
    // The game manager owns the fade, so it outlives the faded object's
    // deactivation and ends with the level.
    GameManager* owner = GameManager::instance.get();
    Component* host = owner != nullptr ? static_cast<Component*>(owner) : static_cast<Component*>(renderer);
    host->StartRoutine(FadeRoutine(Ref<RendererComponent>(renderer), from, to, duration, std::move(callback)));
}

void FadeOutAndDestroy(RendererComponent* renderer, float duration) { Fade(renderer, 0.0f, duration, &AfterFadingOut); }

}  // namespace TarvoExtensions

}  // namespace wobble
