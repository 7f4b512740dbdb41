#include "engine/audio/sound_clip.h"

#include <filesystem>
#include <map>
#include <memory>

#include "engine/core/log.h"
#include "engine/core/asset_paths.h"

#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PUSHDATA_API
#include <stb_vorbis.h>

namespace wobble {

namespace {

// An entry with neither field set is only a known name, which Find may still load; tried with a
// null clip is a remembered failure.
struct Entry {
    std::unique_ptr<SoundClip> clip;
    bool tried = false;  // a failed decode is not retried (nor logged again)
};

// The clip store lives for the program: the audio callback may still be
// reading a clip's samples while the game thread moves on.
std::map<std::string, Entry>& Store() {
    static auto* store = new std::map<std::string, Entry>();
    return *store;
}

std::string FileOf(const std::string& name) { return "sounds/" + name + ".ogg"; }

// Working memory of the decoder (its tables and buffers for one stream).
constexpr std::size_t kDecoderBytes = 512 * 1024;

}  // namespace

bool SoundClip::IsValidName(const std::string& name) {
    if (name.empty() || name.size() > 100 || name.front() == '/' || name.back() == '/') return false;
    // Starting from '/' treats the beginning like the end of a part. A slash after a slash is
    // refused, so "a//b" fails at its second one, and since '.' is not an accepted character, ".."
    // cannot climb out of the sounds folder.
    char previous = '/';
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '/';
        if (!ok || (c == '/' && previous == '/')) return false;
        previous = c;
    }
    return true;
}

bool SoundClip::DecodeOgg(const std::string& bytes, std::vector<float>& samples, int& sampleRate, std::string& error) {
    samples.clear();
    sampleRate = 0;
    if (bytes.empty() || bytes.size() > 64u * 1024u * 1024u) {
        error = bytes.empty() ? "the file is empty" : "the file is too large for a sound";
        return false;
    }
    int err = 0;
    // The decoder works in memory of our own, kept for the next clip: a
    // clip's decoding then allocates its samples alone.
    static std::vector<char>* scratch = new std::vector<char>(kDecoderBytes);
    stb_vorbis_alloc memory{scratch->data(), static_cast<int>(scratch->size())};
    stb_vorbis* v = stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()),
                                           &err, &memory);
    if (v == nullptr && err == VORBIS_outofmem) {
        // A stream whose setup needs more than that gets the C heap.
        v = stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()), &err, nullptr);
    }
    if (v == nullptr) {
        error = "not an Ogg Vorbis stream (decoder error " + std::to_string(err) + ")";
        return false;
    }
    stb_vorbis_info info = stb_vorbis_get_info(v);
    const int channels = info.channels;
    if (channels <= 0 || info.sample_rate < 4000 || info.sample_rate > 192000) {
        stb_vorbis_close(v);
        error = "unusable stream (" + std::to_string(channels) + " channels at " + std::to_string(info.sample_rate) + " Hz)";
        return false;
    }
    const unsigned expected = stb_vorbis_stream_length_in_samples(v);
    if (expected > 0 && expected < 48000u * 600u) samples.reserve(expected);
    float chunk[4096];
    const int framesPerChunk = static_cast<int>(sizeof(chunk) / sizeof(chunk[0])) / channels;
    const float fold = 1.0f / static_cast<float>(channels);
    for (;;) {
        int got = stb_vorbis_get_samples_float_interleaved(v, channels, chunk, framesPerChunk * channels);
        if (got <= 0) break;
        for (int i = 0; i < got; ++i) {
            float s = 0.0f;
            for (int c = 0; c < channels; ++c) s += chunk[i * channels + c];
            samples.push_back(s * fold);
        }
        if (samples.size() > 48000u * 600u) break;  // ten minutes is no sound effect
    }
    stb_vorbis_close(v);
    if (samples.empty()) {
        error = "the stream holds no samples";
        return false;
    }
    sampleRate = static_cast<int>(info.sample_rate);
    return true;
}

// Map nodes do not move when others are added and no entry is erased, so the returned key stays
// put. The new entry is not marked as tried, so a later Find still loads the file.
const std::string& SoundClip::Intern(const std::string& name) { return Store().try_emplace(name).first->first; }

const SoundClip* SoundClip::Find(const std::string& name) {
    auto it = Store().try_emplace(name).first;
    Entry& e = it->second;
    if (e.clip || e.tried) return e.clip.get();
    // Without an asset folder nothing is decided yet: a folder set later still finds the file.
    if (AssetRoot().empty()) return nullptr;
    // Set before the first check that can fail, so each failure below is remembered and later
    // calls return null at once.
    e.tried = true;
    if (!IsValidName(name)) return nullptr;
    std::string bytes;
    if (!ReadAssetFile(FileOf(name), bytes)) {
        EngineLog(LogSeverity::Warning, "sound \"" + name + "\": no file " + AssetFile(FileOf(name)));
        return nullptr;
    }
    auto clip = std::make_unique<SoundClip>();
    std::string error;
    if (!DecodeOgg(bytes, clip->samples_, clip->sampleRate_, error)) {
        EngineLog(LogSeverity::Warning, "sound \"" + name + "\" (" + AssetFile(FileOf(name)) + "): " + error);
        return nullptr;
    }
    clip->name_ = name;
    e.clip = std::move(clip);
    return e.clip.get();
}

void SoundClip::Prepare(const std::string& name) {
    if (name.empty() || Loaded(name) != nullptr || AssetRoot().empty() || !IsValidName(name)) return;
    // A long clip (a music loop: a level names one for each of its themes and
    // plays one) is decoded when it first plays, as its scene starts.
    std::error_code ec;
    const std::uintmax_t bytes = std::filesystem::file_size(AssetFile(FileOf(name)), ec);
    if (ec || bytes > kPreparedFileBytes) return;
    Find(name);
}

const SoundClip* SoundClip::Loaded(const std::string& name) {
    auto it = Store().find(name);
    return it == Store().end() ? nullptr : it->second.clip.get();
}

bool SoundClip::FileExists(const std::string& name) {
    if (AssetRoot().empty()) return true;
    if (!IsValidName(name)) return false;
    std::error_code ec;
    // The error_code overload reports a file system failure as false instead of throwing. Only the
    // disk is asked, so a clip made by Create without a file does not count.
    return std::filesystem::is_regular_file(AssetFile(FileOf(name)), ec);
}

const SoundClip* SoundClip::Create(const std::string& name, std::vector<float> samples, int sampleRate) {
    Entry& e = Store()[name];
    // A clip that is replaced may still be sounding: it is retired, never freed.
    static auto* retired = new std::vector<std::unique_ptr<SoundClip>>();
    // The old clip moves to the retired list before its entry is overwritten, so pointers from
    // earlier Find or Create calls stay valid; each replacement therefore keeps its memory until
    // the program ends.
    if (e.clip) retired->push_back(std::move(e.clip));
    e.clip = std::make_unique<SoundClip>();
    e.clip->name_ = name;
    e.clip->samples_ = std::move(samples);
    e.clip->sampleRate_ = sampleRate;
    e.tried = true;
    return e.clip.get();
}

}  // namespace wobble
