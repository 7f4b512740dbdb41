// The renderer operations of TarvoExtensions: switching a material between
// the toon shader's variants, and fading a renderer's alpha over game time.
// The generic operations of the same family are in game/util/tarvo_extensions.h.
//
//   TarvoExtensions::SetTarvoShader(material, TarvoShaderType::Transparent);
//   TarvoExtensions::FadeOutAndDestroy(renderer, 0.5f);
#pragma once

#include <functional>

#include "game/render/tarvo_shader_type.h"

namespace wobble {

class Material;
class RendererComponent;

namespace TarvoExtensions {

// Gives the material the toon shader of that variant; changes nothing else.
void SetTarvoShader(Material* material, TarvoShaderType shaderType);
// Fades the renderer's private material's "_alpha" linearly to `to` over
// `duration` seconds of game time, in a routine of the game manager; the
// callback, if any, runs one frame after the last write.
void Fade(RendererComponent* renderer, float to, float duration, std::function<void(RendererComponent*)> callback = nullptr);
// Fades to 0, then destroys the renderer's object and its private material.
void FadeOutAndDestroy(RendererComponent* renderer, float duration);

}  // namespace TarvoExtensions
}  // namespace wobble
