#include "engine/audio/sound_cue.h"

#include <cstdio>

#include "engine/audio/sound_clip.h"

namespace wobble {

const SoundClip* SoundCue::clip() const { return sound.empty() ? nullptr : SoundClip::Find(sound); }

namespace {

bool ReadName(const Json& j, std::string& out, LoadContext& ctx, const std::string& path) {
    if (!j.is_string()) return ctx.Fail(path, "expected the name of a sound under assets/sounds/, got " + JsonKindName(j));
    std::string name = j.get<std::string>();
    if (name.empty()) {
        out.clear();
        return true;
    }
    if (!SoundClip::IsValidName(name)) {
        return ctx.Fail(path, "expected a sound name like \"coin\" (letters, digits, '_', '-', '/'), got " + j.dump());
    }
    if (!SoundClip::FileExists(name)) return ctx.Fail(path, "no sound \"" + name + "\" (assets/sounds/" + name + ".ogg)");
    out = name;
    return true;
}

bool ReadBounded(const Json& j, float& out, float lo, float hi, LoadContext& ctx, const std::string& path) {
    float v = 0.0f;
    if (!ReadFiniteFloat(j, v, ctx, path)) return false;
    if (v < lo || v > hi) {
        char range[64];
        std::snprintf(range, sizeof range, "expected a number from %g to %g, got ", static_cast<double>(lo), static_cast<double>(hi));
        return ctx.Fail(path, range + j.dump());
    }
    out = v;
    return true;
}

}  // namespace

bool FieldTraits<SoundCue>::Read(const Json& j, SoundCue& out, LoadContext& ctx, const std::string& path) {
    if (j.is_null()) {
        out.sound.clear();
        return true;
    }
    if (j.is_string()) return ReadName(j, out.sound, ctx, path);
    if (!j.is_object()) {
        return ctx.Fail(path, "expected a sound: a name, {\"sound\": name, \"volume\", \"pitch\", \"pitchJitter\"} or null, got " +
                                  JsonKindName(j));
    }
    // Fields not given keep the values already there (the component's defaults or a prefab's).
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string at = path + "/" + it.key();
        if (it.key() == "sound") {
            if (!ReadName(it.value(), out.sound, ctx, at)) return false;
        } else if (it.key() == "volume") {
            if (!ReadBounded(it.value(), out.volume, 0.0f, 4.0f, ctx, at)) return false;
        } else if (it.key() == "pitch") {
            if (!ReadBounded(it.value(), out.pitch, 0.25f, 4.0f, ctx, at)) return false;
        } else if (it.key() == "pitchJitter") {
            if (!ReadBounded(it.value(), out.pitchJitter, 0.0f, 0.5f, ctx, at)) return false;
        } else {
            return ctx.Fail(at, "unknown field \"" + it.key() + "\"; a sound has sound, volume, pitch and pitchJitter");
        }
    }
    return true;
}

}  // namespace wobble
