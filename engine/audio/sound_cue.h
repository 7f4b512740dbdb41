// SoundCue: a sound as level data names it, with how it is played: the clip
// under assets/sounds/, its volume, its pitch and how far each play may stray
// from that pitch (a little, so repeats do not sound mechanical). Authored as
// an object; fields left out keep their defaults, and a missing or null
// "sound" is silence:
//   "collectSound": {"sound": "key"}
//   "creditSound": {"sound": "coin", "volume": 0.6, "pitchJitter": 0.08}
// The name is checked when the scene loads (a sound that is not there refuses
// it); volume, pitch and jitter are kept within their ranges when played.
#pragma once

#include <string>

#include "engine/core/fields/field_traits.h"

namespace wobble {

class SoundClip;

struct SoundCue {
    static constexpr float kMaxVolume = 4.0f;
    static constexpr float kMinPitch = 0.25f, kMaxPitch = 4.0f;
    static constexpr float kMaxPitchJitter = 0.5f;

    std::string sound;         // the clip's name; empty: no sound
    float volume = 1.0f;       // 0..4 (1 plays the file as made)
    float pitch = 1.0f;        // playback rate, 0.25..4
    float pitchJitter = 0.04f; // each play's pitch is pitch * (1 + a draw in [-jitter, +jitter]), 0..0.5

    SoundCue() = default;
    SoundCue(std::string name, float vol = 1.0f, float jitter = 0.04f) : sound(std::move(name)), volume(vol), pitchJitter(jitter) {}

    bool empty() const { return sound.empty(); }
    // The decoded clip (first use decodes it); null when it cannot be had.
    const SoundClip* clip() const;
};

// A record of four fields, "sound" being a name that must be a file under assets/sounds/.
template <>
struct FieldTraits<SoundCue> {
    static const FieldType& Type();
};

}  // namespace wobble
