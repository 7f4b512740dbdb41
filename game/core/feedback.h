// Feedback: the sounds and haptic pulses that answer what happens in play,
// each honouring the player's switches. Sounds of a place in the level are
// panned by where it shows on screen and quieter the further it lies outside
// the view, so a vent puffing far off does not sound as if it were next door.
//
//   Feedback::Sound(world(), collectSound);
//   Feedback::SoundAt(world(), clunkSound, transform().position());
//   Feedback::Haptic(world(), HapticPulse::Medium);
#pragma once

#include "engine/audio/audio_system.h"
#include "engine/math/vec3.h"
#include "engine/platform/platform.h"

namespace wobble {

class World;

namespace Feedback {

// A one-shot from the middle of the stage.
void Sound(World& world, const SoundCue& cue, float volumeScale = 1.0f, float pitchScale = 1.0f);
// A one-shot from a place in the level.
void SoundAt(World& world, const SoundCue& cue, const Vec3& worldPos, float volumeScale = 1.0f);
// A loop from a place in the level; stop it with StopLoop.
AudioVoice LoopAt(World& world, const SoundCue& cue, const Vec3& worldPos, float volumeScale = 1.0f);
void StopLoop(World& world, AudioVoice& voice, float fadeOut = 0.15f);
// The pan (-1..1) and the loudness (0..1) of a point as the main camera sees it.
void Placement(const World& world, const Vec3& worldPos, float& pan, float& loudness);

// A pulse, unless the player switched haptics off.
void Haptic(World& world, HapticPulse pulse);

}  // namespace Feedback
}  // namespace wobble
