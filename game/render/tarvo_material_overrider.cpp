/*
 * Changes one renderer's look through two paths that OnCreate sets up. Setters for tint, mask
 * colour, texture, alpha, exposure and pulse write straight into the private material and do
 * nothing when that reference is empty; outline setters write into the property block and then
 * hand it to the renderer. The tweens add no path of their own: they feed values to these same
 * setters, so an alpha tween also goes through the shader switch in SetAlpha. Pulses run as a
 * routine whose id, kept in pulseRoutine, lets a new call stop the old one.
 */
#include "game/render/tarvo_material_overrider.h"

#include "engine/core/fields/component_registry.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/render/texture.h"
#include "game/render/tarvo_shader_utilities.h"
#include "game/render/tarvo_render_extensions.h"

namespace wobble {

// Level data calls an operation by the string given here, so changing a string breaks the levels
// that use it. SetTexture and the getters have no entry and can be reached from code only.
WOBBLE_COMPONENT(TarvoMaterialOverrider) {
    t.Field("opaqueQueue", &TarvoMaterialOverrider::opaqueQueue);
    t.Field("transparentQueue", &TarvoMaterialOverrider::transparentQueue);
    t.Field("overrideDefaultOutlineProperties", &TarvoMaterialOverrider::overrideDefaultOutlineProperties);
    t.Field("defaultOutlineThickness", &TarvoMaterialOverrider::defaultOutlineThickness);
    t.Field("defaultOutlineAlpha", &TarvoMaterialOverrider::defaultOutlineAlpha);
    t.Field("defaultOutlineColor", &TarvoMaterialOverrider::defaultOutlineColor);
    // What level data may call (a tap, or an element's event, with its arguments).
    t.Operation("SetTint", &TarvoMaterialOverrider::SetTint);
    t.Operation("SetMaskColor", &TarvoMaterialOverrider::SetMaskColor);
    t.Operation("SetAlpha", &TarvoMaterialOverrider::SetAlpha);
    t.Operation("SetExposure", &TarvoMaterialOverrider::SetExposure);
    t.Operation("SetPulse", &TarvoMaterialOverrider::SetPulse);
    t.Operation("SetPulseColor", &TarvoMaterialOverrider::SetPulseColor);
    t.Operation("SetOutlineColor", &TarvoMaterialOverrider::SetOutlineColor);
    t.Operation("SetOutlineThickness", &TarvoMaterialOverrider::SetOutlineThickness);
    t.Operation("SetOutlineAlpha", &TarvoMaterialOverrider::SetOutlineAlpha);
    t.Operation("AnimateAlpha", &TarvoMaterialOverrider::AnimateAlpha);
    t.Operation("AnimateExposure", &TarvoMaterialOverrider::AnimateExposure);
    t.Operation("AnimateTint", &TarvoMaterialOverrider::AnimateTint);
    t.Operation("AnimateOutlineThickness", &TarvoMaterialOverrider::AnimateOutlineThickness);
    t.Operation("AnimateOutlineAlpha", &TarvoMaterialOverrider::AnimateOutlineAlpha);
    t.Operation("AnimatePulse", &TarvoMaterialOverrider::AnimatePulse);
    t.Operation("TriggerPulse", &TarvoMaterialOverrider::TriggerPulse);
    t.Operation("Highlight", &TarvoMaterialOverrider::Highlight);
}

namespace {
using Toon = TarvoShaderUtilities::TarvoToonKeywords;
using Pass = TarvoShaderUtilities::TarvoPassKeywords;
}  // namespace

// The renderer is looked up first because its material() call supplies the private copy. Without a
// renderer both references stay empty: material setters do nothing, and outline values are kept in
// the block alone.
void TarvoMaterialOverrider::OnCreate() {
    overriddenRenderer = Ref<RendererComponent>(GetComponent<RendererComponent>());
    overriddenMaterial = Ref<Material>(overriddenRenderer ? overriddenRenderer->material() : nullptr);
    outlinePropertyBlock = MaterialPropertyBlock();
    // From here on OnEditorValidate may push outline values too; before this it only clamps the
    // default alpha.
    hasOutlineBlock_ = true;
    ApplyDefaultOutlineProperties();
}

void TarvoMaterialOverrider::OnEditorValidate() {
    defaultOutlineAlpha = mathf::Clamp01(defaultOutlineAlpha);
    if (hasOutlineBlock_) ApplyDefaultOutlineProperties();
}

void TarvoMaterialOverrider::OnDestroy() {
    // The private copy is this component's to destroy. The reference reads empty when the material
    // has already gone, which skips the call.
    if (Material* m = overriddenMaterial.get()) Material::Destroy(m);
}

void TarvoMaterialOverrider::ApplyDefaultOutlineProperties() {
    if (!overrideDefaultOutlineProperties) return;
    SetOutlineColor(defaultOutlineColor);
    SetOutlineThickness(defaultOutlineThickness);
    SetOutlineAlpha(defaultOutlineAlpha);
}

// Hands over the whole block, not just the value that changed. Values set earlier stay in it, so a
// new thickness goes out together with the colour and alpha already set.
void TarvoMaterialOverrider::ApplyPropertyBlock() {
    if (RendererComponent* r = overriddenRenderer.get()) r->SetPropertyBlock(outlinePropertyBlock);
}

// --- material values ---

void TarvoMaterialOverrider::SetTint(const Rgba& tint) {
    if (Material* m = overriddenMaterial.get()) m->SetColor(Toon::tint, tint);
}
// Without a material this gives a default Rgba, as the other colour getters do; the float getters
// give 0 and GetTexture gives null.
Rgba TarvoMaterialOverrider::GetTint() const {
    const Material* m = overriddenMaterial.get();
    return m != nullptr ? m->GetColor(Toon::tint) : Rgba{};
}

void TarvoMaterialOverrider::SetMaskColor(const Rgba& maskColor) {
    if (Material* m = overriddenMaterial.get()) m->SetColor(Toon::maskColor, maskColor);
}
Rgba TarvoMaterialOverrider::GetMaskColor() const {
    const Material* m = overriddenMaterial.get();
    return m != nullptr ? m->GetColor(Toon::maskColor) : Rgba{};
}

void TarvoMaterialOverrider::SetTexture(const Texture* tex) {
    if (Material* m = overriddenMaterial.get()) m->SetTexture(Toon::texture, tex != nullptr ? tex : Texture::White());
}
const Texture* TarvoMaterialOverrider::GetTexture() const {
    const Material* m = overriddenMaterial.get();
    return m != nullptr ? m->GetTexture(Toon::texture) : nullptr;
}

void TarvoMaterialOverrider::SetAlpha(float value) {
    Material* m = overriddenMaterial.get();
    if (m == nullptr) return;
    // The current shader is compared as well, so a tween that calls this repeatedly does not set
    // shader and queue again for each value. With the default queues, 0.5 on an opaque material
    // selects the transparent variant and queue 3000, a following 0.3 only writes the float, and
    // 1.0 selects the opaque variant and queue 2450.
    if (value < 1.0f && m->shader() != TarvoShaderUtilities::transparentShader()) {
        TarvoExtensions::SetTarvoShader(m, TarvoShaderType::Transparent);
        // The queue is written only along with a shader switch, so a changed queue field takes
        // effect at the next switch.
        m->SetRenderQueue(transparentQueue);
    } else if ((mathf::Approximately(1.0f, value) || value > 1.0f) && m->shader() != TarvoShaderUtilities::opaqueShader()) {
        TarvoExtensions::SetTarvoShader(m, TarvoShaderType::Opaque);
        m->SetRenderQueue(opaqueQueue);
    }
    // Written as given, without clamping: 1.2 selects the opaque variant and is stored as 1.2.
    m->SetFloat(Toon::alpha, value);
}
float TarvoMaterialOverrider::GetAlpha() const {
    const Material* m = overriddenMaterial.get();
    return m != nullptr ? m->GetFloat(Toon::alpha) : 0.0f;
}

void TarvoMaterialOverrider::SetExposure(float value) {
    if (Material* m = overriddenMaterial.get()) m->SetFloat(Toon::exposure, value);
}
float TarvoMaterialOverrider::GetExposure() const {
    const Material* m = overriddenMaterial.get();
    return m != nullptr ? m->GetFloat(Toon::exposure) : 0.0f;
}

void TarvoMaterialOverrider::SetPulse(float value) {
    if (Material* m = overriddenMaterial.get()) m->SetFloat(Toon::pulse, value);
}
float TarvoMaterialOverrider::GetPulse() const {
    const Material* m = overriddenMaterial.get();
    return m != nullptr ? m->GetFloat(Toon::pulse) : 0.0f;
}

void TarvoMaterialOverrider::SetPulseColor(const Rgba& color) {
    if (Material* m = overriddenMaterial.get()) m->SetColor(Toon::pulseColor, color);
}
Rgba TarvoMaterialOverrider::GetPulseColor() const {
    const Material* m = overriddenMaterial.get();
    return m != nullptr ? m->GetColor(Toon::pulseColor) : Rgba{};
}

// --- outline values, through the property block ---

void TarvoMaterialOverrider::SetOutlineColor(const Rgba& color) {
    outlinePropertyBlock.SetColor(Pass::outlineColor, color);
    ApplyPropertyBlock();
}

void TarvoMaterialOverrider::SetOutlineThickness(float value) {
    outlinePropertyBlock.SetFloat(Pass::outlineThickness, value);
    ApplyPropertyBlock();
}

void TarvoMaterialOverrider::SetOutlineAlpha(float value) {
    outlinePropertyBlock.SetFloat(Pass::outlineAlpha, value);
    ApplyPropertyBlock();
}

// --- tweens ---

TweenSystem& TarvoMaterialOverrider::tweens() const { return *world().Get<TweenSystem>(); }

// Starts from the alpha at the moment of the call, so a fade begun halfway through another look
// does not jump. Without a material the start is 0 and the writes have no effect.
Tween TarvoMaterialOverrider::AnimateAlpha(float to, float duration) {
    return tweens().Value(*this, GetAlpha(), to, duration, [this](float v) { SetAlpha(v); });
}

Tween TarvoMaterialOverrider::AnimateExposure(float to, float duration) {
    return tweens().Value(*this, GetExposure(), to, duration, [this](float v) { SetExposure(v); });
}

Tween TarvoMaterialOverrider::AnimateTint(const Rgba& to, float duration) {
    // Captured once: reading the tint inside the callback would blend from a colour the tween has
    // already moved.
    Rgba from = GetTint();
    // Clamped, so an overshooting curve never leaves the segment between the two colours.
    return tweens().Value(*this, 0.0f, 1.0f, duration, [this, from, to](float t) {
        // For a channel going from 0.2 to 0.8, t = 0.5 gives 0.5; an overshoot to t = 1.1 is held
        // at 0.8 instead of reaching 0.86.
        t = mathf::Clamp01(t);
        SetTint(from + (to - from) * t);
    });
}

// The caller passes the start value, since the outline values have no getter to read it from.
Tween TarvoMaterialOverrider::AnimateOutlineThickness(float from, float to, float duration) {
    return tweens().Value(*this, from, to, duration, [this](float v) { SetOutlineThickness(v); });
}

Tween TarvoMaterialOverrider::AnimateOutlineAlpha(float from, float to, float duration) {
    return tweens().Value(*this, from, to, duration, [this](float v) { SetOutlineAlpha(v); });
}

Tween TarvoMaterialOverrider::AnimatePulse(float from, float to, float duration) {
    return tweens().Value(*this, from, to, duration, [this](float v) { SetPulse(v); });
}

// --- highlight ---

void TarvoMaterialOverrider::Highlight(const Rgba& color, float thickness, float duration) {
    // Colour and thickness are set once and stay in the block afterwards; the alpha alone hides
    // the outline again. A duration of 1 gives half a second up and half a second down.
    SetOutlineColor(color);
    SetOutlineThickness(thickness);
    // Up and back down once: the outline glows and is gone again.
    AnimateOutlineAlpha(0.0f, 1.0f, duration * 0.5f).SetEase(Ease::OutQuad).SetLoops(2, LoopType::Yoyo);
}

// --- pulse ---

void TarvoMaterialOverrider::TriggerPulse(int count, float delay) {
    // Two pulse routines would both write the same shader value, so the old one is stopped before
    // the new one starts.
    if (pulseRoutine != 0 && world().routines().IsRunning(pulseRoutine)) StopRoutine(pulseRoutine);
    pulseRoutine = 0;
    // The routine runs up to its first wait inside this call, so the first flash is already on
    // when it returns.
    RoutineId id = StartRoutine(PulseRoutine(count, delay));
    // A pulse of no flashes has already ended inside StartRoutine.
    pulseRoutine = world().routines().IsRunning(id) ? id : 0;
}

Routine TarvoMaterialOverrider::PulseRoutine(int count, float delay) {
    // Each flash takes two delays, including the off time after the last one: 3 flashes at 0.1
    // seconds keep the routine running for about 0.6 seconds.
    for (int i = 0; i < count; ++i) {
        SetPulse(1.0f);
        co_await Seconds(delay);
        SetPulse(0.0f);
        co_await Seconds(delay);
    }
    pulseRoutine = 0;
}

}  // namespace wobble
