#include "game/core/feedback.h"

#include <cmath>

#include "engine/camera/camera.h"
#include "engine/core/world.h"
#include "engine/ui/ui_element.h"

namespace wobble::Feedback {

namespace {

// How far to the sides a sound at the screen's edge is panned.
constexpr float kPanAtEdge = 0.6f;
// Loudness falls as 1 / (1 + k * distance outside the view, in half screens).
constexpr float kFalloff = 1.5f;

}  // namespace

void Placement(const World& world, const Vec3& worldPos, float& pan, float& loudness) {
    pan = 0.0f;
    loudness = 1.0f;
    // The camera that draws the level (the camera rig's), as the player sees it.
    const Camera* cam = Camera::Main(world);
    if (cam == nullptr) return;
    Vec2 screen = UiElement::ScreenSizeOf(world);
    if (!(screen.x > 0.0f) || !(screen.y > 0.0f)) return;
    Vec3 p = cam->WorldToScreenPoint(worldPos, static_cast<int>(screen.x), static_cast<int>(screen.y));
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return;
    // -1..1 across the view on both axes.
    float nx = p.x / screen.x * 2.0f - 1.0f;
    float ny = p.y / screen.y * 2.0f - 1.0f;
    if (p.z < 0.0f) {
        // Behind the camera: quiet and centred.
        loudness = 0.25f;
        return;
    }
    pan = std::fmax(-1.0f, std::fmin(1.0f, nx)) * kPanAtEdge;
    float outside = std::fmax(0.0f, std::fmax(std::fabs(nx), std::fabs(ny)) - 1.0f);
    loudness = 1.0f / (1.0f + kFalloff * outside);
}

void Sound(World& world, const SoundCue& cue, float volumeScale, float pitchScale) {
    if (cue.empty()) return;
    if (AudioSystem* audio = world.Get<AudioSystem>()) audio->Play(cue, volumeScale, 0.0f, pitchScale);
}

void SoundAt(World& world, const SoundCue& cue, const Vec3& worldPos, float volumeScale) {
    if (cue.empty()) return;
    AudioSystem* audio = world.Get<AudioSystem>();
    if (audio == nullptr) return;
    float pan = 0.0f, loudness = 1.0f;
    Placement(world, worldPos, pan, loudness);
    audio->Play(cue, volumeScale * loudness, pan);
}

AudioVoice LoopAt(World& world, const SoundCue& cue, const Vec3& worldPos, float volumeScale) {
    if (cue.empty()) return {};
    AudioSystem* audio = world.Get<AudioSystem>();
    if (audio == nullptr) return {};
    float pan = 0.0f, loudness = 1.0f;
    Placement(world, worldPos, pan, loudness);
    return audio->PlayLoop(cue, volumeScale * loudness, pan);
}

void StopLoop(World& world, AudioVoice& voice, float fadeOut) {
    if (AudioSystem* audio = world.Get<AudioSystem>()) {
        audio->Stop(voice, fadeOut);
    } else {
        // With no audio system to stop the voice, the caller's handle is still reset.
        voice = {};
    }
}

void Haptic(World& world, HapticPulse pulse) {
    Platform* p = world.Get<Platform>();
    if (p != nullptr && p->hapticsEnabled()) p->Haptic(pulse);
}

}  // namespace wobble::Feedback
