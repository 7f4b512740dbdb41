// SoundClip: one sound decoded to mono float samples at its file's own rate.
// Named clips are Ogg Vorbis files under assets/sounds/ ("coin" is
// assets/sounds/coin.ogg), decoded once and kept until the program ends, so
// the audio callback may read their samples at any time. A scene that names
// an effect decodes it as it loads (Prepare), so that playing it reads no
// file and allocates nothing; a long clip (a music loop) is decoded when it
// first plays, which for a loop is when its scene starts.
//
//   const SoundClip* coin = SoundClip::Find("coin");   // null when missing
//   SoundClip::Prepare("coin");                         // an effect: decoded now
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wobble {

class SoundClip {
public:
    // Files up to this size (effects: a few seconds) are decoded when a
    // scene that names them loads; longer ones when they first play.
    static constexpr std::uintmax_t kPreparedFileBytes = 16 * 1024;

    const std::string& name() const { return name_; }
    int sampleRate() const { return sampleRate_; }
    const float* data() const { return samples_.data(); }
    std::size_t frameCount() const { return samples_.size(); }
    float duration() const { return sampleRate_ > 0 ? static_cast<float>(samples_.size()) / static_cast<float>(sampleRate_) : 0.0f; }

    // Decodes a whole Ogg Vorbis stream; several channels are folded to one.
    // False with a reason for bytes that are not a usable stream.
    static bool DecodeOgg(const std::string& bytes, std::vector<float>& samples, int& sampleRate, std::string& error);

    // The clip NAME (assets/sounds/NAME.ogg), decoded on the first ask; null
    // when no asset folder is set or the file is missing or broken (logged once).
    static const SoundClip* Find(const std::string& name);
    // The clip NAME if it has been decoded (or made in code), else null; never
    // reads, decodes or allocates.
    static const SoundClip* Loaded(const std::string& name);
    // Decodes the clip NAME now if it is an effect (its file at most
    // kPreparedFileBytes) and not decoded yet; a longer one waits for Find.
    static void Prepare(const std::string& name);
    // Whether assets/sounds/NAME.ogg is there, without decoding it; true when
    // no asset folder is set (nothing can be checked then).
    static bool FileExists(const std::string& name);
    // A clip made in code (tests, benchmarks), owned by the clip store; a
    // later Find of the same name returns it.
    static const SoundClip* Create(const std::string& name, std::vector<float> samples, int sampleRate);
    // The stored copy of a name: stable for the program, so a record of what
    // was played can point at it instead of copying it.
    static const std::string& Intern(const std::string& name);

    // A plain relative name: letters, digits, '_', '-' and '/' between parts, at most 100 characters.
    static bool IsValidName(const std::string& name);

private:
    std::string name_;
    int sampleRate_ = 0;
    std::vector<float> samples_;
};

}  // namespace wobble
