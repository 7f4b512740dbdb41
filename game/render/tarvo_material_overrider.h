// TarvoMaterialOverrider: changes the look of its object's renderer at run
// time without touching the material other objects share. At create it takes
// the renderer's private material copy; tint, mask colour, texture, alpha,
// exposure, pulse and pulse colour go into that copy, the three outline
// values into a property block handed to the renderer. Setting an alpha
// below 1 moves the material to the transparent toon variant (and the
// transparent queue), back to 1 or above to the opaque one. TriggerPulse
// flashes the pulse highlight on and off. Level data may call the setters,
// the tweens, TriggerPulse and Highlight from taps and element events.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/rgba.h"
#include "engine/render/material.h"
#include "engine/render/material_property_block.h"
#include "engine/render/renderer_component.h"
#include "engine/tween/tween_system.h"

namespace wobble {

class Texture;

class TarvoMaterialOverrider : public Component {
public:
    Ref<RendererComponent> overriddenRenderer;
    Ref<Material> overriddenMaterial;
    int opaqueQueue = 2450;
    int transparentQueue = 3000;
    bool overrideDefaultOutlineProperties = false;
    float defaultOutlineThickness = 0.0f;
    float defaultOutlineAlpha = 0.0f;
    Rgba defaultOutlineColor{0, 0, 0, 0};
    MaterialPropertyBlock outlinePropertyBlock;
    RoutineId pulseRoutine = 0;  // 0: none running

    void OnCreate() override;
    void OnEditorValidate() override;
    void OnDestroy() override;

    void SetTint(const Rgba& tint);
    Rgba GetTint() const;
    void SetMaskColor(const Rgba& maskColor);
    Rgba GetMaskColor() const;
    // No texture writes the plain white one.
    void SetTexture(const Texture* tex);
    const Texture* GetTexture() const;
    void SetAlpha(float value);
    float GetAlpha() const;
    void SetExposure(float value);
    float GetExposure() const;
    void SetPulse(float value);
    float GetPulse() const;
    void SetPulseColor(const Rgba& color);
    Rgba GetPulseColor() const;
    void SetOutlineColor(const Rgba& color);
    void SetOutlineThickness(float value);
    void SetOutlineAlpha(float value);

    Tween AnimateAlpha(float to, float duration);
    Tween AnimateExposure(float to, float duration);
    Tween AnimateTint(const Rgba& to, float duration);
    Tween AnimateOutlineThickness(float from, float to, float duration);
    Tween AnimateOutlineAlpha(float from, float to, float duration);
    Tween AnimatePulse(float from, float to, float duration);

    // Flashes the pulse on and off `count` times, `delay` seconds each way;
    // a new call replaces a pulse that is still running.
    void TriggerPulse(int count, float delay);
    // Outlines the renderer in `color` at `thickness`, glowing up and back
    // out over `duration` seconds.
    void Highlight(const Rgba& color, float thickness, float duration);

private:
    void ApplyDefaultOutlineProperties();
    void ApplyPropertyBlock();
    Routine PulseRoutine(int count, float delay);
    TweenSystem& tweens() const;

    bool hasOutlineBlock_ = false;
};

}  // namespace wobble
