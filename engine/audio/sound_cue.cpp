/*
 * Describes SoundCue to the field system, so that cues can be filled from authored data, and
 * resolves a cue to its clip. The record type points to a table of four fields, each pairing a key
 * with a value type and a function that finds the member inside a cue. The types and the table are
 * static locals, built on first use, because others keep their addresses.
 */
#include "engine/audio/sound_cue.h"

#include "engine/audio/sound_clip.h"

namespace wobble {

// The empty test also keeps a silent cue from adding an entry for the empty name to the clip
// store, which Find would do.
const SoundClip* SoundCue::clip() const { return sound.empty() ? nullptr : SoundClip::Find(sound); }

namespace {

// The cue's "sound": a name the clip store can find, or nothing.
const FieldType& SoundNameType() {
    static const AssetType type = [] {
        AssetType t(FieldKind::Asset, typeid(std::string), "the name of a sound under assets/sounds/ or null");
        t.assetKind = "sound";
        t.name = [](const void* v) { return *static_cast<const std::string*>(v); };
        // An empty name passes both tests and clears the field, which makes the cue silent. A
        // refused name sets why and leaves the old value untouched.
        t.setByName = [](void* v, const std::string& name, std::string& why) {
            if (!name.empty() && !SoundClip::IsValidName(name)) {
                why = "expected a sound name like \"coin\" (letters, digits, '_', '-', '/'), got \"" + name + "\"";
                return false;
            }
            if (!name.empty() && !SoundClip::FileExists(name)) {
                why = "no sound \"" + name + "\" (assets/sounds/" + name + ".ogg)";
                return false;
            }
            *static_cast<std::string*>(v) = name;
            return true;
        };
        // Decoded when the scene is loaded, so that playing it never reads or decodes.
        t.prepare = [](const void* v) { SoundClip::Prepare(*static_cast<const std::string*>(v)); };
        return t;
    }();
    return type;
}

// Wraps a member pointer as an untyped accessor: for &SoundCue::volume it returns the address of
// that cue's volume. The owner passed in must really be a SoundCue, since the cast is unchecked.
template <class M>
std::function<void*(void*)> Member(M SoundCue::*m) {
    return [m](void* owner) -> void* { return &(static_cast<SoundCue*>(owner)->*m); };
}

RecordTable& CueTable() {
    static RecordTable table = [] {
        RecordTable t;
        t.registered = true;
        t.fields.push_back({"sound", &SoundNameType(), Member(&SoundCue::sound)});
        t.fields.push_back({"volume", &FieldTypeOf<float>(), Member(&SoundCue::volume)});
        t.fields.push_back({"pitch", &FieldTypeOf<float>(), Member(&SoundCue::pitch)});
        t.fields.push_back({"pitchJitter", &FieldTypeOf<float>(), Member(&SoundCue::pitchJitter)});
        return t;
    }();
    return table;
}

}  // namespace

const FieldType& FieldTraits<SoundCue>::Type() {
    static const RecordType type = [] {
        RecordType t(FieldKind::Record, typeid(SoundCue), "a sound {\"sound\": name, \"volume\", \"pitch\", \"pitchJitter\"}");
        t.table = &CueTable();
        return t;
    }();
    return type;
}

}  // namespace wobble
